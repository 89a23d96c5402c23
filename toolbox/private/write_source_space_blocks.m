function blocks = write_source_space_blocks(src, file, what)
% WRITE_SOURCE_SPACE_BLOCKS  The source-space blocks of a FIFF file, as
%   MNE's writer (_write_one_source_space) puts them, from the struct array
%   SRC that zor_read_source_spaces returns.
%   blocks = write_source_space_blocks(src, file, what) checks every space
%   first and raises zor:badArgument for the first field at fault (the
%   message names it as WHAT(k).field, e.g. 'src(2).rr' or 'fwd.src(1).nn';
%   FILE names the file), so a writer that calls it before it opens its
%   file writes no byte of bad input. It then gives a 1 x numel(src) cell,
%   each a uint8 row holding one whole source-space block (its start and
%   end tags included), in the order of SRC. Nothing is transformed: the
%   spaces are written in the frame they are in (a forward solution's
%   writer moves its spaces back into MRI coordinates first). Writers of
%   files that hold source spaces (source spaces, forward solutions,
%   inverse operators) put these blocks inside their MNE block.
%
%   Fields (1-based indices as the reader gives them; stored 0-based where
%   MNE stores them so):
%     needed     type ('surf', 'vol', 'discrete'), np, coord_frame, rr and
%                nn (np x 3), inuse (np values), nuse (their count)
%     optional   id (-1 or missing: not stored), subject_his_id, ntri and
%                tris, nuse_tri and use_tris (not for volumes), nearest and
%                nearest_dist (np each, both or neither), dist (np x np
%                sparse, symmetric: its upper triangle is stored) with
%                dist_limit
%     volumes    shape, src_mri_t, vox_mri_t, mri_ras_t (struct from, to,
%                trans), mri_width, mri_height, mri_depth (needed);
%                interpolator (sparse, mri_width * mri_height * mri_depth x
%                np; [] stores the empty one, as MNE does), neighbor_vert,
%                mri_file, mri_volume_name, seg_name (optional)
%   An empty optional field is not stored, as MNE stores nothing for None.
if ~isstruct(src) || isempty(src)
  base_fail('badArgument', file, '%s must be a struct array as zor_read_source_spaces returns it', what);
end
src = reshape(src, 1, []);
n = numel(src);
for k = 1:n
  fiff_check_space(src(k), file, sprintf('%s(%d)', what, k));
end
blocks = cell(1, n);
for k = 1:n
  blocks{k} = fiff_space_block(src(k));
end
end

function fiff_check_space(s, file, at)
need = {'type', 'np', 'coord_frame', 'rr', 'nn', 'inuse', 'nuse'};
for f = need
  if ~isfield(s, f{1})
    base_fail('badArgument', file, '%s lacks the field %s', at, f{1});
  end
end
if ~ischar(s.type) || ~any(strcmp(s.type, {'surf', 'vol', 'discrete'}))
  base_fail('badArgument', file, '%s.type must be ''surf'', ''vol'' or ''discrete''', at);
end
fiff_whole(s.np, 0, file, [at '.np']);
fiff_whole(s.coord_frame, -Inf, file, [at '.coord_frame']);
fiff_whole(write_field(s, 'id', -1), -Inf, file, [at '.id']);
np = double(s.np);
fiff_rows(s.rr, np, 3, file, [at '.rr']);
fiff_rows(s.nn, np, 3, file, [at '.nn']);
if ~(islogical(s.inuse) || isnumeric(s.inuse)) || numel(s.inuse) ~= np || ~isreal(s.inuse)
  base_fail('badArgument', file, '%s.inuse must hold one value for each of the %d points', at, np);
end
fiff_whole(s.nuse, 0, file, [at '.nuse']);
if double(s.nuse) ~= nnz(s.inuse)
  base_fail('badArgument', file, '%s.nuse is %d but %s.inuse marks %d points', at, s.nuse, at, nnz(s.inuse));
end
tris = write_field(s, 'tris', []);
ntri = write_field(s, 'ntri', 0);
fiff_whole(ntri, 0, file, [at '.ntri']);
if ntri > 0 || ~isempty(tris)
  fiff_tris(tris, ntri, np, file, [at '.tris']);
end
use_tris = write_field(s, 'use_tris', []);
if ~isempty(use_tris) && ~strcmp(s.type, 'vol')
  nuse_tri = write_field(s, 'nuse_tri', size(use_tris, 1));
  fiff_whole(nuse_tri, 0, file, [at '.nuse_tri']);
  fiff_tris(use_tris, nuse_tri, np, file, [at '.use_tris']);
end
nearest = write_field(s, 'nearest', []);
nearest_dist = write_field(s, 'nearest_dist', []);
if ~isempty(nearest) || ~isempty(nearest_dist)
  if ~isnumeric(nearest) || numel(nearest) ~= np || ~isreal(nearest) || any(nearest(:) ~= round(nearest(:))) || ...
      any(nearest(:) < 1 | nearest(:) > np)
    base_fail('badArgument', file, '%s.nearest must hold a point number (1..%d) for each point', at, np);
  end
  if ~isnumeric(nearest_dist) || numel(nearest_dist) ~= np || ~isreal(nearest_dist)
    base_fail('badArgument', file, '%s.nearest_dist must hold a distance for each of the %d points', at, np);
  end
end
dist = write_field(s, 'dist', []);
if ~isempty(dist)
  if ~issparse(dist) || ~isequal(size(dist), [np np]) || ~isreal(dist)
    base_fail('badArgument', file, '%s.dist must be a real %d x %d sparse matrix', at, np, np);
  end
  limit = write_field(s, 'dist_limit', []);
  if ~isnumeric(limit) || isempty(limit) || ~isreal(limit)
    base_fail('badArgument', file, '%s.dist_limit must be a number when %s.dist is given', at, at);
  end
end
for f = {'subject_his_id', 'mri_file', 'mri_volume_name', 'seg_name'}
  v = write_field(s, f{1}, '');
  if ~ischar(v) || size(v, 1) > 1
    base_fail('badArgument', file, '%s.%s must be a char row', at, f{1});
  end
end
if ~strcmp(s.type, 'vol')
  return;
end
shape = write_field(s, 'shape', []);
if ~isnumeric(shape) || numel(shape) ~= 3 || any(shape(:) ~= round(shape(:))) || any(shape(:) < 0)
  base_fail('badArgument', file, '%s.shape must be the grid''s three dimensions', at);
end
for f = {'src_mri_t', 'vox_mri_t', 'mri_ras_t'}
  fiff_trans(write_field(s, f{1}, []), file, [at '.' f{1}]);
end
for f = {'mri_width', 'mri_height', 'mri_depth'}
  fiff_whole(write_field(s, f{1}, []), 0, file, [at '.' f{1}]);
end
nvox = double(s.mri_width) * double(s.mri_height) * double(s.mri_depth);
interp = write_field(s, 'interpolator', []);
if ~isempty(interp) && (~issparse(interp) || ~isequal(size(interp), [nvox np]) || ~isreal(interp))
  base_fail('badArgument', file, '%s.interpolator must be a real %d x %d sparse matrix (voxels x points)', ...
            at, nvox, np);
end
if nvox + 1 > 2^31 - 1
  base_fail('badArgument', file, '%s: an MRI of %d voxels is too large for a FIFF tag', at, nvox);
end
nb = write_field(s, 'neighbor_vert', {});
if ~isempty(nb)
  if ~iscell(nb) || numel(nb) ~= np
    base_fail('badArgument', file, '%s.neighbor_vert must be a cell of %d lists', at, np);
  end
  % All lists at once (a volume has tens of thousands): rows of doubles,
  % as the reader gives them, joined and checked; the first list at fault
  % is found only when one is.
  flat = [];
  if all(cellfun('isclass', nb(:), 'double')) && all(cellfun('size', nb(:), 1) <= 1) && all(cellfun('isreal', nb(:)))
    flat = [zeros(1, 0), nb{:}];   % sparse when any list is
  end
  if ~isempty(flat) && ~issparse(flat)
    bad = find(flat ~= round(flat) | flat < 0 | flat > np, 1);
    if ~isempty(bad)
      counts = cumsum(cellfun('prodofsize', nb(:)));
      base_fail('badArgument', file, '%s.neighbor_vert{%d} must hold point numbers (0..%d)', at, ...
                find(counts >= bad, 1), np);
    end
  else
    for j = 1:numel(nb)
      v = nb{j};
      if ~isnumeric(v) || ~isreal(v) || issparse(v) || any(v(:) ~= round(v(:))) || any(v(:) < 0 | v(:) > np)
        base_fail('badArgument', file, '%s.neighbor_vert{%d} must hold point numbers (0..%d)', at, j, np);
      end
    end
  end
end
end

function fiff_whole(v, lo, file, at)
if ~isnumeric(v) || ~isscalar(v) || ~isreal(v) || v ~= round(v) || v < lo || abs(v) > 2^31 - 1
  base_fail('badArgument', file, '%s must be a whole number', at);
end
end

function fiff_rows(v, n, m, file, at)
if ~isnumeric(v) || ~isreal(v) || issparse(v) || ~isequal(size(v), [n m])
  base_fail('badArgument', file, '%s must be a real %d x %d matrix', at, n, m);
end
end

function fiff_tris(t, ntri, np, file, at)
if ~isnumeric(t) || ~isreal(t) || ~isequal(size(t), [ntri 3]) || any(t(:) ~= round(t(:))) || ...
    any(t(:) < 1 | t(:) > np)
  base_fail('badArgument', file, '%s must be a %d x 3 matrix of point numbers (1..%d)', at, ntri, np);
end
end

function fiff_trans(t, file, at)
if ~isstruct(t) || numel(t) ~= 1 || ~all(isfield(t, {'from', 'to', 'trans'})) || ~isnumeric(t.trans) || ...
    ~isequal(size(t.trans), [4 4]) || ~isnumeric(t.from) || ~isscalar(t.from) || ~isnumeric(t.to) || ...
    ~isscalar(t.to)
  base_fail('badArgument', file, '%s must be a transform (a struct with from, to and a 4 x 4 trans)', at);
end
end

function bytes = fiff_space_block(s)
% The tags in the order of MNE's writer.
K = base_kinds();
int = K.type.int;
fmat = bitor(K.type.matrix, K.type.float);
imat = bitor(K.type.matrix, K.type.int);
code = find(strcmp(s.type, {'surf', 'vol', 'discrete'}));   % MNE's space type codes 1, 2, 3
p = {write_tag(K.tag.block_start, int, K.block.mne_source_space), ...
     write_tag(K.tag.mne_source_space_type, int, code)};
id = write_field(s, 'id', -1);
if id >= 0
  p{end + 1} = write_tag(K.tag.mne_source_space_id, int, id);
end
p{end + 1} = write_tag(K.tag.subj_his_id, K.type.string, write_field(s, 'subject_his_id', ''));
p{end + 1} = [write_tag(K.tag.mne_coord_frame, int, s.coord_frame), ...
              write_tag(K.tag.mne_source_space_npoints, int, s.np), ...
              write_tag(K.tag.mne_source_space_points, fmat, double(s.rr)), ...
              write_tag(K.tag.mne_source_space_normals, fmat, double(s.nn)), ...
              write_tag(K.tag.mne_source_space_selection, int, double(s.inuse(:) ~= 0)), ...
              write_tag(K.tag.mne_source_space_nuse, int, s.nuse)];
ntri = write_field(s, 'ntri', 0);
if ntri > 0
  p{end + 1} = [write_tag(K.tag.mne_source_space_ntri, int, ntri), ...
                write_tag(K.tag.mne_source_space_triangles, imat, double(s.tris))];
end
use_tris = write_field(s, 'use_tris', []);
if ~isempty(use_tris) && ~strcmp(s.type, 'vol')
  p{end + 1} = [write_tag(K.tag.mne_source_space_nuse_tri, int, write_field(s, 'nuse_tri', size(use_tris, 1))), ...
                write_tag(K.tag.mne_source_space_use_triangles, imat, double(use_tris))];
end
if strcmp(s.type, 'vol')
  nb = write_field(s, 'neighbor_vert', {});
  if ~isempty(nb)
    nb = reshape(nb, 1, []);
    counts = cellfun('prodofsize', nb);
    if ~all(cellfun('size', nb, 1) <= 1) || ~all(cellfun('isclass', nb, 'double'))
      nb = cellfun(@(v) reshape(double(v), 1, []), nb, 'UniformOutput', false);
    end
    p{end + 1} = [write_tag(K.tag.mne_source_space_nneighbors, int, counts), ...
                  write_tag(K.tag.mne_source_space_neighbors, int, full([zeros(1, 0), nb{:}]) - 1)];
  end
  nvox = double(s.mri_width) * double(s.mri_height) * double(s.mri_depth);
  interp = write_field(s, 'interpolator', []);
  if isempty(interp)
    interp = sparse(nvox, double(s.np));
  end
  mri = [write_tag(K.tag.coord_trans, K.type.coord_trans_struct, s.mri_ras_t), ...
         write_tag(K.tag.coord_trans, K.type.coord_trans_struct, s.vox_mri_t), ...
         write_tag(K.tag.mne_file_name, K.type.string, write_field(s, 'mri_volume_name', '')), ...
         fiff_sparse_rcs(K.tag.mne_source_space_interpolator, interp), ...
         write_tag(K.tag.mne_source_space_mri_file, K.type.string, write_field(s, 'mri_file', '')), ...
         write_tag(K.tag.mri_width, int, s.mri_width), ...
         write_tag(K.tag.mri_height, int, s.mri_height), ...
         write_tag(K.tag.mri_depth, int, s.mri_depth)];
  p{end + 1} = [write_tag(K.tag.coord_trans, K.type.coord_trans_struct, s.src_mri_t), ...
                write_tag(K.tag.mne_source_space_voxel_dims, int, s.shape), ...
                write_block(K.block.mne_parent_mri_file, mri)];
end
nearest = write_field(s, 'nearest', []);
if ~isempty(nearest)
  p{end + 1} = [write_tag(K.tag.mne_source_space_nearest, int, double(nearest(:)) - 1), ...
                fiff_vector(K.tag.mne_source_space_nearest_dist, s.nearest_dist)];
end
dist = write_field(s, 'dist', []);
if ~isempty(dist)
  p{end + 1} = [fiff_sparse_rcs(K.tag.mne_source_space_dist, triu(dist)), ...
                fiff_vector(K.tag.mne_source_space_dist_limit, s.dist_limit)];
end
if strcmp(s.type, 'vol')
  p{end + 1} = write_tag(K.tag.comment, K.type.string, write_field(s, 'seg_name', ''));
end
p{end + 1} = write_tag(K.tag.block_end, int, K.block.mne_source_space);
bytes = [p{:}];
end

function bytes = fiff_vector(kind, v)
% A one-dimensional float matrix (numpy shape (n,)): the trailer [n 1].
K = base_kinds();
n = numel(v);
bytes = [write_be_bytes([kind; bitor(K.type.matrix, K.type.float); 4 * n + 8; 0], 'int32'); ...
         write_be_bytes(double(v(:)), 'single'); write_be_bytes([n; 1], 'int32')].';
end

function bytes = fiff_sparse_rcs(kind, M)
% A float sparse matrix, row-compressed, as MNE writes a CSR matrix: the
% values, their column numbers and the row pointers (0-based), then the
% trailer [nnz nrow ncol 2]. The transpose's entries, in column order, are
% the matrix's rows in order with their columns ascending.
K = base_kinds();
[nrow, ncol] = size(M);
[c, r, v] = find(M.');
nz = numel(v);
ptr = [0; cumsum(accumarray(r(:), 1, [nrow 1]))];
bytes = [write_be_bytes([kind; bitor(K.type.matrix_rcs, K.type.float); 8 * nz + 4 * (nrow + 1) + 16; 0], 'int32'); ...
         write_be_bytes(v(:), 'single'); write_be_bytes(c(:) - 1, 'int32'); write_be_bytes(ptr, 'int32'); ...
         write_be_bytes([nz; nrow; ncol; 2], 'int32')].';
end
