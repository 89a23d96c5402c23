function zor_write_forward(filename, fwd, varargin)
% ZOR_WRITE_FORWARD  Write a forward solution as a FIFF file.
%   zor_write_forward(filename, fwd, ...) writes FWD as zor_read_forward
%   returns it as mne.write_forward_solution writes a -fwd.fif file (of
%   the Forward that mne.read_forward_solution gives of the same file):
%     - the MNE environment (fwd.info.working_dir, command_line), the
%       parent MRI block (info.mri_file, mri_id, mri_head_t) and the parent
%       measurement block (info.meas_file, meas_id, dev_head_t or else
%       ctf_head_t, every channel of info.chs, info.bads);
%     - the source spaces fwd.src, moved back into MRI coordinates as MNE
%       moves them (points and normals through the inverse of mri_head_t
%       when they are in head coordinates), written as
%       zor_write_source_spaces writes them;
%     - the MEG rows and the EEG rows of fwd.sol (and of fwd.sol_grad when
%       given), each in its own solution block, as floats, sources by rows.
%   fwd.source_ori says what is stored: 'fixed' (ncol = nsource) or 'free'
%   (3 * nsource, x/y/z in the solution's frame). fwd.source_rr and
%   source_nn are not stored (MNE derives them from the source spaces).
%   What cannot be written: MNE writes a forward it converted with
%   convert_forward_solution in its original form (_orig_sol), which the
%   struct does not hold. zor_read_forward gives the solution as stored,
%   so every forward it reads is written back as it was; a struct whose
%   free-orientation solution is marked surface-oriented (surf_ori true
%   with source_ori 'free': not a form any file holds) is refused, as its
%   x/y/z solution can only be recovered with rounding.
%   The solution goes to the disk a slice of columns at a time, encoded by
%   the engine: a solution of hundreds of MB is never held twice. A FIFF
%   tag holds at most 2 GB: a solution (or gradient) larger than that as
%   floats is refused.
%   Options: 'overwrite' (false). A .gz name is written gzipped; the file
%   appears under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     fwd = zor_read_forward('sample-meg-eeg-oct-6-fwd.fif');
%     zor_write_forward('copy-fwd.fif', fwd);
%
%   See also ZOR_READ_FORWARD, ZOR_WRITE_SOURCE_SPACES.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_forward(filename, fwd, ...)');
end
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false), varargin);
need = {'sol', 'ch_names', 'nsource', 'source_ori', 'coord_frame', 'mri_head_t', 'src', 'info'};
if ~isstruct(fwd) || numel(fwd) ~= 1 || ~all(isfield(fwd, need))
  base_fail('badArgument', filename, 'fwd must be a struct as zor_read_forward returns it (%s)', strjoin(need, ', '));
end
K = base_kinds();
[picks, fixed] = fiff_fwd_check(fwd, filename, K);
src = fiff_fwd_mri_src(fwd, filename);
blocks = write_source_space_blocks(src, filename, 'fwd.src');
info = fwd.info;
FILE_ID = K.type.id_struct;
int = K.type.int;
str = K.type.string;
env = write_block(K.block.mne_env, [write_tag(K.tag.block_id, FILE_ID, write_new_id()), ...
                                    write_tag(K.tag.mne_env_working_dir, str, write_field(info, 'working_dir', '')), ...
                                    write_tag(K.tag.mne_env_command_line, str, write_field(info, 'command_line', ''))]);
mri = write_tag(K.tag.mne_file_name, str, write_field(info, 'mri_file', ''));
if ~isempty(write_field(info, 'mri_id', []))
  mri = [mri, write_tag(K.tag.parent_file_id, FILE_ID, info.mri_id)];
end
mri = write_block(K.block.mne_parent_mri_file, ...
                  [mri, write_tag(K.tag.coord_trans, K.type.coord_trans_struct, write_field(info, 'mri_head_t', fwd.mri_head_t))]);
meas = write_parent_meas(info, filename);
pieces = [{[write_tag(K.tag.block_start, int, K.block.mne), env, mri, meas]}, blocks];
% The solution blocks: MEG, then EEG, each with its rows' names.
METHODS = [1 2];   % FIFFV_MNE_MEG, FIFFV_MNE_EEG: the method of each block
FIXED = 1;         % FIFFV_MNE_FIXED_ORI
FREE = 2;          % FIFFV_MNE_FREE_ORI
ori = FREE;
if fixed
  ori = FIXED;
end
nsource = double(fwd.nsource);
grad = write_field(fwd, 'sol_grad', []);
for part = 1:2
  r = picks{part};
  if isempty(r)
    continue;
  end
  head = [write_tag(K.tag.mne_included_methods, int, METHODS(part)), ...
          write_tag(K.tag.mne_coord_frame, int, fwd.coord_frame), ...
          write_tag(K.tag.mne_source_orientation, int, ori)];
  % MNE's writer puts the two counts in one order in the MEG block and
  % in the other in the EEG block.
  counts = [write_tag(K.tag.mne_source_space_npoints, int, nsource), write_tag(K.tag.nchan, int, numel(r))];
  if part == 2
    counts = [write_tag(K.tag.nchan, int, numel(r)), write_tag(K.tag.mne_source_space_npoints, int, nsource)];
  end
  names = write_tag(K.tag.mne_col_names, str, write_names(fwd.ch_names(r)));
  pieces = [pieces, {[write_tag(K.tag.block_start, int, K.block.mne_forward_solution), head, counts]}, ...
            write_named_matrix(K.tag.mne_forward_solution, fwd.sol, r, names)]; %#ok<AGROW>
  if ~isempty(grad)
    pieces = [pieces, write_named_matrix(K.tag.mne_forward_solution_grad, grad, r, names)]; %#ok<AGROW>
  end
  pieces{end + 1} = write_tag(K.tag.block_end, int, K.block.mne_forward_solution); %#ok<AGROW>
end
pieces{end + 1} = write_tag(K.tag.block_end, int, K.block.mne);
write_small_file(filename, o, pieces);
end

function [picks, fixed] = fiff_fwd_check(fwd, file, K)
% Every field the writing reads, checked before any byte is written. The
% solution's rows are split by the kinds of their channels in fwd.info.
if ~ischar(fwd.source_ori) || ~any(strcmp(fwd.source_ori, {'fixed', 'free'}))
  base_fail('badArgument', file, 'fwd.source_ori must be ''fixed'' or ''free''');
end
fixed = strcmp(fwd.source_ori, 'fixed');
if ~fixed && isfield(fwd, 'surf_ori') && ~isempty(fwd.surf_ori) && fwd.surf_ori
  base_fail('badArgument', file, ['fwd.surf_ori is true for a free-orientation solution: its original x/y/z ' ...
                                   'solution (what MNE writes) is not in the struct']);
end
for f = {'coord_frame', 'nsource'}
  v = fwd.(f{1});
  if ~isnumeric(v) || ~isscalar(v) || ~isreal(v) || v ~= round(v) || v < 0
    base_fail('badArgument', file, 'fwd.%s must be a whole number', f{1});
  end
end
if ~any(fwd.coord_frame == [K.coord.head K.coord.mri])
  base_fail('badArgument', file, 'fwd.coord_frame must be %d (head) or %d (MRI)', K.coord.head, K.coord.mri);
end
t = fwd.mri_head_t;
if ~isstruct(t) || numel(t) ~= 1 || ~all(isfield(t, {'from', 'to', 'trans'})) || ~isnumeric(t.trans) || ...
    ~isequal(size(t.trans), [4 4]) || ~isequal([t.from t.to], [K.coord.mri K.coord.head]) || ...
    any(~isfinite(t.trans(:))) || rcond(t.trans) < eps
  base_fail('badArgument', file, 'fwd.mri_head_t must be an invertible MRI-to-head transform (from 5, to 4, a 4 x 4 trans)');
end
src = fwd.src;
if ~isstruct(src) || isempty(src) || ~all(isfield(src, {'nuse', 'coord_frame', 'rr', 'nn'}))
  base_fail('badArgument', file, 'fwd.src must be the source spaces, as zor_read_forward gives them');
end
nuse = sum(double([src.nuse]));
if fwd.nsource ~= nuse
  base_fail('badArgument', file, 'fwd.nsource is %d but the source spaces use %d points', fwd.nsource, nuse);
end
for k = 1:numel(src)
  c = src(k).coord_frame;
  if ~isnumeric(c) || ~isscalar(c) || ~any(c == [K.coord.head K.coord.mri])
    base_fail('badArgument', file, 'fwd.src(%d).coord_frame must be %d (head) or %d (MRI)', k, K.coord.head, K.coord.mri);
  end
end
info = fwd.info;
if ~isstruct(info) || numel(info) ~= 1 || ~isfield(info, 'chs') || ~isfield(info, 'ch_names')
  base_fail('badArgument', file, 'fwd.info must be the info zor_read_forward gives (with chs and ch_names)');
end
write_check_info(write_light_info(info), file);
for f = {'mri_file', 'meas_file', 'working_dir', 'command_line'}
  v = write_field(info, f{1}, '');
  if ~ischar(v) || size(v, 1) > 1
    base_fail('badArgument', file, 'fwd.info.%s must be a char row', f{1});
  end
end
for f = {'mri_id', 'meas_id'}
  v = write_field(info, f{1}, []);
  if ~isempty(v) && ~(isstruct(v) && numel(v) == 1 && all(isfield(v, {'version', 'machid', 'secs', 'usecs'})))
    base_fail('badArgument', file, 'fwd.info.%s must be an id (version, machid, secs, usecs) or empty', f{1});
  end
end
ok = @(t) isstruct(t) && numel(t) == 1 && all(isfield(t, {'from', 'to', 'trans'})) && isequal(size(t.trans), [4 4]);
if ~isempty(write_field(info, 'mri_head_t', [])) && ~ok(info.mri_head_t)
  base_fail('badArgument', file, 'fwd.info.mri_head_t must be a transform (from, to, a 4 x 4 trans)');
end
for f = {'dev_head_t', 'ctf_head_t'}
  v = write_field(info, f{1}, []);
  if ~isempty(v) && ~ok(v)
    base_fail('badArgument', file, 'fwd.info.%s must be a transform (from, to, a 4 x 4 trans)', f{1});
  end
end
if isempty(write_field(info, 'dev_head_t', [])) && isempty(write_field(info, 'ctf_head_t', []))
  base_fail('badArgument', file, 'fwd.info has neither dev_head_t nor ctf_head_t (MNE needs one)');
end
names = fwd.ch_names;
n = numel(names);
if ~iscellstr(names) || n < 1
  base_fail('badArgument', file, 'fwd.ch_names must be a cell of the names of the solution''s rows');
end
ncol = fwd.nsource * (3 - 2 * fixed);
S = fwd.sol;
if ~(isa(S, 'double') || isa(S, 'single')) || ~isreal(S) || issparse(S) || ~isequal(size(S), [n ncol])
  base_fail('badArgument', file, 'fwd.sol must be a real %d x %d matrix (%d channels, %s orientation)', ...
            n, ncol, n, fwd.source_ori);
end
if 4 * numel(S) + 12 > 2^31 - 1
  base_fail('badArgument', file, 'fwd.sol is too large for a FIFF tag (2 GB as floats)');
end
G = write_field(fwd, 'sol_grad', []);
if ~isempty(G) && (~(isa(G, 'double') || isa(G, 'single')) || ~isreal(G) || issparse(G) || ...
                   ~isequal(size(G), [n 3 * ncol]) || 4 * numel(G) + 12 > 2^31 - 1)
  base_fail('badArgument', file, 'fwd.sol_grad must be a real %d x %d matrix (or empty)', n, 3 * ncol);
end
[found, at] = ismember(names, info.ch_names);
if ~all(found)
  base_fail('badArgument', file, 'fwd.ch_names names %s, which is not in fwd.info.chs', names{find(~found, 1)});
end
kinds = [info.chs(at).kind];
meg = find(kinds == K.ch.meg);
eeg = find(kinds == K.ch.eeg);
if numel(meg) + numel(eeg) ~= n
  other = find(kinds ~= K.ch.meg & kinds ~= K.ch.eeg, 1);
  base_fail('badArgument', file, 'fwd.sol has a row for %s, which is neither a MEG nor an EEG channel', names{other});
end
picks = {meg, eeg};
end

function src = fiff_fwd_mri_src(fwd, file)
% The source spaces in MRI coordinates, as MNE's writer moves them
% (transform_surface_to): points and normals through the inverse of the
% MRI-to-head transform (numpy's inverse: an LU solve), the rotation as a
% matrix product and the translation added after.
src = fwd.src;
if ~isstruct(src)
  base_fail('badArgument', file, 'fwd.src must be the source spaces, as zor_read_forward gives them');
end
T = double(fwd.mri_head_t.trans);
Ti = T \ eye(4);
R = Ti(1:3, 1:3);
for k = 1:numel(src)
  if src(k).coord_frame == fwd.mri_head_t.from
    continue;
  end
  if ~isnumeric(src(k).rr) || size(src(k).rr, 2) ~= 3 || ~isnumeric(src(k).nn) || size(src(k).nn, 2) ~= 3
    base_fail('badArgument', file, 'fwd.src(%d).rr and nn must be n x 3 matrices', k);
  end
  src(k).rr = bsxfun(@plus, double(src(k).rr) * R.', Ti(1:3, 4).');
  src(k).nn = double(src(k).nn) * R.';
  src(k).coord_frame = fwd.mri_head_t.from;
end
end
