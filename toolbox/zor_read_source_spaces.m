function [src, env] = zor_read_source_spaces(filename)
% ZOR_READ_SOURCE_SPACES  The source spaces of a FIFF file.
%   src = zor_read_source_spaces(filename) reads every source space of a
%   -src.fif file (also gzipped; forward and inverse files hold their source
%   spaces too), as mne.read_source_spaces does: a 1 x k struct array in
%   file order, in the coordinate frame they are stored in (MRI for files
%   MNE writes). Every numeric field is a double; indices are 1-based:
%     type          'surf', 'vol' or 'discrete'
%     id            source space id (101 left, 102 right hemisphere; -1
%                   when not stored)
%     coord_frame   coordinate frame code (5 MRI, 4 head)
%     np, nuse      numbers of points and of points in use
%     ntri, nuse_tri  numbers of triangles and of use triangles (0 if none)
%     rr, nn        np x 3 point positions (m) and normals
%     inuse         np x 1 logical, the points in use (0 x 1 when the file
%                   stores no selection)
%     vertno        1 x nuse point numbers in use, find(inuse)'
%     tris          ntri x 3 triangles (0 x 3 when not stored)
%     use_tris      nuse_tri x 3 triangles of the points in use (0 x 3)
%     nearest       np x 1 nearest point in use of every point, and
%     nearest_dist  np x 1 the distance to it (m); 0 x 1 when not stored
%     dist          np x np sparse distances between points in use along
%                   the surface, or [] when not stored; dist_limit the
%                   limit they were computed to (m)
%     subject_his_id  the subject's name ('' when not stored)
%   Volume spaces also give (others leave them []/''):
%     shape         grid dimensions [nx ny nz]
%     src_mri_t, vox_mri_t, mri_ras_t   transforms (struct from, to, trans)
%     interpolator  sparse (MRI voxels x np) interpolator, [] when empty
%     mri_file, mri_volume_name, mri_width, mri_height, mri_depth
%     neighbor_vert np x 1 cell of 1 x 26 grid neighbours (0: outside)
%     seg_name      the segment's name
%   [src, env] = zor_read_source_spaces(filename) also gives the MNE
%   environment the file was written in: env.working_dir, env.command_line
%   ('' when not stored).
%   A file with no source space is of another kind (zor:wrongKind).
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind, zor:badArgument.
%
%   Example:
%     src = zor_read_source_spaces('sample-oct-6-src.fif');
%     used = src(1).rr(src(1).vertno, :);
%
%   See also ZOR_READ_FORWARD, ZOR_READ_BEM.

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  v = fiff_engine('load', 'source_spaces', filename);
catch err
  base_engine_error(err, filename);
end
src = v.src;
env = v.env;
end
