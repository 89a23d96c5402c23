function src = anat_src_spaces(f, blocks)
% ANAT_SRC_SPACES  The source spaces of the source-space blocks BLOCKS of F,
%   as a 1 x numel(blocks) struct array (see zor_read_source_spaces for the
%   fields). Each block must hold its type, number of points, coordinate
%   frame, points and normals; the rest is read where it is stored.
src = fiff_src_empty();
for b = blocks
  src(end + 1) = fiff_src_one(f, b);
end
end

function s = fiff_src_empty()
s = struct('type', {}, 'id', {}, 'coord_frame', {}, 'np', {}, 'nuse', {}, 'ntri', {}, ...
           'nuse_tri', {}, 'rr', {}, 'nn', {}, 'inuse', {}, 'vertno', {}, 'tris', {}, ...
           'use_tris', {}, 'nearest', {}, 'nearest_dist', {}, 'dist', {}, 'dist_limit', {}, ...
           'subject_his_id', {}, 'shape', {}, 'src_mri_t', {}, 'vox_mri_t', {}, ...
           'mri_ras_t', {}, 'interpolator', {}, 'mri_file', {}, 'mri_volume_name', {}, ...
           'mri_width', {}, 'mri_height', {}, 'mri_depth', {}, 'neighbor_vert', {}, ...
           'seg_name', {});
end

function s = fiff_src_one(f, b)
K = base_kinds();
one = @(kinds) tree_preferred(f, b, kinds);
s = cell2struct(cell(numel(fieldnames(fiff_src_empty())), 1), fieldnames(fiff_src_empty()), 1);
code = tag_number(f, one(K.tag.mne_source_space_type), 'source space type');
types = {1, 'surf'; 2, 'vol'; 3, 'discrete'};
r = find([types{:, 1}] == code, 1);
if isempty(r)
  base_fail('badStructure', f.file, 'the source space at byte %d has an unknown type (%d)', ...
            f.fpos(f.blk.first(b)), code);
end
s.type = types{r, 2};
s.id = tag_number(f, one(K.tag.mne_source_space_id), 'source space id', -1);
s.np = tag_number(f, one(K.tag.mne_source_space_npoints), 'number of source space points');
s.ntri = tag_number(f, one([K.tag.bem_surf_ntri K.tag.mne_source_space_ntri]), 'number of triangles', 0);
s.coord_frame = tag_number(f, one(K.tag.mne_coord_frame), 'source space coordinate frame');
s.rr = anat_rows(f, one(K.tag.mne_source_space_points), s.np, 3, 'source space point');
s.nn = anat_rows(f, one(K.tag.mne_source_space_normals), s.np, 3, 'source space normal');
s.tris = zeros(0, 3);
if s.ntri > 0
  s.tris = fiff_src_tris(f, one([K.tag.bem_surf_triangles K.tag.mne_source_space_triangles]), s.ntri, s.np, 'triangle');
end
% Points in use: without a count none are, and the selection is empty.
s.inuse = false(0, 1);
s.vertno = zeros(1, 0);
s.nuse = tag_number(f, one(K.tag.mne_source_space_nuse), 'number of points in use', 0);
if ~isempty(one(K.tag.mne_source_space_nuse))
  sel = one(K.tag.mne_source_space_selection);
  if isempty(sel)
    base_fail('badStructure', f.file, 'a source space lacks its selection of points in use');
  end
  v = tag_value(f, sel, []);
  if numel(v) ~= s.np
    base_fail('badStructure', f.file, 'the source selection holds %d entries for %d points', numel(v), s.np);
  end
  s.inuse = v(:) ~= 0;
  s.vertno = reshape(find(s.inuse), 1, []);
end
s.nuse_tri = 0;
s.use_tris = zeros(0, 3);
if ~isempty(one(K.tag.mne_source_space_nuse_tri)) && ~isempty(one(K.tag.mne_source_space_use_triangles))
  s.nuse_tri = tag_number(f, one(K.tag.mne_source_space_nuse_tri), 'number of use triangles');
  s.use_tris = fiff_src_tris(f, one(K.tag.mne_source_space_use_triangles), NaN, s.np, 'use triangle');
end
% The nearest point in use of every point, and the distance to it.
s.nearest = zeros(0, 1);
s.nearest_dist = zeros(0, 1);
if ~isempty(one(K.tag.mne_source_space_nearest)) && ~isempty(one(K.tag.mne_source_space_nearest_dist))
  s.nearest = tag_value(f, one(K.tag.mne_source_space_nearest), []);
  s.nearest = s.nearest(:) + 1;
  s.nearest_dist = tag_matrix(f, one(K.tag.mne_source_space_nearest_dist));
  s.nearest_dist = s.nearest_dist(:);
  if numel(s.nearest) ~= s.np || numel(s.nearest_dist) ~= s.np || ...
     any(s.nearest < 1 | s.nearest > s.np | s.nearest ~= round(s.nearest))
    base_fail('badStructure', f.file, 'the nearest-point data of a source space do not fit its %d points', s.np);
  end
end
% Distances between points in use: the upper triangle is stored.
s.dist = [];
s.dist_limit = [];
if ~isempty(one(K.tag.mne_source_space_dist)) && ~isempty(one(K.tag.mne_source_space_dist_limit))
  d = tag_sparse(f, one(K.tag.mne_source_space_dist));
  if ~isequal(size(d), [s.np s.np])
    base_fail('badStructure', f.file, 'the distance matrix of a source space is %d x %d for %d points', ...
              size(d, 1), size(d, 2), s.np);
  end
  s.dist = d + d.';
  s.dist_limit = reshape(tag_matrix(f, one(K.tag.mne_source_space_dist_limit)), 1, []);
end
s.subject_his_id = tag_string(f, one(K.tag.subj_his_id));
if strcmp(s.type, 'vol')
  s = fiff_src_volume(f, b, s);
end
end

function t = fiff_src_tris(f, i, ntri, np, what)
% Triangles as 1-based vertex indices, each naming a point of the space.
t = anat_rows(f, i, ntri, 3, what);
if any(t(:) < 1 | t(:) > np | t(:) ~= round(t(:)))
  base_fail('badStructure', f.file, 'a %s names a point outside 1..%d', what, np);
end
end

function s = fiff_src_volume(f, b, s)
% The grid of a volume space and the MRI volume it was made on (kept in
% the parent-MRI block inside the space's own block).
K = base_kinds();
one = @(kinds) tree_preferred(f, b, kinds);
shape = one(K.tag.mne_source_space_voxel_dims);
if ~isempty(shape)
  s.shape = tag_value(f, shape, []);
end
t = one(K.tag.coord_trans);
if ~isempty(t)
  s.src_mri_t = tag_trans(f, t);
end
mri = tree_blocks(f, K.block.mne_parent_mri_file, b);
if isempty(mri)
  base_fail('badStructure', f.file, 'a volume source space lacks its parent MRI block');
end
mri = mri(1);
for i = tree_in(f, mri, K.tag.coord_trans)
  c = tag_trans(f, i);
  if c.from == K.coord.mri_voxel
    s.vox_mri_t = c;
  end
  if c.to == K.coord.ras
    s.mri_ras_t = c;
  end
end
m = @(kind) tree_preferred(f, mri, kind);
if ~isempty(m(K.tag.mne_source_space_interpolator))
  s.interpolator = tag_sparse(f, m(K.tag.mne_source_space_interpolator));
  if nnz(s.interpolator) == 0
    s.interpolator = [];
  end
end
s.mri_file = tag_string(f, m(K.tag.mne_source_space_mri_file));
s.mri_width = tag_number(f, m(K.tag.mri_width), 'MRI width', []);
s.mri_height = tag_number(f, m(K.tag.mri_height), 'MRI height', []);
s.mri_depth = tag_number(f, m(K.tag.mri_depth), 'MRI depth', []);
s.mri_volume_name = tag_string(f, m(K.tag.mne_file_name));
counts = one(K.tag.mne_source_space_nneighbors);
if ~isempty(counts)
  n = tag_value(f, counts, []);
  all_ = tag_value(f, one(K.tag.mne_source_space_neighbors), []);
  if any(n < 0 | n ~= round(n)) || sum(n) ~= numel(all_)
    base_fail('badStructure', f.file, 'the neighbour lists of a volume source space hold %d entries, not %d', ...
              numel(all_), sum(n));
  end
  % 1-based point numbers; 0 where a grid neighbour lies outside the grid.
  s.neighbor_vert = mat2cell(all_(:)' + 1, 1, n(:)')';
end
s.seg_name = tag_string(f, one(K.tag.comment));
end
