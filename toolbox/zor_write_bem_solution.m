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
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false), varargin);
if ~isstruct(bem) || numel(bem) ~= 1 || ~all(isfield(bem, {'surfs', 'solution'}))
  base_fail('badArgument', filename, 'bem must be a struct with surfs and solution, as zor_read_bem_solution returns it');
end
blocks = write_bem_surfs(bem.surfs, filename, 'bem.surfs');
solver = 'mne';
if isfield(bem, 'solver') && ~isempty(bem.solver)
  solver = bem.solver;
end
if ~ischar(solver) || ~any(strcmp(solver, {'mne', 'openmeeg'}))
  base_fail('badArgument', filename, 'bem.solver must be ''mne'' or ''openmeeg''');
end
if isfield(bem, 'bem_method') && ~isequal(double(bem.bem_method), 2)
  base_fail('badArgument', filename, 'bem.bem_method must be 2 (linear collocation, the only one MNE writes)');
end
S = bem.solution;
dim = sum(cellfun(@(r) size(r, 1), {bem.surfs.rr}));
if strcmp(solver, 'openmeeg')
  dim = dim + sum(cellfun(@(t) size(t, 1), {bem.surfs(2:end).tris}));
  ok = isvector(S) && numel(S) == dim * (dim + 1) / 2;
  shape = sprintf('a vector of %d values', dim * (dim + 1) / 2);
else
  ok = isequal(size(S), [dim dim]);
  shape = sprintf('%d x %d', dim, dim);
end
if ~isnumeric(S) || ~isreal(S) || ~ok
  base_fail('badArgument', filename, 'bem.solution must be a real matrix of %s for these surfaces', shape);
end
K = base_kinds();
head = write_tag(K.tag.bem_coord_frame, K.type.int, double(bem.surfs(1).coord_frame));
if ~strcmp(solver, 'mne')
  head = [head, write_tag(K.tag.comment, K.type.string, ['{"solver": "' solver '"}'])];
end
LINEAR = 2;
fmat = bitor(K.type.matrix, K.type.float);
if strcmp(solver, 'openmeeg')
  % A packed solution is a one-dimensional matrix, as numpy holds it:
  % the values, then the trailer [n 1].
  n = numel(S);
  sol = [write_be_bytes([K.tag.bem_pot_solution; fmat; 4 * n + 8; 0], 'int32'); ...
         write_be_bytes(double(S(:)), 'single'); write_be_bytes([n; 1], 'int32')].';
else
  sol = write_tag(K.tag.bem_pot_solution, fmat, double(S));
end
write_small_file(filename, o, write_block(K.block.bem, ...
                 [head, blocks, write_tag(K.tag.bem_approx, K.type.int, LINEAR), sol]));
end
