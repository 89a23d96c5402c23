function zor_write_ica(filename, ica, varargin)
% ZOR_WRITE_ICA  Write an ICA solution as MNE's -ica.fif file.
%   zor_write_ica(filename, ica, ...) writes ICA (the struct zor_read_ica
%   returns) as MNE's ICA.save writes it, so that
%   mne.preprocessing.read_ica gives back every attribute with the type
%   MNE stored: the measurement info (when ica.info is not []), then the
%   ICA block: the interface parameters (noise_cov, n_components,
%   n_pca_components, max_pca_components, current_fit, allow_ref_meg) and
%   the fitting results (n_samples_, labels_, method, n_iter_, fit_params)
%   as MNE's "key:<json>;..." texts, the channel names, the pre-whitener,
%   the PCA components, mean and explained variance, the unmixing matrix
%   (doubles), the excluded components and the rejection limits (when
%   ica.reject_ is not []). Types are kept as zor_read_ica gives them:
%   int64 (any integer class) is written as an integer, a double as a
%   float (so 8 and int64(8) differ, as in MNE: a double n_components is a
%   fraction of the variance), logical as a JSON boolean (a top-level flag
%   as the integer MNE writes), and, as MNE's serializer does, a list in
%   fit_params that starts with an integer as integers (2.5 as 2).
%   Indices (exclude, labels_) are 1-based.
%   The mixing matrix is not stored (MNE computes it on reading).
%   Options: 'overwrite' (false); 'sync' (true): the file is synced to the
%   disk before it takes its name, and the folder after, so that a power
%   loss leaves the old file or the new one, whole; false skips the syncs.
%   A .gz name is written gzipped; the file appears under its name only
%   when complete.
%   Errors: zor:badArgument (naming the field: a field missing, shapes
%   that disagree, an index outside the components, a value MNE's JSON
%   cannot hold, text holding the ';' MNE's reader splits at),
%   zor:fileExists, zor:writeFailed.
%
%   Example:
%     ica = zor_read_ica('sample-ica.fif');
%     ica.exclude = int64([1 4]);
%     zor_write_ica('cleaned-ica.fif', ica, 'overwrite', true);
%
%   See also ZOR_READ_ICA, ZOR_APPLY_ICA.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_ica(filename, ica, ...)');
end
write_open(filename, true, 'name');
o = write_opts(filename, struct('overwrite', false), varargin);
need = {'ch_names', 'n_components_', 'n_pca_components', 'pca_components_', 'pca_mean_', ...
        'pca_explained_variance_', 'unmixing_matrix_', 'pre_whitener_', 'exclude', 'info', 'method', ...
        'fit_params', 'n_samples_', 'labels_', 'current_fit', 'noise_cov', 'n_components', 'n_iter_', ...
        'allow_ref_meg', 'max_pca_components', 'reject_'};
if ~isstruct(ica) || numel(ica) ~= 1 || ~all(isfield(ica, need))
  base_fail('badArgument', filename, 'ica must be a struct as zor_read_ica returns it (%s)', strjoin(need, ', '));
end
names = ica.ch_names;
if ~iscellstr(names) || isempty(names) || any(~cellfun(@isempty, strfind(names, ':')))
  base_fail('badArgument', filename, 'ica.ch_names must be a cell of channel names without '':''');
end
n = numel(names);
real_matrix = @(x) isnumeric(x) && isreal(x) && ndims(x) == 2;
U = ica.unmixing_matrix_;
nc = size(U, 1);
Pc = ica.pca_components_;
if ~real_matrix(Pc) || size(Pc, 2) ~= n || size(Pc, 1) < 1
  base_fail('badArgument', filename, 'ica.pca_components_ must be a real matrix of %d columns (the channels)', n);
end
np = size(Pc, 1);
if ~real_matrix(U) || size(U, 2) ~= nc || nc < 1 || nc > np
  base_fail('badArgument', filename, 'ica.unmixing_matrix_ must be a real square matrix of at most %d rows', np);
end
if ~real_matrix(ica.pca_mean_) || numel(ica.pca_mean_) ~= n
  base_fail('badArgument', filename, 'ica.pca_mean_ must hold %d real values (one a channel)', n);
end
if ~real_matrix(ica.pca_explained_variance_) || numel(ica.pca_explained_variance_) ~= np
  base_fail('badArgument', filename, 'ica.pca_explained_variance_ must hold %d real values (one a PCA component)', np);
end
W = ica.pre_whitener_;
if ~real_matrix(W) || size(W, 1) ~= n || (size(W, 2) ~= 1 && size(W, 2) ~= n)
  base_fail('badArgument', filename, 'ica.pre_whitener_ must be a real %d x 1 or %d x %d matrix', n, n, n);
end
ex = ica.exclude;
if ~isnumeric(ex) || any(double(ex(:)) ~= round(double(ex(:)))) || any(double(ex(:)) < 1 | double(ex(:)) > nc)
  base_fail('badArgument', filename, 'ica.exclude must hold components 1..%d', nc);
end
labels = ica.labels_;
if ~(isnumeric(labels) && isempty(labels)) && ~(iscell(labels) && ndims(labels) == 2 && size(labels, 2) == 2)
  base_fail('badArgument', filename, 'ica.labels_ must be an m x 2 cell of label and components');
end
if iscell(labels)
  for k = 1:size(labels, 1)
    x = labels{k, 2};
    if ~ischar(labels{k, 1}) || ~isnumeric(x) || any(double(x(:)) ~= round(double(x(:)))) || any(double(x(:)) < 1)
      base_fail('badArgument', filename, 'ica.labels_{%d, :} must be a label and 1-based component numbers', k);
    end
  end
end
info = ica.info;
if ~isempty(info)
  info = write_check_info(info, filename);
end
init = {'noise_cov', ica.noise_cov; 'n_components', ica.n_components; 'n_pca_components', ica.n_pca_components; ...
        'max_pca_components', ica.max_pca_components; 'current_fit', ica.current_fit; ...
        'allow_ref_meg', top_flag(ica.allow_ref_meg)};
n_samples = ica.n_samples_;
if isfloat(n_samples) && isscalar(n_samples)
  n_samples = int64(n_samples);   % MNE writes int(n_samples_)
end
labels = ica_labels(labels, -1);
for k = 1:size(labels, 1)
  labels{k, 2} = num2cell(labels{k, 2}(:));   % always a list, of one too
end
fit_params = ica.fit_params;
if iscell(fit_params) && size(fit_params, 2) == 2
  for k = 1:size(fit_params, 1)
    fit_params{k, 2} = int_list(fit_params{k, 2}, filename, fit_params{k, 1});
  end
end
misc = {'n_samples_', n_samples; 'labels_', labels; 'method', ica.method; ...
        'n_iter_', ica.n_iter_; 'fit_params', fit_params};
init_text = params_text(init, filename, 'ica interface parameters');
misc_text = params_text(misc, filename, 'ica fitting parameters');
reject_text = '';
if ~(isnumeric(ica.reject_) && isempty(ica.reject_))
  reject_text = ['{"reject": ' ica_json(ica.reject_, filename, 'ica.reject_') '}'];
end

K = base_kinds();
dbl = bitor(K.type.matrix, K.type.double);
body = [write_tag(K.tag.block_start, K.type.int, K.block.mne_ica), ...
        write_tag(K.tag.mne_ica_interface_params, K.type.string, init_text), ...
        write_tag(K.tag.mne_row_names, K.type.string, write_names(names)), ...
        write_tag(K.tag.mne_ica_misc_params, K.type.string, misc_text), ...
        write_tag(K.tag.mne_ica_whitener, dbl, double(W)), ...
        write_tag(K.tag.mne_ica_pca_components, dbl, double(Pc)), ...
        vector_tag(K.tag.mne_ica_pca_mean, dbl, ica.pca_mean_), ...
        vector_tag(K.tag.mne_ica_pca_explained_var, dbl, ica.pca_explained_variance_), ...
        write_tag(K.tag.mne_ica_matrix, dbl, double(U)), ...
        write_tag(K.tag.mne_ica_bads, K.type.int, double(ex(:)) - 1)];
if ~isempty(reject_text)
  body = [body, write_tag(K.tag.mne_epochs_reject_flat, K.type.string, reject_text)];
end
body = [body, write_tag(K.tag.block_end, K.type.int, K.block.mne_ica)];
pieces = {body};
if ~isempty(info)
  head = write_tag(K.tag.block_id, K.type.id_struct, write_new_id());
  if isfield(info, 'meas_id') && ~isempty(info.meas_id)
    head = [head, write_tag(K.tag.parent_block_id, K.type.id_struct, info.meas_id)];
  end
  pieces = [{[write_tag(K.tag.block_start, K.type.int, K.block.meas), head, write_meas_info(info, [], true, filename), ...
              write_tag(K.tag.block_end, K.type.int, K.block.meas)]}, pieces];
end
write_small_file(filename, o, pieces);
end

function v = int_list(v, file, key)
% MNE's serializer writes a list in a dict whose first element is an
% integer as int() of every element (2.5 as 2).
if iscell(v) && size(v, 2) == 1 && ~isempty(v) && isinteger(v{1})
  for k = 1:numel(v)
    x = v{k};
    if ~(isnumeric(x) || islogical(x)) || ~isscalar(x) || ~isfinite(double(x))
      base_fail('badArgument', file, ['ica.fit_params %s: a list that starts with an integer must hold ' ...
                'finite numbers (MNE writes them as integers)'], key);
    end
    v{k} = int64(fix(double(x)));
  end
end
end

function v = top_flag(v)
% MNE's serializer writes a top-level bool as an int.
if islogical(v) && isscalar(v)
  v = int64(v);
end
end

function s = params_text(p, file, what)
% MNE's "key:<json>;key:<json>" text; its reader splits at every ';'.
parts = cell(1, size(p, 1));
for k = 1:size(p, 1)
  parts{k} = [p{k, 1} ':' ica_json(p{k, 2}, file, sprintf('ica.%s', p{k, 1}))];
end
s = strjoin(parts, ';');
if numel(strfind(s, ';')) ~= size(p, 1) - 1
  base_fail('badArgument', file, 'the %s hold text with '';'', which MNE''s reader splits at', what);
end
end

function b = vector_tag(kind, type, v)
% A 1-D double array (numpy shape (n,)): the values, then the trailer of
% one dimension.
v = double(v(:));
b = [write_be_bytes([kind; type; 8 * numel(v) + 8; 0], 'int32').', write_be_bytes(v, 'double').', ...
     write_be_bytes([numel(v); 1], 'int32').'];
end
