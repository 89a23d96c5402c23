function dig = zor_read_dig(filename)
% ZOR_READ_DIG  The digitized points of a FIFF file.
%   dig = zor_read_dig(filename) reads the points of the file's Isotrak
%   block (a -dig.fif file, a recording, also gzipped), as
%   mne.channels.read_dig_fif(filename).dig does: a 1 x n struct array, the
%   struct info.dig of zor_read_info, one item a point:
%     kind         1 cardinal, 2 HPI coil, 3 EEG electrode, 4 extra point
%     ident        its number (for cardinal points 1 LPA, 2 nasion, 3 RPA)
%     r            3 x 1 position (m)
%     coord_frame  the block's frame (4 head unless it names another)
%   A file with several Isotrak blocks gives no points (0 x 0) and the
%   warning zor:multipleIsotrak, as MNE reads it.
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (a file without an Isotrak block),
%   zor:badArgument.
%
%   Example:
%     dig = zor_read_dig('sample-dig.fif');
%     eeg = [dig([dig.kind] == 3).r];
%
%   See also ZOR_READ_FIDUCIALS, ZOR_READ_INFO.

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  [dig, w] = fiff_engine('load', 'dig', filename);
catch err
  base_engine_error(err, filename);
end
if ~isempty(w)
  base_engine_warn(w, filename);
end
end
