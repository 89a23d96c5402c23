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
if ~isempty(eigval) && ~isempty(eigvec) && (~isnumeric(eigval) || ~isreal(eigval) || ~isnumeric(eigvec) ...
                                            || ~isreal(eigvec) || ndims(eigvec) ~= 2)
  base_fail('badArgument', filename, 'cov.eig and cov.eigvec must be real numeric arrays (a row and a matrix)');
end
if ~isempty(eigval) && ~isempty(eigvec) && size(eigvec, 1) ~= numel(eigval)
  base_fail('badArgument', filename, 'cov.eigvec must have one row for each of the %d values of cov.eig', numel(eigval));
end
K = base_kinds();
NOISE = 1;   % the covariance kind of a noise covariance
int = K.type.int;
dbl = K.type.double;
% The file's tags as the engine's list (fiff_engine 'tags'), built in one
% call: kinds, types and counts, and their values in one column.
kinds = [K.tag.block_start K.tag.mne_cov_kind K.tag.mne_cov_dim];
types = [int int int];
counts = [1 1 1];
values = {K.block.mne_cov; NOISE; n};
if nfree > 0
  kinds(end + 1) = K.tag.mne_cov_nfree;
  types(end + 1) = int;
  counts(end + 1) = 1;
  values{end + 1, 1} = double(nfree);
end
if ~isempty(names)
  s = double(write_names(names));
  kinds(end + 1) = K.tag.mne_row_names;
  types(end + 1) = K.type.string;
  counts(end + 1) = numel(s);
  values{end + 1, 1} = s(:);
end
D = double(D);
if is_diag
  v = diag(D);
  kinds(end + 1) = K.tag.mne_cov_diag;
else
  Dt = D.';
  v = Dt(triu(true(n)));
  kinds(end + 1) = K.tag.mne_cov;
end
types(end + 1) = dbl;
counts(end + 1) = numel(v);
values{end + 1, 1} = v;
if ~isempty(eigval) && ~isempty(eigvec)
  E = double(eigvec);
  e = double(eigval);
  kinds = [kinds K.tag.mne_cov_eigenvectors K.tag.mne_cov_eigenvalues];
  types = [types bitor(K.type.matrix, K.type.float) dbl];
  dims = size(E);
  values = [values; {[E(:); dims(end:-1:1)'; numel(dims)]; e(:)}];   % the values, then the matrix trailer
  counts = [counts numel(values{end - 1}) numel(e)];
end
if ~isempty(projs)
  [pk, pt, pc, pv] = write_proj_tags(projs, {}, {});
  kinds = [kinds pk];
  types = [types pt];
  counts = [counts pc];
  values{end + 1, 1} = pv;
end
if ~isempty(bads)
  s = double(write_names(bads));
  kinds = [kinds K.tag.block_start K.tag.mne_ch_name_list K.tag.block_end];
  types = [types int K.type.string int];
  counts = [counts 1 numel(s) 1];
  values{end + 1, 1} = [K.block.mne_bad_channels; s(:); K.block.mne_bad_channels];
end
method = get('method', '');
if ~isempty(method) && (~ischar(method) || size(method, 1) ~= 1)
  base_fail('badArgument', filename, 'cov.method must be a char row');
end
if ~isempty(method)
  s = double(method);
  kinds(end + 1) = K.tag.mne_cov_method;
  types(end + 1) = K.type.string;
  counts(end + 1) = numel(s);
  values{end + 1, 1} = s(:);
end
loglik = get('loglik', []);
if ~isempty(loglik) && (~isnumeric(loglik) || ~isreal(loglik))
  base_fail('badArgument', filename, 'cov.loglik must be a real number');
end
loglik = double(loglik);
if ~isempty(loglik)
  kinds(end + 1) = K.tag.mne_cov_score;
  types(end + 1) = dbl;
  counts(end + 1) = numel(loglik);
  values{end + 1, 1} = loglik(:);
end
kinds(end + 1) = K.tag.block_end;
types(end + 1) = int;
counts(end + 1) = 1;
values{end + 1, 1} = K.block.mne_cov;
write_small_file(filename, o, fiff_engine('tags', kinds, types, counts, vertcat(values{:})));
end

function v = fiff_cov_field(cov, name, default)
if isfield(cov, name)
  v = cov.(name);
else
  v = default;
end
end
