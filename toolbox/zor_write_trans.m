function zor_write_trans(filename, trans, varargin)
% ZOR_WRITE_TRANS  Write a coordinate transformation as a FIFF file.
%   zor_write_trans(filename, trans, ...) writes TRANS (a struct with from,
%   to and a 4 x 4 trans, as zor_read_trans returns it) as mne.write_trans
%   writes a -trans.fif file: one transformation tag holding the rotation,
%   the translation and their inverse, as single-precision numbers.
%   Options: 'overwrite' (false). A .gz name is written gzipped; the file
%   appears under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument, zor:fileExists, zor:writeFailed.
%
%   Example:
%     t = zor_read_trans('sample-trans.fif');
%     zor_write_trans('copy-trans.fif', t);
%
%   See also ZOR_READ_TRANS.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_trans(filename, trans, ...)');
end
% The engine checks the transformation and the options, builds the file
% and puts it in place in one call (write_small). The inverse it stores is
% the host's, computed as numpy computes it (an LU solve), so that it
% equals MNE's to the bit; it is computed here only for a matrix that
% rcond finds invertible (the engine refuses the others, and those that
% are not finite 4 x 4 matrices), so that no warning is printed.
Ti = [];
rc = 0;
try
  T = double(trans.trans);
  rc = rcond(T);
  if rc >= eps
    Ti = T \ eye(4);
  end
catch %#ok<CTCH>
  % not a transformation: the engine says what is wrong
end
write_small('trans', filename, {trans, Ti, rc}, varargin);
end
