function surfs = zor_read_bem(filename)
% ZOR_READ_BEM  The boundary-element surfaces of a BEM file.
%   surfs = zor_read_bem(filename) reads the surfaces of a -bem.fif file
%   (also gzipped), as mne.read_bem_surfaces does: a 1 x k struct array, one
%   item per surface of the file's first BEM block, in file order. Of a BEM
%   solution file (-bem-sol.fif) it reads the surfaces only, not the
%   solution matrix. Every numeric field is a double:
%     id            surface id (1 inner skull (brain), 2 CSF, 3 outer
%                   skull, 4 head (scalp); -1 when not stored)
%     sigma         conductivity of the compartment inside (S/m; 1 when
%                   not stored)
%     coord_frame   coordinate frame code (5 MRI, 4 head): the surface's own
%                   tag, else the BEM block's, else MRI
%     np, ntri      numbers of vertices and triangles
%     rr            np x 3 vertex positions (m)
%     tris          ntri x 3 vertex indices (1-based)
%     nn            np x 3 vertex normals: the stored ones, or, for a
%                   surface stored without normals, the normals MNE
%                   computes on reading (the corner sums of the unit
%                   triangle normals, scaled to unit length)
%     normals_stored  logical: whether nn was read from the file
%   A surface without normals whose vertices are not all corners of three
%   or more triangles is refused, as MNE refuses it. A file with no BEM
%   block is of another kind (zor:wrongKind).
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind, zor:badArgument.
%
%   Example:
%     surfs = zor_read_bem('sample-5120-bem.fif');
%     trisurf(surfs(1).tris, surfs(1).rr(:, 1), surfs(1).rr(:, 2), surfs(1).rr(:, 3));
%
%   See also ZOR_READ_SOURCE_SPACES, ZOR_READ_FORWARD.
K = base_kinds();
try
  f = file_open(filename);
  check_complete(f);
  bem = tree_blocks(f, K.block.bem);
  if isempty(bem)
    base_fail('wrongKind', f.file, 'no BEM block: the file holds %s, not BEM surfaces', check_holds(f));
  end
  bem = bem(1);
  frame = tag_number(f, tree_preferred(f, bem, K.tag.bem_coord_frame), 'BEM coordinate frame', 5);
  blocks = tree_blocks(f, K.block.bem_surf, bem);
  surfs = struct('id', {}, 'sigma', {}, 'coord_frame', {}, 'np', {}, 'ntri', {}, 'rr', {}, ...
                 'tris', {}, 'nn', {}, 'normals_stored', {});
  for b = blocks
    surfs(end + 1) = fiff_bem_surface(f, b, frame);
  end
catch err
  base_guard(err, filename);
end
end

function s = fiff_bem_surface(f, b, frame)
% One surface block: its counts, vertices, triangles and normals.
K = base_kinds();
one = @(kinds) tree_preferred(f, b, kinds);
s.id = tag_number(f, one(K.tag.bem_surf_id), 'surface id', -1);
s.sigma = tag_number(f, one(K.tag.bem_sigma), 'conductivity', 1);
s.coord_frame = tag_number(f, one([K.tag.mne_coord_frame K.tag.bem_coord_frame]), 'coordinate frame', frame);
s.np = tag_number(f, one(K.tag.bem_surf_nnode), 'number of vertices');
s.ntri = tag_number(f, one(K.tag.bem_surf_ntri), 'number of triangles');
s.rr = anat_rows(f, one(K.tag.bem_surf_nodes), s.np, 3, 'vertex');
s.tris = anat_rows(f, one(K.tag.bem_surf_triangles), s.ntri, 3, 'triangle');
if any(s.tris(:) < 1 | s.tris(:) > s.np | s.tris(:) ~= round(s.tris(:)))
  base_fail('badStructure', f.file, 'a triangle of surface %d names a vertex outside 1..%d', s.id, s.np);
end
s.nn = [];
nn = one([K.tag.mne_source_space_normals K.tag.bem_surf_normals]);
s.normals_stored = ~isempty(nn);
if s.normals_stored
  s.nn = anat_rows(f, nn, s.np, 3, 'vertex normal');
else
  count = accumarray(s.tris(:), 1, [s.np 1]);
  few = sum(count < 3);
  if few > 0
    base_fail('badStructure', f.file, ...
              'surface %d has no stored normals and topological defects: %d of %d vertices are corners of fewer than three triangles', ...
              s.id, few, s.np);
  end
  s.nn = anat_surf_normals(s.rr, s.tris);
end
end
