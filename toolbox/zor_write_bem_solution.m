function zor_write_bem_solution(filename, bem, varargin)
% ZOR_WRITE_BEM_SOLUTION  Write a BEM solution as a FIFF file.
%   zor_write_bem_solution(filename, bem, ...) writes BEM (the struct
%   zor_read_bem_solution returns: surfs, solution, bem_method and solver
%   are written; what MNE computes from them on reading is not) as
%   mne.write_bem_solution(filename, bem) writes a -bem-sol.fif file: one
%   BEM block in the frame of the first surface, the solver's name (as
%   MNE's JSON description) when it is not 'mne', the surfaces as
%   ZOR_WRITE_BEM writes them, the approximation (linear collocation) and
%   the solution matrix as floats.
%   The solution must fit the surfaces: nsol x nsol for the 'mne' solver,
%   with nsol the sum of the surfaces' vertices; for 'openmeeg' the packed
%   row of nsol*(nsol+1)/2 values, nsol counting the triangles of every
%   surface but the first too.
%   Options: 'overwrite' (false). A .gz name is written gzipped; the file
%   appears under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     bem = zor_read_bem_solution('sample-5120-5120-5120-bem-sol.fif');
%     zor_write_bem_solution('copy-bem-sol.fif', bem);
%
%   See also ZOR_READ_BEM_SOLUTION, ZOR_WRITE_BEM.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_bem_solution(filename, bem, ...)');
end
% The engine checks the solution, its surfaces and the options, builds the
% file and puts it in place in one call (write_small): the solution
% matrix is encoded from the host's array straight into the file's bytes.
write_small('bem_solution', filename, {bem}, varargin);
end
