function trans = zor_read_trans(filename)
% ZOR_READ_TRANS  The coordinate transformation of a FIFF transform file.
%   trans = zor_read_trans(filename) reads the first coordinate
%   transformation of the file (-trans.fif, also gzipped), as
%   mne.read_trans(filename) does, into a struct:
%     from, to   the frame codes (1 device, 4 head, 5 MRI, ...), doubles
%     trans      4 x 4 double: rotation and translation (m), last row 0 0 0 1
%   Like MNE, it takes the first transformation of any file, so a raw file
%   gives its device-to-head transformation.
%   A file cut short after that transformation gives it with the warning
%   zor:truncated.
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (a file without a transformation: the
%   message says what it holds).
%
%   Example:
%     t = zor_read_trans('sample-trans.fif');
%     mri_pts = t.trans * [head_pts; ones(1, size(head_pts, 2))];
%
%   See also ZOR_READ_INFO.

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  [trans, w] = fiff_engine('load', 'trans', filename);
catch err
  base_engine_error(err, filename);
end
if ~isempty(w)
  base_engine_warn(w, filename);
end
end
