function write_small_file(filename, o, inner)
% WRITE_SMALL_FILE  Write a whole FIFF file of the bytes INNER (whole tags
%   and blocks; a uint8 array, or a cell of them, written one after
%   another without being joined: a large file is not copied) between the compulsory head (file id, directory and free
%   list pointers) and the closing tag, safely: under a temporary name,
%   renamed into place when complete (see WRITE_PARTS; o holds the
%   writer's options overwrite and sync).
K = base_kinds();
head = [write_tag(K.tag.file_id, K.type.id_struct, write_new_id()), ...
        write_tag(K.tag.dir_pointer, K.type.int, -1), ...
        write_tag(K.tag.free_list, K.type.int, -1)];
if ~iscell(inner)
  inner = {inner};
end
write_parts({filename}, o, [], [], @(w, p) fiff_put(w, [{head}, inner]));
end

function w = fiff_put(w, pieces)
for k = 1:numel(pieces)
  w = write_bytes(w, pieces{k});
end
end
