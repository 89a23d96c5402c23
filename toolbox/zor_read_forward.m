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
try
  % The solution is most of the file: it is decoded from the file itself.
  f = file_open(filename, true);
  check_complete(f);
  fwd = fiff_fwd_read(f);
catch err
  base_guard(err, filename);
end
end

function fwd = fiff_fwd_read(f)
K = base_kinds();
blocks = tree_blocks(f, K.block.mne_forward_solution);
if isempty(blocks)
  base_fail('wrongKind', f.file, 'no forward solution: the file holds %s, not a forward solution', ...
            check_holds(f));
end
mri = tree_blocks(f, K.block.mne_parent_mri_file);
if isempty(mri)
  base_fail('badStructure', f.file, 'the forward solution lacks its parent MRI block');
end
mri = mri(1);
src = anat_src_spaces(f, tree_blocks(f, K.block.mne_source_space));
for k = 1:numel(src)
  if sum(src(k).rr(:, 1)) < 0
    src(k).id = 101;                  % MNE's left hemisphere
  else
    src(k).id = 102;                  % and right hemisphere
  end
end
% The MEG and the EEG solution: the last block that says it holds each.
parts = {[], []};
for b = blocks
  m = tag_number(f, tree_preferred(f, b, K.tag.mne_included_methods), 'included methods');
  if m == 1 || m == 2
    parts{m} = b;
  end
end
parts = parts(~cellfun('isempty', parts));
if isempty(parts)
  base_fail('badStructure', f.file, 'the file holds neither a MEG nor an EEG forward solution');
end
one = fiff_fwd_one(f, parts{1});
if numel(parts) == 2
  one(2) = fiff_fwd_one(f, parts{2});
end
if numel(one) == 2
  a = one(1);
  b = one(2);
  if size(a.sol, 2) ~= size(b.sol, 2) || a.source_ori ~= b.source_ori || ...
     a.nsource ~= b.nsource || a.coord_frame ~= b.coord_frame
    base_fail('badStructure', f.file, 'the MEG and EEG forward solutions do not match');
  end
  if xor(isempty(a.sol_grad), isempty(b.sol_grad))
    base_fail('badStructure', f.file, 'only one of the MEG and EEG forward solutions has a gradient');
  end
  a.sol = [a.sol; b.sol];
  a.sol_grad = [a.sol_grad; b.sol_grad];
  a.ch_names = [a.ch_names b.ch_names];
  one = a;
end
info = anat_fwd_info(f, mri);
mri_head_t = info.mri_head_t;
frame = one.coord_frame;
if frame ~= 4 && frame ~= 5
  base_fail('badStructure', f.file, 'the forward solution is in coordinate frame %d, not head or MRI', frame);
end
% Move the source spaces into the frame of the solution.
nuse = 0;
for k = 1:numel(src)
  src(k) = fiff_fwd_move(f, src(k), frame, mri_head_t);
  nuse = nuse + src(k).nuse;
end
if nuse ~= one.nsource
  base_fail('badStructure', f.file, 'the source spaces have %d points in use for %d sources', nuse, one.nsource);
end
rr = cell(numel(src), 1);
nn = cell(numel(src), 1);
for k = 1:numel(src)
  if numel(src(k).vertno) ~= src(k).nuse
    base_fail('badStructure', f.file, 'source space %d selects %d points but says %d are in use', ...
              k, numel(src(k).vertno), src(k).nuse);
  end
  rr{k} = src(k).rr(src(k).vertno, :);
  nn{k} = src(k).nn(src(k).vertno, :);
end
fwd.sol = one.sol;
fwd.sol_grad = one.sol_grad;
fwd.ch_names = one.ch_names;
fwd.nchan = size(one.sol, 1);
fwd.nsource = one.nsource;
fixed = one.source_ori == 1;
if fixed
  fwd.source_ori = 'fixed';
else
  fwd.source_ori = 'free';
end
fwd.surf_ori = fixed;
fwd.coord_frame = frame;
fwd.source_rr = vertcat(zeros(0, 3), rr{:});
if fixed
  fwd.source_nn = vertcat(zeros(0, 3), nn{:});
else
  fwd.source_nn = repmat(eye(3), one.nsource, 1);
end
fwd.mri_head_t = mri_head_t;
fwd.src = src;
fwd.info = info;
end

function one = fiff_fwd_one(f, b)
% One forward-solution block: its counts and its named solution matrix,
% turned round to channels x source components.
K = base_kinds();
tag = @(kind, what) tag_number(f, tree_preferred(f, b, kind), what);
one.source_ori = tag(K.tag.mne_source_orientation, 'source orientation');
one.coord_frame = tag(K.tag.mne_coord_frame, 'coordinate frame');
one.nsource = tag(K.tag.mne_source_space_npoints, 'number of sources');
one.nchan = tag(K.tag.nchan, 'number of channels');
[one.sol, one.ch_names] = fiff_fwd_named(f, b, K.tag.mne_forward_solution);
if isempty(one.sol)
  base_fail('badStructure', f.file, 'a forward solution block lacks its solution matrix');
end
one.sol_grad = [];
try
  one.sol_grad = fiff_fwd_named(f, b, K.tag.mne_forward_solution_grad);
catch err
  % As MNE does, a gradient that cannot be read counts as absent.
  if ~strncmp(err.identifier, 'zor', 3)
    rethrow(err);
  end
end
[r, c] = size(one.sol);
if r ~= one.nchan || (c ~= one.nsource && c ~= 3 * one.nsource)
  base_fail('badStructure', f.file, 'the forward solution is %d x %d for %d channels and %d sources', ...
            r, c, one.nchan, one.nsource);
end
if ~isempty(one.sol_grad) && (size(one.sol_grad, 1) ~= one.nchan || ...
    (size(one.sol_grad, 2) ~= 3 * one.nsource && size(one.sol_grad, 2) ~= 9 * one.nsource))
  base_fail('badStructure', f.file, 'the forward gradient is %d x %d for %d channels and %d sources', ...
            size(one.sol_grad, 1), size(one.sol_grad, 2), one.nchan, one.nsource);
end
end

function [M, rows] = fiff_fwd_named(f, b, kind)
% A named matrix of KIND: in block b itself when b is a named-matrix block,
% else in the first named-matrix child of b that holds one. It is stored
% as source components x channels, which is channels x components in host
% order. [] when there is none.
K = base_kinds();
M = [];
rows = cell(1, 0);
if f.blk.kind(b) ~= K.block.mne_named_matrix
  kids = tree_blocks(f, K.block.mne_named_matrix, b);
  kids = kids(f.blk.parent(kids) == b);
  b = [];
  for k = kids
    if ~isempty(tree_in(f, k, kind))
      b = k;
      break;
    end
  end
  if isempty(b)
    return;
  end
end
i = tree_preferred(f, b, kind);
if isempty(i)
  return;
end
[M, dims] = tag_matrix(f, i);
if numel(dims) ~= 2
  base_fail('badStructure', f.file, 'the forward matrix at byte %d has %d dimensions', f.fpos(i), numel(dims));
end
nrow = tag_number(f, tree_preferred(f, b, K.tag.mne_nrow), 'row count', dims(1));
ncol = tag_number(f, tree_preferred(f, b, K.tag.mne_ncol), 'column count', dims(2));
if nrow ~= dims(1) || ncol ~= dims(2)
  base_fail('badStructure', f.file, 'the forward matrix at byte %d is %d x %d but says %d x %d', ...
            f.fpos(i), dims(1), dims(2), nrow, ncol);
end
% The stored columns are the channels.
rows = tag_split(tag_string(f, tree_preferred(f, b, K.tag.mne_col_names)));
end

function s = fiff_fwd_move(f, s, frame, t)
% A source space in frame FRAME: points moved and normals turned by the
% MRI-to-head transform or its inverse.
if s.coord_frame == frame
  return;
end
if s.coord_frame == t.from && frame == t.to
  T = t.trans;
elseif s.coord_frame == t.to && frame == t.from
  if ~all(isfinite(t.trans(:))) || rcond(t.trans) < eps
    base_fail('badStructure', f.file, 'the MRI-to-head transform cannot be turned round (it is singular)');
  end
  T = inv(t.trans);
else
  base_fail('badStructure', f.file, 'a source space in frame %d cannot be moved into frame %d', ...
            s.coord_frame, frame);
end
R = T(1:3, 1:3);
s.rr = bsxfun(@plus, s.rr * R.', T(1:3, 4).');
s.nn = s.nn * R.';
s.coord_frame = frame;
end
