function write_small_file(filename, o, inner)
% WRITE_SMALL_FILE  Write a whole FIFF file of the bytes INNER (whole tags
%   and blocks) between the compulsory head (file id, directory and free
%   list pointers) and the closing tag, safely: under a temporary name,
%   renamed into place when complete (see WRITE_PARTS; o holds the
%   writer's options overwrite and sync).
K = base_kinds();
head = [write_tag(K.tag.file_id, K.type.id_struct, write_new_id()), ...
        write_tag(K.tag.dir_pointer, K.type.int, -1), ...
        write_tag(K.tag.free_list, K.type.int, -1)];
write_parts({filename}, o, [], [], @(w, p) write_bytes(w, [head, reshape(inner, 1, [])]));
end
