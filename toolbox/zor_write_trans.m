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
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false), varargin);
if ~isstruct(trans) || numel(trans) ~= 1 || ~all(isfield(trans, {'from', 'to', 'trans'}))
  base_fail('badArgument', filename, 'trans must be a struct with from, to and trans');
end
if ~isnumeric(trans.trans) || ~isequal(size(trans.trans), [4 4]) || any(~isfinite(trans.trans(:)))
  base_fail('badArgument', filename, 'trans.trans must be a finite 4 x 4 matrix');
end
for f = {'from', 'to'}
  v = trans.(f{1});
  if ~isnumeric(v) || ~isscalar(v) || v ~= round(v)
    base_fail('badArgument', filename, 'trans.%s must be a frame code (a whole number)', f{1});
  end
end
if rcond(trans.trans) < eps
  base_fail('badArgument', filename, 'trans.trans cannot be inverted');
end
K = base_kinds();
T = double(trans.trans);
Ti = T \ eye(4);   % the inverse as numpy computes it (an LU solve)
R = T(1:3, 1:3).';
Ri = Ti(1:3, 1:3).';
write_small_file(filename, o, fiff_engine('tags', K.tag.coord_trans, K.type.coord_trans_struct, 26, ...
                                          [double(trans.from); double(trans.to); R(:); T(1:3, 4); Ri(:); Ti(1:3, 4)]));
end
