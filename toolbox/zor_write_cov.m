function zor_write_cov(filename, cov, varargin)
% ZOR_WRITE_COV  Write a noise covariance as a FIFF file.
%   zor_write_cov(filename, cov, ...) writes COV (the struct zor_read_cov
%   returns: data, names, nfree, bads, projs, is_diag, dim, eig, eigvec,
%   method, loglik) as mne.write_cov writes a -cov.fif file: a diagonal
%   covariance as its diagonal, a full one as its lower triangle row by
%   row, in doubles; a stored eigen decomposition, the projectors, the bad
%   channels, the method and its log-likelihood when given. Options:
%   'overwrite' (false). A .gz name is written gzipped; the file appears
%   under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     c = zor_read_cov('sample-cov.fif');
%     zor_write_cov('copy-cov.fif', c);
%
%   See also ZOR_READ_COV.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_cov(filename, cov, ...)');
end
% The engine checks the covariance and the options, builds the file and
% puts it in place in one call (write_small).
write_small('cov', filename, {cov}, varargin);
end
