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

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  surfs = fiff_engine('load', 'bem', filename);
catch err
  base_engine_error(err, filename);
end
end
