function out = zor_apply_ica(ica, data, varargin)
% ZOR_APPLY_ICA  Data cleaned of ICA components, as MNE's ICA.apply.
%   out = zor_apply_ica(ica, data, 'exclude', k, ...) removes the ICA
%   components k (1-based) and those of ica.exclude from the data, as
%   ica.apply(inst.copy(), exclude=k - 1) does in MNE-Python:
%     ica   an ICA solution (zor_read_ica's struct)
%     data  one of
%           - a recording opened by zor_raw_open: out is the nchan x n
%             matrix of every channel's samples 'first'..'last' (1-based,
%             as zor_raw_read counts; default the whole recording), as
%             MNE's raw.get_data(start, stop) after ica.apply(raw,
%             start=first - 1, stop=last) on the loaded recording
%           - one evoked set of zor_read_evoked's result: out is the set
%             with its data cleaned
%           - epochs (zor_read_epochs's struct): out is the struct with its
%             data cleaned
%   Options (name-value): 'exclude' (components, default [] for
%   ica.exclude alone), 'first' and 'last' (raw data only).
%   As in MNE, the channels cleaned are those of the data that the ICA
%   holds and that are not bad in the data (the others come out as they
%   are); they must be the ICA's channels, in its order. The data are
%   pre-whitened (the ICA's active projectors applied first when it has no
%   noise covariance), the PCA mean removed, projected through the
%   components kept and the PCA components beyond the ICA's up to
%   n_pca_components (MNE's rule: a fraction by explained variance, []
%   for max_pca_components or all of them), and scaled back.
%   Errors (identifiers), raised before anything is computed:
%   zor:badArgument (not an ICA solution, data of none of the three kinds,
%   an unknown option, a component outside 1..n_components_, a sample
%   range outside the recording, options the data do not take, data at
%   another CTF compensation grade than the ICA's), zor:unknownChannel
%   (the data's channels do not give the ICA's). Warning
%   zor:baselineCorrected: evoked data or epochs with a baseline
%   correction (as MNE warns: the cleaning can shift their baseline).
%
%   Example:
%     ica = zor_read_ica('sample-ica.fif');
%     raw = zor_raw_open('sample_raw.fif');
%     clean = zor_apply_ica(ica, raw, 'exclude', [1 3], 'first', 1, 'last', 2000);
%
%   See also ZOR_READ_ICA, ZOR_RAW_READ, ZOR_READ_EVOKED, ZOR_READ_EPOCHS.
need = {'ch_names', 'n_components_', 'n_pca_components', 'max_pca_components', 'unmixing_matrix_', ...
        'mixing_matrix_', 'pca_components_', 'pca_mean_', 'pca_explained_variance_', 'pre_whitener_', ...
        'exclude', 'info', 'noise_cov'};
if ~isstruct(ica) || ~isscalar(ica) || ~all(isfield(ica, need))
  base_fail('badArgument', '', 'the first argument must be an ICA solution read by zor_read_ica (%s)', ...
            strjoin(need, ', '));
end
% The shapes the cleaning relies on (zor_read_ica's checks, again for a
% struct changed since).
nch = numel(ica.ch_names);
nc = double(ica.n_components_);
npca = size(ica.pca_components_, 1);
if ~iscellstr(ica.ch_names) || size(ica.pca_components_, 2) ~= nch || numel(ica.pca_mean_) ~= nch || ...
    numel(ica.pca_explained_variance_) ~= npca || ~isequal(size(ica.unmixing_matrix_), [nc nc]) || ...
    ~isequal(size(ica.mixing_matrix_), [nc nc]) || nc < 1 || nc > npca || size(ica.pre_whitener_, 1) ~= nch || ...
    ~any(size(ica.pre_whitener_, 2) == [1 nch])
  base_fail('badArgument', '', 'the ICA''s matrices do not agree in size with its %d channels and %d components', ...
            nch, nc);
end
opts = struct('exclude', [], 'first', [], 'last', []);
if mod(numel(varargin), 2) ~= 0
  base_fail('badArgument', '', 'options come in name-value pairs');
end
for k = 1:2:numel(varargin)
  name = varargin{k};
  if ~ischar(name) || ~isfield(opts, lower(name))
    base_fail('badArgument', '', 'unknown option (exclude, first or last)');
  end
  opts.(lower(name)) = varargin{k + 1};
end
if isstruct(data) && isscalar(data) && isfield(data, 'fiff') && isfield(data, 'n_times')
  kind = 'raw';
elseif isstruct(data) && isscalar(data) && isfield(data, 'events') && isfield(data, 'data') && isfield(data, 'info')
  kind = 'epochs';
elseif isstruct(data) && isscalar(data) && isfield(data, 'nave') && isfield(data, 'data') && isfield(data, 'info')
  kind = 'evoked';
else
  base_fail('badArgument', '', ['the data must be a recording opened by zor_raw_open, one evoked set ' ...
                                'of zor_read_evoked or epochs of zor_read_epochs']);
end
if ~strcmp(kind, 'raw') && (~isempty(opts.first) || ~isempty(opts.last))
  base_fail('badArgument', '', 'first and last apply to a raw recording only');
end
ex = opts.exclude;
if ~isnumeric(ex) || any(~isfinite(double(ex(:)))) || any(double(ex(:)) ~= round(double(ex(:)))) ...
    || any(double(ex(:)) < 1 | double(ex(:)) > nc)
  base_fail('badArgument', '', 'exclude must hold components 1..%d of the ICA', nc);
end
drop = unique([double(ex(:)); double(ica.exclude(:))]);
if any(drop < 1 | drop > nc)
  base_fail('badArgument', '', 'ica.exclude must hold components 1..%d of the ICA', nc);
end
info = data.info;
picks = find(ismember(info.ch_names, ica.ch_names) & ~ismember(info.ch_names, info.bads));
if ~isequal(info.ch_names(picks), reshape(ica.ch_names, 1, []))
  base_fail('unknownChannel', '', ['the data''s good channels of the ICA (%d) are not the %d channels ' ...
            'the ICA was fitted on, in its order'], numel(picks), numel(ica.ch_names));
end
npc = ica_n_pca(ica);
% MNE's _check_compensation_grade over the ICA's channels.
if ~isempty(ica.info)
  g_ica = ica_grade(ica.info, ica.ch_names);
  g_data = ica_grade(info, ica.ch_names);
  if g_ica ~= g_data
    base_fail('badArgument', '', ['the ICA was fitted on data at CTF compensation grade %d, the data are at ' ...
              'grade %d'], g_ica, g_data);
  end
end
if strcmp(kind, 'raw')
  first = opts.first;
  last = opts.last;
  if isempty(first)
    first = 1;
  end
  if isempty(last)
    last = data.n_times;
  end
  if ~isnumeric(first) || ~isnumeric(last) || ~isscalar(first) || ~isscalar(last) || first ~= round(first) ...
      || last ~= round(last) || first < 1 || last < first || last > data.n_times
    base_fail('badArgument', '', 'first and last must be samples 1 <= first <= last <= %d', data.n_times);
  end
end
if ~strcmp(kind, 'raw') && isfield(data, 'baseline') && ~isempty(data.baseline)
  base_warn('baselineCorrected', '', ['the data were baseline-corrected; ICA can shift their mean, so the ' ...
            'baseline period of the cleaned data may not be of zero mean any more']);
end
[M, b] = ica_cleaner(ica, drop, npc);
switch kind
  case 'raw'
    % Cleaned here, in place, a block at a time: a helper would be handed
    % a second reference to the samples and copy them whole.
    out = zor_raw_read(data, first, last);
    step = ica_step(picks);
    for c = 1:step:size(out, 2)
      cols = c:min(c + step - 1, size(out, 2));
      out(picks, cols) = bsxfun(@plus, M * out(picks, cols), b);
    end
  case 'evoked'
    out = data;
    out.data = ica_clean(data.data, picks, M, b);
  case 'epochs'
    out = data;
    sz = size(data.data);
    out.data = reshape(ica_clean(reshape(data.data, sz(1), []), picks, M, b), sz);
end
end

function g = ica_grade(info, names)
% The compensation grade of the MEG channels of info among names (the upper
% 16 bits of their coil type; 0 without MEG channels).
K = base_kinds();
chs = info.chs(ismember(info.ch_names, names));
meg = chs([chs.kind] == K.ch.meg);
grades = unique(floor([meg.coil_type] / 65536));
if isempty(grades)
  g = 0;
elseif isscalar(grades)
  g = grades;
else
  base_fail('badArgument', '', 'the compensation grade is not the same on all MEG channels');
end
end

function n = ica_n_pca(ica)
% The PCA components the data are projected back through: MNE's
% _check_n_pca_components and its bounds.
nc = double(ica.n_components_);
npca = size(ica.pca_components_, 1);
for f = {'n_pca_components', 'max_pca_components'}
  v = ica.(f{1});
  if ~(isnumeric(v) && (isempty(v) || (isscalar(v) && isreal(v) && isfinite(double(v)))))
    base_fail('badArgument', '', 'ica.%s must be a number or []', f{1});
  end
end
n = ica.n_pca_components;
if isfloat(n) && ~isempty(n)
  c = cumsum(ica.pca_explained_variance_);
  c = c / c(end);
  n = min(sum(c <= n) + 1, numel(c));
elseif isempty(n)
  n = ica.max_pca_components;
  if isempty(n)
    n = npca;
  end
elseif n < nc
  n = nc;
end
n = double(n);
if n < nc || n > npca
  base_fail('badArgument', '', 'n_pca_components (%d) must be >= n_components_ (%d) and <= the %d PCA components', ...
            n, nc, npca);
end
end

function [M, b] = ica_cleaner(ica, drop, npc)
% MNE's _pick_sources as one affine map of the picked channels, x to
% M * x + b: the pre-whitening (after the ICA's active projectors when it
% has no noise covariance), the PCA mean removed, the projection P that
% keeps the components not dropped and the PCA components from
% n_components_ + 1 to npc, the mean put back and the whitening undone.
nc = double(ica.n_components_);
pcs = ica.pca_components_(1:npc, :);
keep = [setdiff(1:nc, drop), nc + 1:npc];
unmix = eye(npc);
unmix(1:nc, 1:nc) = ica.unmixing_matrix_;
unmix = unmix * pcs;
mix = eye(npc);
mix(1:nc, 1:nc) = ica.mixing_matrix_;
mix = pcs.' * mix;
P = mix(:, keep) * unmix(keep, :);
mu = reshape(ica.pca_mean_, [], 1);
n = size(P, 1);
if isempty(ica.noise_cov)
  w = ica.pre_whitener_(:);
  proj = eye(n);
  if ~isempty(ica.info) && ~isempty(ica.info.projs)
    act = ica.info.projs([ica.info.projs.active] ~= 0);
    if ~isempty(act)
      if numel(ica.info.ch_names) ~= n
        base_fail('badArgument', '', 'the ICA''s info has %d channels, not its %d', numel(ica.info.ch_names), n);
      end
      proj = ica_projector(act, ica.info.ch_names);
    end
  end
  M = bsxfun(@times, bsxfun(@rdivide, P, w.'), w) * proj;
  b = w .* (mu - P * mu);
else
  % MNE undoes the whitening with pinv(W, rcond=1e-14).
  W = ica.pre_whitener_;
  [U, S, V] = svd(W, 'econ');
  s = diag(S);
  k = s > 1e-14 * max(s);
  Winv = V(:, k) * diag(1 ./ s(k)) * U(:, k).';
  M = Winv * P * W;
  b = Winv * (mu - P * mu);
end
end

function x = ica_clean(x, picks, M, b)
% Rows picks of x (channels x samples) mapped to M * x + b, a block of
% samples at a time (about 2 MB of them, see ica_step), in place.
step = ica_step(picks);
for c = 1:step:size(x, 2)
  cols = c:min(c + step - 1, size(x, 2));
  x(picks, cols) = bsxfun(@plus, M * x(picks, cols), b);
end
end

function step = ica_step(picks)
% Samples in a block: about 2 MB of the picked channels, so that a block
% and its product stay in the processor's cache (blocks of 8 MB and more
% took three times as long on a 38 MB recording).
step = max(1, floor(2^18 / numel(picks)));
end
