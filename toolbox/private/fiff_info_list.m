function list = fiff_info_list(f, blocks, table)
% FIFF_INFO_LIST  The fields of TABLE (see FIFF_INFO_FIELDS) read from each
%   block of BLOCKS of F, as a 1 x n struct array (0 x 0 for no blocks).
list = fiff_info_fields(f, blocks, table);
end
