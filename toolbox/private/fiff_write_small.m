function fiff_write_small(filename, overwrite, inner)
% FIFF_WRITE_SMALL  Write a whole FIFF file of the bytes INNER (whole tags
%   and blocks) between the compulsory head (file id, directory and free
%   list pointers) and the closing tag, safely: under a temporary name,
%   renamed into place when complete (see FIFF_OUT_OPEN).
K = fiff_kinds();
head = [fiff_put_tag(K.tag.file_id, K.type.id_struct, fiff_new_id()), ...
        fiff_put_tag(K.tag.dir_pointer, K.type.int, -1), ...
        fiff_put_tag(K.tag.free_list, K.type.int, -1)];
tail = fiff_put_file_end([]);
w = fiff_out_open(filename, overwrite);
try
  w = fiff_out_write(w, [head, reshape(inner, 1, []), tail]);
  w = fiff_out_finish(w);
  fiff_out_commit(w);
catch err
  fiff_out_abort(w);
  rethrow(err);
end
end
