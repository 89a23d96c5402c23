function S = tag_sparse(f, i)
% TAG_SPARSE  A stored sparse matrix (tag i of F) as a host sparse double.
%   Sparse matrices are of column-compressed (type 0x4010xxxx) or
%   row-compressed (0x4020xxxx) coding. The payload holds nnz float values,
%   nnz int32 indices (rows for column coding, columns for row coding), the
%   n + 1 int32 pointers of the compressed dimension, and the trailer nnz,
%   nrow, ncol, ndim (= 2), all big-endian. Sizes, pointers and indices are
%   checked before the matrix is built.
%
%   Some old files hold the pointers, and every index after the first
%   nind + 1, in little-endian order (nind, the length of the index
%   dimension: nrow for column coding, ncol for row coding; the first
%   nind + 1 indices stay big-endian); when the big-endian pointers make no
%   sense they are read that way, as other readers of these files do.
t = f.type(i);
coding = tag_matrix_type(t);
if ~strcmp(coding, 'ccs') && ~strcmp(coding, 'rcs')
  base_fail('badStructure', f.file, 'the tag of kind %d at byte %d is not a sparse matrix (type %d)', ...
            f.kind(i), f.fpos(i), t);
end
ccs = strcmp(coding, 'ccs');
sz = f.size(i);
if sz < 16
  base_fail('badStructure', f.file, 'the sparse matrix of kind %d at byte %d has no dimension trailer', ...
            f.kind(i), f.fpos(i));
end
p = file_payload(f, i);
tr = double(tag_swap(p(end - 15:end), 'int32'));   % nnz nrow ncol ndim
nnz_ = tr(1);
nrow = tr(2);
ncol = tr(3);
if ccs
  nptr = ncol + 1;
  nind = nrow;
else
  nptr = nrow + 1;
  nind = ncol;
end
if tr(4) ~= 2 || any(tr(1:3) < 0) || 8 * nnz_ + 4 * nptr + 16 ~= sz
  base_fail('badStructure', f.file, ...
            'the sparse matrix of kind %d at byte %d claims %d x %d with %d entries (%d dimensions), which is not its payload of %d bytes', ...
            f.kind(i), f.fpos(i), nrow, ncol, nnz_, tr(4), sz);
end
if ncol > 2^26
  % The host keeps a pointer per column: refuse what no real matrix needs.
  base_fail('badStructure', f.file, 'the sparse matrix of kind %d at byte %d claims %d columns', ...
            f.kind(i), f.fpos(i), ncol);
end
vals = double(tag_swap(p(1:4 * nnz_), 'single'));
ib = p(4 * nnz_ + 1:8 * nnz_);
pb = p(8 * nnz_ + 1:8 * nnz_ + 4 * nptr);
ind = double(tag_swap(ib, 'int32'));
ptr = double(tag_swap(pb, 'int32'));
if ptr(end) > nnz_ || any(ptr < 0)
  % The old little-endian layout.
  head = min(numel(ind), nind + 1);
  le = double(typecast(ib(4 * head + 1:end), 'int32'));
  ind = [ind(1:head) reshape(le, 1, [])];
  ptr = reshape(double(typecast(pb, 'int32')), 1, []);
end
if ptr(1) ~= 0 || ptr(end) ~= nnz_ || any(diff(ptr) < 0) || any(ind < 0 | ind >= nind)
  base_fail('badStructure', f.file, 'the sparse matrix of kind %d at byte %d has broken pointers or indices', ...
            f.kind(i), f.fpos(i));
end
% The compressed index of each entry: the number of pointers at or before it.
starts = accumarray(ptr(1:end - 1)' + 1, 1, [nnz_ + 1, 1]);
other = cumsum(starts);
other = other(1:nnz_);
if ccs
  S = sparse(ind(:) + 1, other, vals(:), nrow, ncol);
else
  S = sparse(other, ind(:) + 1, vals(:), nrow, ncol);
end
end
