function fwd = zor_read_forward(filename)
% ZOR_READ_FORWARD  A forward solution (lead field) and its source spaces.
%   fwd = zor_read_forward(filename) reads a -fwd.fif file (also gzipped) as
%   mne.read_forward_solution does: the MEG and the EEG solution (either or
%   both, MEG rows first) joined into one matrix, the source spaces moved
%   into the solution's coordinate frame (head, normally), and the light
%   measurement info. Every numeric field is a double:
%     sol           nchan x ncol solution, ncol = nsource (fixed
%                   orientation) or 3 * nsource (free: x, y, z per source)
%     sol_grad      its stored gradient with respect to the source
%                   positions (nchan x 3 * ncol), [] when not stored
%     ch_names      1 x nchan cell, the channels of the rows
%     nchan, nsource
%     source_ori    'fixed' or 'free' (as stored)
%     surf_ori      logical: orientations along the surface normals (true
%                   for fixed, false for free)
%     coord_frame   coordinate frame code of the solution (4 head, 5 MRI)
%     source_rr     nsource x 3 positions of the sources in use (m)
%     source_nn     fixed: nsource x 3 normals of the sources; free: the
%                   3 * nsource x 3 stack of identity blocks
%     mri_head_t    the MRI-to-head transform (struct from, to, trans)
%     src           the source spaces (see zor_read_source_spaces) in the
%                   solution's frame, their ids replaced, as MNE does, by
%                   the hemisphere their points lie in (101 where the sum of
%                   their x coordinates in MRI space is negative, else 102)
%     info          nchan, ch_names, chs, bads, dev_head_t (or
%                   ctf_head_t), mri_head_t, mri_file, mri_id, meas_file,
%                   meas_id, custom_ref_applied, working_dir, command_line
%   A file with no forward solution is of another kind (zor:wrongKind).
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind, zor:badArgument.
%
%   Example:
%     fwd = zor_read_forward('sample-meg-eeg-oct-6-fwd.fif');
%     gain = fwd.sol(1:306, :);
%
%   See also ZOR_READ_SOURCE_SPACES, ZOR_READ_BEM, ZOR_READ_INFO.

% The engine opens and decodes the file in one call (fiff_engine 'load');
% the host then does what its own linear algebra decides to the last bit
% (an inverse, the products that move the source spaces) and reads any
% solution matrix the engine left in the file.
try
  v = fiff_engine('load', 'forward', filename);
catch err
  base_engine_error(err, filename);
end
fwd = fiff_fwd_finish(v, filename);
end

function fwd = fiff_fwd_finish(v, file)
% What the engine leaves (see engine/zor_read_forward.cpp): the MRI-to-head
% transform stored the other way round, the source spaces in their stored
% frames, the sources in use, and solution parts left in the file.
fwd = v.fwd;
[fwd.mri_head_t, fwd.src] = info_src_frames(fwd.mri_head_t, v.turn, fwd.src, v.move, fwd.coord_frame, file);
fwd.info.mri_head_t = fwd.mri_head_t;
n = numel(fwd.src);
rr = cell(n, 1);
nn = cell(n, 1);
for k = 1:n
  rr{k} = fwd.src(k).rr(fwd.src(k).vertno, :);
  nn{k} = fwd.src(k).nn(fwd.src(k).vertno, :);
end
fwd.source_rr = vertcat(zeros(0, 3), rr{:});
if fwd.surf_ori
  fwd.source_nn = vertcat(zeros(0, 3), nn{:});
else
  fwd.source_nn = repmat(eye(3), fwd.nsource, 1);
end
if ~isempty(v.sol)
  fwd.sol = fiff_fwd_join(v.file, v.sol, file, false);
end
if ~isempty(v.grad)
  fwd.sol_grad = fiff_fwd_join(v.file, v.grad, file, true);
end
end

function M = fiff_fwd_join(path, parts, file, optional)
% The parts of a solution matrix (or of its gradient), MEG rows first:
% those left in the file read straight into doubles, as stored (big-endian,
% channels in the columns of the stored matrix, which are its rows here).
% A gradient that cannot be read counts as absent, as MNE has it.
for k = 1:numel(parts)
  p = parts(k);
  if isempty(p.M)
    [fid, closer] = file_reopen(path);
    fseek(fid, p.pos, 'bof');
    p.M = fread(fid, [p.rows p.cols], [p.precision '=>double'], 0, 'ieee-be');
    clear closer;
    if ~isequal(size(p.M), [p.rows p.cols])
      if optional
        M = [];
        return;
      end
      base_fail('truncated', file, 'the file ends inside the tag of kind %d at byte %d', p.kind, p.fpos);
    end
    parts(k).M = p.M;
  end
end
if numel(parts) == 1
  M = parts.M;
else
  M = vertcat(parts.M);
end
end
