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
%   A file with no blocks at all holds no projectors (an empty result); a
%   file that holds something else is an error.
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (a file without projectors: the message
%   says what it holds).
%
%   Example:
%     p = zor_read_proj('sample_ecg-proj.fif');
%     names = p(1).col_names;
%
%   See also ZOR_READ_INFO, ZOR_READ_COV.
try
  f = fiff_open(filename);
  fiff_complete(f);
  if isempty(fiff_blocks(f, 313)) && ~isempty(f.blk.kind)
    fiff_fail('wrongKind', f.file, 'the file holds %s, not projectors', fiff_holds(f));
  end
  projs = fiff_projs(f, 0);
catch err
  fiff_guard(err, filename);
end
end
