function [head, tail] = write_frame()
% WRITE_FRAME  What every FIFF file the toolbox writes in one piece starts
%   and ends with, as uint8 columns: the compulsory head (file id,
%   directory and free list pointers) and the closing tag. The file id is
%   the same for every file a session writes (WRITE_NEW_ID).
persistent h t
if isempty(h)
  K = base_kinds();
  h = [write_tag(K.tag.file_id, K.type.id_struct, write_new_id()), ...
       write_tag(K.tag.dir_pointer, K.type.int, -1), ...
       write_tag(K.tag.free_list, K.type.int, -1)].';
  t = write_file_end([]).';
end
head = h;
tail = t;
end
