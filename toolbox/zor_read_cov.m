function cov = zor_read_cov(filename)
% ZOR_READ_COV  The noise covariance matrix of a FIFF covariance file.
%   cov = zor_read_cov(filename) reads the first noise covariance (kind 1)
%   of the file (-cov.fif, also gzipped), as mne.read_cov(filename) does.
%   Fields (numbers double):
%     data      n x n, full also when the file stores the diagonal only (a
%               full matrix is stored as its lower triangle, row by row)
%     names     1 x n cell of channel names ({} when not stored)
%     nfree     the degrees of freedom (-1 when not stored)
%     bads      cell of the names of bad channels
%     projs     the projectors stored with it, as in zor_read_info
%     is_diag   true when only the diagonal is stored
%     dim       n
%     eig, eigvec   a stored eigen decomposition (eigenvalues as a row,
%               eigenvectors one a row, as MNE keeps them), else []
%     method    the estimator's name, '' when not stored
%     loglik    its log-likelihood, [] when not stored
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (a file without a noise covariance:
%   the message says what it holds).
%
%   Example:
%     c = zor_read_cov('sample-cov.fif');
%     sd = sqrt(diag(c.data));
%
%   See also ZOR_READ_PROJ, ZOR_READ_INFO.

% The engine opens and decodes the file in one call (fiff_engine 'load').
try
  cov = fiff_engine('load', 'cov', filename);
catch err
  base_engine_error(err, filename);
end
end
