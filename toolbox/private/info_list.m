function list = info_list(f, blocks, table)
% INFO_LIST  The fields of TABLE (see INFO_FIELDS) read from each
%   block of BLOCKS of F, as a 1 x n struct array (0 x 0 for no blocks).
list = info_fields(f, blocks, table);
end
