function zor_write_fiducials(filename, pts, coord_frame, varargin)
% ZOR_WRITE_FIDUCIALS  Write digitized points as a FIFF fiducials file.
%   zor_write_fiducials(filename, pts, coord_frame, ...) writes PTS (a
%   struct array with kind, ident and r, 3 values in m, as
%   zor_read_fiducials or zor_read_dig return them) in the frame
%   COORD_FRAME as mne.io.write_fiducials(filename, pts, coord_frame)
%   writes them: an Isotrak block of the frame and one point tag each.
%   COORD_FRAME is a frame code (4 head, 5 MRI, 0 unknown, ...) or one of
%   MNE's names 'meg', 'mri', 'mri_voxel', 'head', 'mni_tal', 'ras',
%   'fs_tal', 'ctf_head', 'ctf_meg', 'unknown'; points with a coord_frame
%   field must all be in that frame, as MNE requires.
%   Options: 'overwrite' (false). A .gz name is written gzipped; the file
%   appears under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     [pts, frame] = zor_read_fiducials('sample-fiducials.fif');
%     pts(2).r = pts(2).r + [0; 0.001; 0];
%     zor_write_fiducials('moved-fiducials.fif', pts, frame);
%
%   See also ZOR_READ_FIDUCIALS, ZOR_READ_DIG.
if nargin < 3
  base_fail('badArgument', '', 'call as zor_write_fiducials(filename, pts, coord_frame, ...)');
end
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false), varargin);
frame = fiff_frame_code(coord_frame, filename);
if ~isstruct(pts) || ~all(isfield(pts, {'kind', 'ident', 'r'}))
  base_fail('badArgument', filename, 'pts must be a struct array with kind, ident and r');
end
for k = 1:numel(pts)
  p = pts(k);
  write_check_int(p, {'kind', 'ident'}, filename, sprintf('pts(%d)', k));
  if ~isnumeric(p.r) || ~isreal(p.r) || numel(p.r) ~= 3
    base_fail('badArgument', filename, 'pts(%d).r must hold 3 numbers', k);
  end
  if isfield(p, 'coord_frame') && ~isempty(p.coord_frame) && ~isequal(double(p.coord_frame), frame)
    base_fail('badArgument', filename, 'pts(%d).coord_frame is not the frame %d the points are written in', k, frame);
  end
end
K = base_kinds();
inner = write_tag(K.tag.mne_coord_frame, K.type.int, frame);
if ~isempty(pts)
  inner = [inner, write_tag(K.tag.dig_point, K.type.dig_point_struct, pts)];
end
write_small_file(filename, o, write_block(K.block.isotrak, inner));
end

function code = fiff_frame_code(f, file)
% A frame given as a code or by one of MNE's names.
names = {'meg', 'mri', 'mri_voxel', 'head', 'mni_tal', 'ras', 'fs_tal', 'ctf_head', 'ctf_meg', 'unknown'};
codes = [1 5 2001 4 2003 2002 2006 1004 1001 0];
if ischar(f) && size(f, 1) == 1 && any(strcmp(f, names))
  code = codes(strcmp(f, names));
elseif isnumeric(f) && isscalar(f) && isreal(f) && f == round(f) && abs(f) <= 2147483647
  code = double(f);
else
  base_fail('badArgument', file, 'coord_frame must be a frame code or one of %s', strjoin(names, ', '));
end
end
