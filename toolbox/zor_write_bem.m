function zor_write_bem(filename, surfs, varargin)
% ZOR_WRITE_BEM  Write BEM surfaces as a FIFF file.
%   zor_write_bem(filename, surfs, ...) writes SURFS (a struct array as
%   zor_read_bem returns it: id, sigma, coord_frame, rr, tris (1-based),
%   nn ([] for none) and, checked against rr and tris where given, np and
%   ntri) as mne.write_bem_surfaces(filename, surfs) writes a -bem.fif
%   file: one BEM block in the frame of the first surface, a block a
%   surface with its conductivity, id, frame, counts, vertices (floats),
%   triangles and normals (floats, where given).
%   Options: 'overwrite' (false). A .gz name is written gzipped; the file
%   appears under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the surface and field),
%   zor:fileExists, zor:writeFailed.
%
%   Example:
%     surfs = zor_read_bem('sample-5120-5120-5120-bem.fif');
%     zor_write_bem('inner-skull-bem.fif', surfs([surfs.id] == 1));
%
%   See also ZOR_READ_BEM, ZOR_WRITE_BEM_SOLUTION.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_bem(filename, surfs, ...)');
end
% The engine checks the surfaces and the options, builds the file and puts
% it in place in one call (write_small).
write_small('bem', filename, {surfs}, varargin);
end
