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
K = base_kinds();
try
  f = file_open(filename);
  check_complete(f);
  blk = [];
  for b = tree_blocks(f, K.block.mne_cov)
    tags = tree_in(f, b);
    kind = tag_number(f, tree_pick(f, tags, K.tag.mne_cov_kind, 'first'), 'covariance kind', []);
    if ~isempty(kind) && kind == 1     % a noise covariance
      blk = b;
      break;
    end
  end
  if isempty(blk)
    base_fail('wrongKind', f.file, 'the file holds %s, not a noise covariance', check_holds(f));
  end
  cov = fiff_cov(f, blk);
catch err
  base_guard(err, filename);
end
end

function cov = fiff_cov(f, b)
% One covariance block; of a kind given twice the first tag counts.
K = base_kinds();
tags = tree_in(f, b);
one = @(kind) tree_pick(f, tags, kind, 'first');
if isempty(one(K.tag.mne_cov_dim))
  base_fail('badStructure', f.file, 'the covariance has no dimension');
end
dim = tag_number(f, one(K.tag.mne_cov_dim), 'covariance dimension');
nfree = tag_number(f, one(K.tag.mne_cov_nfree), 'degrees of freedom', -1);
names = cell(1, 0);
if ~isempty(one(K.tag.mne_row_names))
  names = tag_split(tag_string(f, one(K.tag.mne_row_names)));
  if numel(names) ~= dim
    base_fail('badStructure', f.file, 'the covariance has %d names for dimension %d', numel(names), dim);
  end
end
if ~isempty(one(K.tag.mne_cov))
  v = fiff_cov_values(f, one(K.tag.mne_cov));
  if numel(v) ~= dim * (dim + 1) / 2
    base_fail('badStructure', f.file, 'the covariance holds %d values, not the lower triangle of %d x %d', ...
              numel(v), dim, dim);
  end
  % Row by row, the lower triangle is column by column the upper one.
  data = zeros(dim);
  data(triu(true(dim))) = v;
  data = data + triu(data, 1)';
  is_diag = false;
elseif ~isempty(one(K.tag.mne_cov_diag))
  v = fiff_cov_values(f, one(K.tag.mne_cov_diag));
  if numel(v) ~= dim
    base_fail('badStructure', f.file, 'the diagonal covariance holds %d values for dimension %d', numel(v), dim);
  end
  data = zeros(dim);
  data(1:dim + 1:end) = v;
  is_diag = true;
else
  base_fail('badStructure', f.file, 'the covariance block holds no matrix');
end
eig = [];
eigvec = [];
if ~isempty(one(K.tag.mne_cov_eigenvalues)) && ~isempty(one(K.tag.mne_cov_eigenvectors))
  eig = tag_value(f, one(K.tag.mne_cov_eigenvalues), []);
  eigvec = tag_matrix(f, one(K.tag.mne_cov_eigenvectors))';
end
method = tag_string(f, one(K.tag.mne_cov_method));
loglik = tag_number(f, one(K.tag.mne_cov_score), 'log-likelihood', []);
bads = info_bads(f, b);
cov = struct('data', data, 'names', {names}, 'nfree', nfree, 'bads', {bads}, ...
             'projs', info_projs(f, b), 'is_diag', is_diag, 'dim', dim, 'eig', eig, ...
             'eigvec', eigvec, 'method', method, 'loglik', loglik);
end

function v = fiff_cov_values(f, i)
% The values of a covariance tag: a plain vector, not a matrix.
if ~isempty(tag_matrix_type(f.type(i)))
  base_fail('badStructure', f.file, 'the covariance at byte %d is stored as a matrix (type %d), which is not read', ...
            f.fpos(i), f.type(i));
end
v = tag_value(f, i, []);
end
