function M = anat_rows(f, i, nrow, ncol, what)
% ANAT_ROWS  The dense 2-D matrix of tag i of F as an nrow x ncol double
%   (the stored row-major layout turned into host order). A missing tag, a
%   matrix of other dimensions or one that is not 2-D is an error naming
%   WHAT. nrow or ncol may be NaN where any count is accepted.
if isempty(i)
  base_fail('badStructure', f.file, 'the %s tag is missing', what);
end
[M, dims] = tag_matrix(f, i);
if numel(dims) ~= 2 || (~isnan(nrow) && dims(1) ~= nrow) || (~isnan(ncol) && dims(2) ~= ncol)
  base_fail('badStructure', f.file, 'the %s matrix at byte %d is %s, not %d x %d', ...
            what, f.fpos(i), mat2str(dims), nrow, ncol);
end
M = M';
end
