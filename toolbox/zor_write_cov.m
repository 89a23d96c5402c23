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
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false), varargin);
if ~isstruct(cov) || numel(cov) ~= 1 || ~isfield(cov, 'data')
  base_fail('badArgument', filename, 'cov must be a struct as zor_read_cov returns it');
end
D = cov.data;
n = size(D, 1);
if ~isnumeric(D) || ~isreal(D) || ~isequal(size(D), [n n]) || n < 1
  base_fail('badArgument', filename, 'cov.data must be a real square matrix');
end
get = @(name, default) fiff_cov_field(cov, name, default);
names = get('names', {});
if ~isempty(names) && (~iscellstr(names) || numel(names) ~= n)
  base_fail('badArgument', filename, 'cov.names must be a cell of %d channel names (the size of cov.data)', n);
end
nfree = get('nfree', -1);
if ~isnumeric(nfree) || ~isscalar(nfree) || nfree ~= round(nfree)
  base_fail('badArgument', filename, 'cov.nfree must be a whole number');
end
is_diag = logical(get('is_diag', false));
bads = get('bads', {});
if ~isempty(bads) && ~iscellstr(bads)
  base_fail('badArgument', filename, 'cov.bads must be a cell of channel names');
end
projs = get('projs', []);
if ~isempty(projs)
  write_check_projs(projs, filename, 'cov.projs');
end
eigval = get('eig', []);
eigvec = get('eigvec', []);
if ~isempty(eigval) && ~isempty(eigvec) && size(eigvec, 1) ~= numel(eigval)
  base_fail('badArgument', filename, 'cov.eigvec must have one row for each of the %d values of cov.eig', numel(eigval));
end
K = base_kinds();
NOISE = 1;   % the covariance kind of a noise covariance
inner = [write_tag(K.tag.mne_cov_kind, K.type.int, NOISE), ...
         write_tag(K.tag.mne_cov_dim, K.type.int, n)];
if nfree > 0
  inner = [inner, write_tag(K.tag.mne_cov_nfree, K.type.int, nfree)];
end
if ~isempty(names)
  inner = [inner, write_tag(K.tag.mne_row_names, K.type.string, write_names(names))];
end
if is_diag
  inner = [inner, write_tag(K.tag.mne_cov_diag, K.type.double, diag(D)')];
else
  Dt = D.';
  inner = [inner, write_tag(K.tag.mne_cov, K.type.double, Dt(triu(true(n)))')];
end
if ~isempty(eigval) && ~isempty(eigvec)
  inner = [inner, write_tag(K.tag.mne_cov_eigenvectors, bitor(K.type.matrix, K.type.float), eigvec), ...
           write_tag(K.tag.mne_cov_eigenvalues, K.type.double, eigval)];
end
if ~isempty(projs)
  inner = [inner, write_projs(projs, {}, {})];
end
if ~isempty(bads)
  inner = [inner, write_block(K.block.mne_bad_channels, ...
                                 write_tag(K.tag.mne_ch_name_list, K.type.string, write_names(bads)))];
end
method = get('method', '');
if ~isempty(method)
  inner = [inner, write_tag(K.tag.mne_cov_method, K.type.string, method)];
end
loglik = get('loglik', []);
if ~isempty(loglik)
  inner = [inner, write_tag(K.tag.mne_cov_score, K.type.double, loglik)];
end
write_small_file(filename, o, write_block(K.block.mne_cov, inner));
end

function v = fiff_cov_field(cov, name, default)
if isfield(cov, name)
  v = cov.(name);
else
  v = default;
end
end
