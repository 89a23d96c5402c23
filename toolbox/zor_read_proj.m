function projs = zor_read_proj(filename)
% ZOR_READ_PROJ  The projectors (SSP vectors) of a FIFF projector file.
%   projs = zor_read_proj(filename) reads the projectors of the file's first
%   projector block (-proj.fif, also gzipped), as mne.read_proj(filename)
%   does, into a struct array like the projs of zor_read_info:
%     desc            the description (char row)
%     kind            the projector kind (1 field, 2 dipole, ...)
%     active          logical
%     col_names       1 x ncol cell of channel names
%     data            nvec x ncol double
%     explained_var   the explained variance, [] when not stored
%   Any FIFF file without projectors (a raw recording without them, an
%   event file, ...) gives an empty result, as in MNE; the projectors of
%   any file that has them (a raw or evoked file) are read the same way.
%   A file cut short after its projectors gives them with the warning
%   zor:truncated.
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure.
%
%   Example:
%     p = zor_read_proj('sample_ecg-proj.fif');
%     names = p(1).col_names;
%
%   See also ZOR_READ_INFO, ZOR_READ_COV.

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  [projs, w] = fiff_engine('load', 'proj', filename);
catch err
  base_engine_error(err, filename);
end
if ~isempty(w)
  base_engine_warn(w, filename);
end
end
