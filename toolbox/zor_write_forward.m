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
%   The engine checks and encodes the whole file in one call; the solution
%   goes to the disk a slice of columns at a time as it is encoded: a
%   solution of hundreds of MB is never held twice. A FIFF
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
% The engine checks every field, makes the file's tags and writes it in one
% call, the solution encoded a slice at a time as it goes to the disk; the
% host gives it what it computes as numpy does (engine/zor_write_forward.h).
[src, inverses, light] = fiff_fwd_host(fwd, filename);
write_small('forward', filename, {fwd, light, src, inverses, write_new_id()}, varargin);
end

function [src, inv, light] = fiff_fwd_host(fwd, file)
% The host's part of the writing: the source spaces in MRI coordinates, the
% inverses of the transforms the file stores (WRITE_TRANS_INVERSE), the
% reciprocal condition number of the MRI-to-head transform and the light
% info as the info writers take it. What cannot be made of a struct the
% engine refuses is left out (or as it is), for the engine to name.
src = [];
light = [];
inv = struct('mri_head_t', [], 'meg_head_t', [], 'rcond', 0, 'src', {{}});
if ~isstruct(fwd) || numel(fwd) ~= 1
  return;
end
src = write_field(fwd, 'src', []);
mri_head_t = write_field(fwd, 'mri_head_t', []);
[Ti, inv.rcond] = write_trans_inverse(mri_head_t, true);
if ~isempty(Ti)
  if ~isa(Ti, 'double')
    Ti = double(mri_head_t.trans) \ eye(4);   % the points move in double precision
  end
  src = fiff_fwd_mri_src(src, Ti, file);
else
  mri_head_t = [];   % refused by the engine: no inverse made of it
end
if isfield(fwd, 'info') && isstruct(fwd.info) && numel(fwd.info) == 1 && isfield(fwd.info, 'chs')
  info = fwd.info;
  light = write_light_info(info);
  % The transforms of the parent MRI and measurement blocks.
  inv.mri_head_t = write_trans_inverse(write_field(info, 'mri_head_t', mri_head_t));   % the tag's, of its class
  meg_head_t = write_field(info, 'dev_head_t', []);
  if isempty(meg_head_t)
    meg_head_t = write_field(info, 'ctf_head_t', []);
  end
  inv.meg_head_t = write_trans_inverse(meg_head_t);
end
inv.src = write_space_inverses(src);
end

function src = fiff_fwd_mri_src(src, Ti, file)
% The source spaces in MRI coordinates, as MNE's writer moves them
% (transform_surface_to): points and normals of the spaces in head
% coordinates through the inverse Ti of the MRI-to-head transform (numpy's
% inverse: an LU solve), the rotation as a matrix product and the
% translation added after.
if ~isstruct(src) || ~all(isfield(src, {'coord_frame', 'rr', 'nn'}))
  return;
end
K = base_kinds();
R = Ti(1:3, 1:3);
for k = 1:numel(src)
  c = src(k).coord_frame;
  if ~(isnumeric(c) && isscalar(c) && c == K.coord.head)
    continue;
  end
  if ~isnumeric(src(k).rr) || size(src(k).rr, 2) ~= 3 || ~isnumeric(src(k).nn) || size(src(k).nn, 2) ~= 3
    base_fail('badArgument', file, 'fwd.src(%d).rr and nn must be n x 3 matrices', k);
  end
  src(k).rr = bsxfun(@plus, double(src(k).rr) * R.', Ti(1:3, 4).');
  src(k).nn = double(src(k).nn) * R.';
  src(k).coord_frame = K.coord.mri;
end
end
