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
% The engine checks the points, their frame and the options, builds the
% file and puts it in place in one call (write_small).
write_small('fiducials', filename, {pts, coord_frame}, varargin);
end
