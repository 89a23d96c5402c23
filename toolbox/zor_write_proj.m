function zor_write_proj(filename, projs, varargin)
% ZOR_WRITE_PROJ  Write projectors (SSP vectors) as a FIFF file.
%   zor_write_proj(filename, projs, ...) writes PROJS (the struct array
%   zor_read_proj returns: desc, kind, active, col_names, data,
%   explained_var) as mne.write_proj writes a -proj.fif file. Options:
%   'overwrite' (false). A .gz name is written gzipped; the file appears
%   under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     p = zor_read_proj('sample_ecg-proj.fif');
%     zor_write_proj('first-proj.fif', p(1));
%
%   See also ZOR_READ_PROJ.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_proj(filename, projs, ...)');
end
% The engine checks the projectors and the options, builds the file and
% puts it in place in one call (write_small).
write_small('proj', filename, {projs}, varargin);
end
