function stc = zor_apply_inverse(data, inv, lambda2, method, varargin)
% ZOR_APPLY_INVERSE  Source estimates (MNE, dSPM, sLORETA) of evoked, raw or
%   epoched data through an inverse operator.
%   stc = zor_apply_inverse(data, inv, lambda2, method, ...) applies the
%   inverse operator inv (from zor_read_inverse) with the regularisation
%   lambda2 (>= 0, finite; 1 / SNR^2, commonly 1 / 9) and method 'MNE',
%   'dSPM' or 'sLORETA' to data, which is one of:
%     - one evoked set (one element of what zor_read_evoked returns): as
%       mne.minimum_norm.apply_inverse; the noise covariance is scaled to
%       the set's nave;
%     - a recording opened by zor_raw_open: as apply_inverse_raw on the
%       samples 'first' to 'last' (1-based, as zor_raw_read counts them;
%       default the whole recording), nave 1;
%     - epochs from zor_read_epochs: as apply_inverse_epochs, nave 1; stc is
%       then a 1 x n struct array, one estimate an epoch.
%   Options (name-value pairs):
%     'pick_ori'  [] (default): a free or loose orientation's three
%                 components combined into their length, as MNE combines
%                 them; 'normal': the component along the surface normal
%                 (a free or loose operator on surface source spaces; a
%                 free one is first turned to the normals averaged over
%                 each source's patch, as MNE does); 'vector': the three
%                 components in the operator's frame (for a fixed operator
%                 the source's normal times its amplitude)
%     'first', 'last'  the sample range of a recording
%   A source estimate is a struct:
%     data      nsource x ntimes; nsource x 3 x ntimes for 'vector'
%     vertices  1 x k cell of the 1-based vertex numbers of the sources,
%               one cell a source space ({lh, rh} for two hemispheres)
%     tmin      the time of the first sample (s): an evoked set's first
%               time, (first - 1) / sfreq for a recording (not counting
%               first_samp, as MNE), the epochs' tmin
%     tstep     1 / sfreq (s)
%     subject   the subject of the source spaces ('' when not stored)
%   The operator is prepared as MNE prepares it: the noise covariance, its
%   eigenvalues and the source covariance scaled by inv.nave / nave; the
%   projector made of all the operator's projectors, active or not, on the
%   noise covariance's channels; the whitener from the stored eigenvalues
%   and eigenvectors (zero rows for eigenvalues that are not positive);
%   only the first rank singular values inverted; for dSPM and sLORETA
%   the noise normalisation of each source, the three components of a
%   free or loose one combined first. The data channels are taken by name
%   in the operator's order. The matrix products run in the host's BLAS.
%   Errors (zor:badArgument, before anything is computed): data of another
%   kind (or an evoked set of nave 0), an operator channel missing from the data (or eigenfields and
%   noise covariance of other channels), an unknown method or pick_ori,
%   'normal' on a fixed operator, on one whose orientation prior is not
%   loose or on source spaces that are not surfaces, lambda2 negative, not
%   finite or not a real scalar, a sample range outside the recording.
%
%   Example:
%     inv = zor_read_inverse('sample-meg-oct-6-inv.fif');
%     ev = zor_read_evoked('sample-ave.fif');
%     stc = zor_apply_inverse(ev(1), inv, 1 / 9, 'dSPM');
%     [peak, at] = max(max(stc.data, [], 2));
%
%   See also ZOR_READ_INVERSE, ZOR_READ_EVOKED, ZOR_RAW_OPEN,
%   ZOR_READ_EPOCHS.
[kind, opts] = inv_args(data, inv, lambda2, method, varargin);
% A recording is read by the engine as it estimates, through the kernel
% itself; data in memory may be estimated through its factors.
names = data.info.ch_names;
switch kind
  case 'evoked'
    P = inv_prepare(inv, data.nave, lambda2, method, opts.pick_ori, names, size(data.data, 2), true);
  case 'raw'
    P = inv_prepare(inv, 1, lambda2, method, opts.pick_ori, names, opts.last - opts.first + 1, false);
  otherwise
    P = inv_prepare(inv, 1, lambda2, method, opts.pick_ori, names, size(data.data, 2) * size(data.data, 3), true);
end
switch kind
  case 'evoked'
    sol = inv_solve(P, data.data, []);
    stc = inv_stc(P, sol, data.times(1), 1 / data.sfreq);
  case 'raw'
    t = data.fiff;
    try
      sol = fiff_engine('inverse', P.K, P.weights, double(P.combine), 'read', t.engine{:}, P.sel, t.cals(P.sel), ...
                        opts.first - 1, opts.last, t.sources{:});
    catch err
      base_engine_error(err, data.files{1}, data.files);
    end
    stc = inv_stc(P, sol, (opts.first - 1) / data.sfreq, 1 / data.sfreq);
  otherwise
    ne = size(data.data, 3);
    stc = repmat(inv_stc(P, [], 0, 0), 1, ne);
    tstep = 1 / data.info.sfreq;
    X = data.data;
    if ~isa(X, 'double')
      X = double(X);
    end
    for k = 1:ne
      stc(k) = inv_stc(P, inv_solve(P, X, k), data.tmin, tstep);
    end
end
end

function [kind, opts] = inv_args(data, inv, lambda2, method, args)
% Every check, before anything is computed.
if nargin < 4 || ~isstruct(data)
  base_fail('badArgument', '', 'give the data, the inverse operator, lambda2 and the method');
end
if isfield(data, 'fiff') && isfield(data, 'first_samp') && isfield(data, 'n_times')
  kind = 'raw';
elseif isfield(data, 'events') && isfield(data, 'tmin') && isfield(data, 'data')
  kind = 'epochs';
elseif isfield(data, 'nave') && isfield(data, 'times') && isfield(data, 'data')
  kind = 'evoked';
else
  base_fail('badArgument', '', ['the data must be one evoked set (zor_read_evoked), a recording ' ...
            '(zor_raw_open) or epochs (zor_read_epochs)']);
end
if numel(data) ~= 1
  base_fail('badArgument', '', 'the data must be one %s, not a struct array of %d', ...
            strrep(kind, 'evoked', 'evoked set'), numel(data));
end
if strcmp(kind, 'evoked') && ~(isnumeric(data.nave) && isscalar(data.nave) && data.nave > 0)
  base_fail('badArgument', '', 'the evoked set''s nave must be positive');
end
need = {'eigen_leads', 'eigen_fields', 'sing', 'noise_cov', 'source_cov', 'source_nn', ...
        'source_ori', 'src', 'projs', 'nave', 'orient_prior', 'eigen_leads_weighted', 'nsource'};
if ~isstruct(inv) || numel(inv) ~= 1 || ~all(isfield(inv, need))
  base_fail('badArgument', '', 'the second argument must be an inverse operator (zor_read_inverse)');
end
if ~(isnumeric(lambda2) && isreal(lambda2) && isscalar(lambda2) && isfinite(lambda2) && lambda2 >= 0)
  base_fail('badArgument', '', 'lambda2 must be a finite real number >= 0');
end
methods = {'MNE', 'dSPM', 'sLORETA'};
if ~ischar(method) || ~any(strcmp(method, methods))
  base_fail('badArgument', '', 'unknown method %s: it must be ''MNE'', ''dSPM'' or ''sLORETA''', ...
            inv_show(method));
end
opts = struct('pick_ori', '', 'first', [], 'last', []);
if mod(numel(args), 2) ~= 0
  base_fail('badArgument', '', 'options come in name-value pairs');
end
for k = 1:2:numel(args)
  name = args{k};
  if ~ischar(name) || ~any(strcmpi(name, {'pick_ori', 'first', 'last'}))
    base_fail('badArgument', '', 'unknown option %s (options: pick_ori, first, last)', inv_show(name));
  end
  opts.(lower(name)) = args{k + 1};
end
ori = opts.pick_ori;
if isempty(ori) && (isnumeric(ori) || ischar(ori))
  opts.pick_ori = '';
elseif ~ischar(ori) || ~any(strcmp(ori, {'normal', 'vector'}))
  base_fail('badArgument', '', 'unknown pick_ori %s: it must be [], ''normal'' or ''vector''', inv_show(ori));
end
if strcmp(opts.pick_ori, 'normal')
  types = {inv.src.type};
  if ~(all(strcmp(types, 'surf')) || all(strcmp(types, 'discrete')))
    base_fail('badArgument', '', ['pick_ori ''normal'' needs surface source spaces; the operator''s ' ...
              'are %s'], strjoin(unique(types), ', '));
  end
  if inv.source_ori ~= 2
    base_fail('badArgument', '', 'pick_ori ''normal'' needs a free or loose operator; this one is fixed');
  end
  prior = inv.orient_prior;
  if isempty(prior) || ~(prior.data(1) > 0 && prior.data(1) <= 1)
    base_fail('badArgument', '', 'pick_ori ''normal'' needs a loose orientation prior (0 < loose <= 1)');
  end
end
if strcmp(kind, 'raw')
  if isempty(opts.first)
    opts.first = 1;
  end
  if isempty(opts.last)
    opts.last = data.n_times;
  end
  r = [opts.first opts.last];
  if ~(isnumeric(r) && isreal(r) && numel(r) == 2 && all(r == round(r)) && r(1) >= 1 && ...
       r(1) <= r(2) && r(2) <= data.n_times)
    base_fail('badArgument', '', 'first and last must be whole samples with 1 <= first <= last <= %d', ...
              data.n_times);
  end
  opts.first = double(opts.first);
  opts.last = double(opts.last);
elseif ~isempty(opts.first) || ~isempty(opts.last)
  base_fail('badArgument', '', 'first and last apply to a recording, not to %s', kind);
end
% The channels: the noise covariance's (the eigenfields'), each found in
% the data by name.
cov_names = inv.noise_cov.names;
if ~isequal(cov_names(:), inv.eigen_fields.col_names(:))
  base_fail('badArgument', '', ['the operator''s eigenfields and noise covariance are of ' ...
            'different channels']);
end
nc = inv.noise_cov;
if ~nc.is_diag && ~(numel(nc.eig) == numel(cov_names) && isequal(size(nc.eigvec), numel(cov_names) * [1 1]))
  base_fail('badArgument', '', ['the operator''s noise covariance lacks the eigen decomposition ' ...
            'of its %d channels that its whitener is made of'], numel(cov_names));
end
missing = setdiff(cov_names, data.info.ch_names);
if ~isempty(missing)
  base_fail('badArgument', '', '%d channels of the inverse operator are not in the data (%s)', ...
            numel(missing), strjoin(missing, ', '));
end
end

function s = inv_show(v)
if ischar(v)
  s = ['''' v ''''];
elseif isnumeric(v) && isempty(v)
  s = '[]';
else
  s = ['of class ' class(v)];
end
end

function P = inv_prepare(inv, nave, lambda2, method, pick_ori, names, nt, factors)
% The kernel and noise normalisation of MNE's prepare_inverse_operator and
% _assemble_kernel.
% A read operator holds what its file stores as floats as singles: the
% kernel is computed in double on those values.
inv.eigen_leads.data = double(inv.eigen_leads.data);
inv.eigen_fields.data = double(inv.eigen_fields.data);
inv.sing = double(inv.sing);
inv.source_nn = double(inv.source_nn);
scale = inv.nave / nave;
nc = inv.noise_cov;
n = numel(nc.names);
% The rest in double too, whatever the class given (the covariances, the
% priors, the projectors and lambda2). The kernel is made for nt samples,
% in factors where `factors` allows it and that pays (see below).
lambda2 = double(lambda2);
[~, P.sel] = ismember(nc.names, names);
if nc.is_diag
  % MNE scales a diagonal covariance's data and then takes its
  % (scaled) eigenvalues from it, which it scales again.
  eig = scale * (scale * double(full(diag(nc.data))));
  eigvec = eye(n);
else
  eig = scale * double(nc.eig(:));
  eigvec = double(nc.eigvec);
end
sc = scale * double(full(diag(inv.source_cov.data)));
leads = inv.eigen_leads.data;
if inv.eigen_leads_weighted
  leads = sqrt(scale) * leads;
end
[proj, ncomp] = info_projector(inv.projs, nc.names);
proj = double(proj);
% The regularised inverse of the first rank singular values.
sing = inv.sing(:);
if nc.is_diag
  rank = n - ncomp;
else
  rank = sum(eig > 0);
end
reginv = zeros(size(sing));
s = sing(1:rank);
pos = s > 0;
r = zeros(rank, 1);
r(pos) = s(pos) ./ (s(pos) .^ 2 + lambda2);
reginv(1:rank) = r;
% The whitener: the rows of eigvec over the square roots of their
% eigenvalues; zero rows where an eigenvalue is not positive.
w = zeros(n, 1);
nz = eig > 0;
w(nz) = 1 ./ sqrt(eig(nz));
W = bsxfun(@times, w, eigvec);
P.free = inv.source_ori == 2;
P.noisenorm = [];
if ~strcmp(method, 'MNE')
  if strcmp(method, 'dSPM')
    weight = reginv;
  else
    weight = reginv .* sqrt(1 + sing .^ 2 / lambda2);
  end
  norms = sqrt((leads .^ 2) * (weight .^ 2));
  if ~inv.eigen_leads_weighted
    norms = sqrt(sc) .* norms;
  end
  if P.free
    norms = sqrt(norms(1:3:end) .^ 2 + norms(2:3:end) .^ 2 + norms(3:3:end) .^ 2);
  end
  P.noisenorm = 1 ./ abs(norms);
end
P.source_nn = inv.source_nn;
normal = strcmp(pick_ori, 'normal');
if normal
  % A free operator (its orientations the identity blocks) on surface
  % spaces is first turned so that its third component lies along each
  % source's normal, averaged over its patch; only that component is kept.
  blocks = reshape(inv.source_nn.', 3, 3, []);
  eyes = repmat(eye(3), [1 1 size(blocks, 3)]);
  if all(strcmp({inv.src.type}, 'surf')) && all(abs(blocks(:) - eyes(:)) <= 1e-6 + 1e-5 * abs(eyes(:)))
    nn = info_patch_normals(inv.src);
    rows = zeros(size(nn, 1), size(leads, 2));
    for j = 1:3
      rows = rows + bsxfun(@times, nn(:, j), leads(j:3:end, :));
    end
    leads(3:3:end, :) = rows;
  end
end
% The kernel K = leads * trans of the components the estimate is made of
% (those of a regularised inverse that is not 0), its rows scaled by the
% source covariance. Short data are estimated through the factors
% (leads * (trans * X)) where that costs fewer operations than making K:
% fewer samples than the kernel has rows, or a rank below the channels'.
keep = find(reginv ~= 0);
trans = bsxfun(@times, reginv(keep), inv.eigen_fields.data(keep, :) * (W * proj));
if numel(keep) < size(leads, 2)
  leads = leads(:, keep);
end
if ~inv.eigen_leads_weighted
  leads = bsxfun(@times, sqrt(sc), leads);
end
if normal
  leads = leads(3:3:end, :);
end
[m, r] = size(leads);
nch = size(trans, 2);
if factors && r > 0 && r * nch * nt + m * r * nt < m * r * nch + m * nch * nt
  P.K = leads;
  P.T = trans;
else
  P.K = leads * trans;
  P.T = [];
end
P.combine = P.free && ~normal && ~strcmp(pick_ori, 'vector');
P.vector = strcmp(pick_ori, 'vector');
P.three = P.free && ~normal;   % the kernel's rows are the three components of each source
% The weight of each row of the estimate: the noise normalisation, the
% same for the three components of a source in a vector estimate.
P.weights = P.noisenorm;
if P.three && P.vector && ~isempty(P.weights)
  P.weights = kron(P.weights, [1; 1; 1]);
end
P.vertices = cell(1, numel(inv.src));
for k = 1:numel(inv.src)
  P.vertices{k} = inv.src(k).vertno;
end
P.subject = inv.src(1).subject_his_id;
end

function sol = inv_solve(P, X, epoch)
% The estimate of the data X (channels x samples, or of epoch `epoch` of
% channels x samples x epochs) in the engine: the kernel's product a block
% of samples at a time in the host's BLAS, a free orientation's three
% components combined and the noise normalisation applied to each block
% as it is made, so that the three components are never held whole. With
% the kernel in factors, the data are first taken through trans here.
if ~isa(X, 'double')
  X = double(X);
end
if isempty(P.T)
  sol = fiff_engine('inverse', P.K, P.weights, double(P.combine), X, P.sel, epoch);
else
  if isempty(epoch)
    epoch = 1;
  end
  sol = fiff_engine('inverse', P.K, P.weights, double(P.combine), P.T * X(P.sel, :, epoch), [], []);
end
end

function stc = inv_stc(P, sol, tmin, tstep)
% The source estimate; a vector estimate turned from the operator's
% source orientations into its frame's x, y, z.
if P.vector && ~isempty(sol)
  nt = size(sol, 2);
  N = P.source_nn;
  if P.three
    n = size(sol, 1) / 3;
    d = reshape(sol, 3, n, nt);
    out = zeros(n, 3, nt);
    for j = 1:3
      acc = zeros(n, 1, nt);
      for i = 1:3
        acc = acc + bsxfun(@times, N(i:3:end, j), reshape(d(i, :, :), n, 1, nt));
      end
      out(:, j, :) = acc;
    end
  else
    n = size(sol, 1);
    out = zeros(n, 3, nt);
    for j = 1:3
      out(:, j, :) = reshape(bsxfun(@times, N(:, j), sol), n, 1, nt);
    end
  end
  sol = out;
end
stc = struct('data', sol, 'vertices', {P.vertices}, 'tmin', tmin, 'tstep', tstep, ...
             'subject', P.subject);
end
