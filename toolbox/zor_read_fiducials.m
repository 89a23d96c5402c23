function [pts, coord_frame] = zor_read_fiducials(filename)
% ZOR_READ_FIDUCIALS  The fiducial points of a FIFF file.
%   [pts, coord_frame] = zor_read_fiducials(filename) reads the points of
%   the file's first Isotrak block (a -fiducials.fif file, also gzipped),
%   as mne.io.read_fiducials(filename) does:
%     pts          1 x n struct array of kind, ident, r (3 x 1, m) and
%                  coord_frame, as ZOR_READ_DIG gives points
%     coord_frame  their frame: the block's (4 head unless it names another)
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (a file without an Isotrak block),
%   zor:badArgument.
%
%   Example:
%     [pts, frame] = zor_read_fiducials('sample-fiducials.fif');
%     nasion = pts([pts.kind] == 1 & [pts.ident] == 2).r;
%
%   See also ZOR_WRITE_FIDUCIALS, ZOR_READ_DIG.

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  v = fiff_engine('load', 'fiducials', filename);
catch err
  base_engine_error(err, filename);
end
pts = v.pts;
coord_frame = v.coord_frame;
end
