function inv = zor_make_inverse(info, fwd, cov, varargin)
% ZOR_MAKE_INVERSE  Assemble an inverse operator from a forward solution and
%   a noise covariance.
%   inv = zor_make_inverse(info, fwd, cov, ...) makes the minimum-norm
%   inverse operator as mne.minimum_norm.make_inverse_operator(info, fwd,
%   cov, ...) does:
%     info  the measurement info (zor_read_info, or an evoked set's info):
%           its channel order, bad channels and projectors
%     fwd   a forward solution as zor_read_forward returns it (free
%           orientation in x, y, z, or fixed orientation)
%     cov   the noise covariance (zor_read_cov)
%   Options (name-value pairs; MNE's defaults):
%     'loose'    'auto' (default: 0.2 for two surface spaces, else 1), a
%                number in [0, 1] (0 fixed, 1 free), or a struct with a
%                field a kind of source space (surface, volume, discrete):
%                the weight of the two tangential components of a
%                surface source against its normal one
%     'depth'    0.8 (default): the exponent of the depth weighting
%                (gradiometers only when there are any, else
%                magnetometers, else EEG; the largest eigenvalue of each
%                source's 3 x 3 gain product; weights limited to 10 times
%                the smallest); [] or 0 for none
%     'fixed'    'auto' (default), true or false: a fixed-orientation
%                operator (true) along each source's normal
%     'rank'     [] (default: estimated per channel type from the
%                covariance, as MNE's rank=None), 'info' (the number of
%                channels, for MEG after MaxFilter the number of its
%                components (info.proc_history), minus the projectors'
%                components), 'full' (the number of channels), or a
%                struct of ranks by channel type (fields meg, mag, grad,
%                eeg); types not given are estimated
%     'use_cps'  true (default): the normals of the surface sources
%                averaged over their patches, where the source spaces say
%                which points each source stands for
%   The channels used are the info's, in its order, that the forward
%   solution and the covariance hold, less the bad channels of the info
%   and of the covariance. The covariance is projected by the info's and
%   its own projectors (active or not) and decomposed per channel type
%   (MEG together, EEG) with only the largest rank eigenvalues of each
%   kept; the whitener is made of them. The whitened gain, weighted by the
%   depth and orientation priors and scaled so that its squared Frobenius
%   norm is the whitener's rank, is decomposed by the host's svd (in Octave its
%   divide-and-conquer driver, gesdd, as MNE's).
%   The result is the struct zor_read_inverse returns (see its help), so
%   that zor_apply_inverse and zor_write_inverse take it: nave 1, units
%   'Am', eigen_leads_weighted false, the orientations (source_nn) those
%   of the solution after its rotation (for a loose operator: two
%   tangents and the normal of each surface source), orient_prior [] for
%   a fixed operator, depth_prior [] without depth weighting. The
%   decomposition's signs and tangent directions are the host's: they may
%   differ from MNE's; the estimates do not.
%   Errors (zor:badArgument, before anything is computed): arguments that
%   are not an info, a forward solution and a covariance; an unknown
%   option or a bad value; fixed true with loose not 0; loose 0 with fixed
%   false; loose < 1 on a volume source space or a fixed operator of one;
%   a fixed-orientation forward solution asked for a loose or free
%   operator, or for one with depth weighting; a forward solution whose
%   channels its own info lacks; a rank larger than the number of channels
%   of its type; no channel in common. Channels of the info that the
%   forward solution or the covariance lacks are left out, as MNE leaves
%   them out.
%
%   Example:
%     info = zor_read_info('sample_audvis-ave.fif');
%     fwd = zor_read_forward('sample_audvis-meg-eeg-oct-6-fwd.fif');
%     cov = zor_read_cov('sample_audvis-cov.fif');
%     inv = zor_make_inverse(info, fwd, cov, 'loose', 0.2, 'depth', 0.8);
%
%   See also ZOR_READ_INVERSE, ZOR_APPLY_INVERSE, ZOR_WRITE_INVERSE.
if nargin < 3
  base_fail('badArgument', '', 'give the info, the forward solution and the noise covariance');
end
o = mk_args(info, fwd, cov, varargin);
G = fwd.sol(o.fwd_rows, :);
src = fwd.src;
fixed_fwd = strcmp(fwd.source_ori, 'fixed');
source_nn = fwd.source_nn;
% The loose and free operators of surface spaces: the solution turned to
% two tangents and the normal of each surface source.
if ~o.fixed_inv && o.constrained
  [G, source_nn] = mk_surf_ori(G, src, o.use_cps);
end
% The depth prior, from the solution before any fixed-orientation turn.
depth_prior = [];
if ~isempty(o.depth)
  depth_prior = mk_depth_prior(G(o.depth_rows, :), fixed_fwd, o.depth);
end
orient_prior = [];
if o.fixed_inv
  if ~fixed_fwd
    if ~isempty(depth_prior)
      depth_prior = depth_prior(3:3:end);
    end
    [G, source_nn] = mk_fixed(G, src, o.use_cps);
  end
  source_ori = 1;   % FIFFV_MNE_FIXED_ORI
else
  orient_prior = ones(size(G, 2), 1);
  if o.constrained
    start = 0;
    for k = 1:numel(src)
      stop = start + 3 * src(k).nuse;
      w = o.loose.(mk_space_kind(src(k).type));
      orient_prior(start + 1:3:stop) = orient_prior(start + 1:3:stop) * w;
      orient_prior(start + 2:3:stop) = orient_prior(start + 2:3:stop) * w;
      start = stop;
    end
  end
  source_ori = 2;   % FIFFV_MNE_FREE_ORI
end
% The whitener of the covariance, decomposed per channel type.
[C, eigv, eigvec] = mk_noise_cov(info, cov, o);
w = zeros(numel(eigv), 1);
nz = eigv > 0;
w(nz) = 1 ./ sqrt(eigv(nz));
gain = bsxfun(@times, w, eigvec) * G;
source_std = ones(size(gain, 2), 1);
if ~isempty(depth_prior)
  source_std = source_std .* depth_prior;
end
if ~isempty(orient_prior)
  source_std = source_std .* orient_prior;
end
source_std = sqrt(source_std);
gain = bsxfun(@times, gain, source_std.');
% The trace of G R G' made the number of nonzero eigenvalues.
trace_grgt = norm(gain, 'fro') ^ 2;
scale = sqrt(sum(nz) / trace_grgt);
source_std = source_std * scale;
gain = gain * scale;
[U, sing, V] = mk_svd(gain);
clear gain;

names = o.ch_names;
none = cell(1, 0);
inv.methods = o.methods;
inv.source_ori = source_ori;
inv.nsource = double(fwd.nsource);
inv.nchan = numel(sing);
inv.coord_frame = double(fwd.coord_frame);
inv.source_nn = source_nn;
inv.sing = sing;
inv.eigen_leads = struct('data', V, 'row_names', {none}, 'col_names', {none}, ...
                         'nrow', size(V, 1), 'ncol', size(V, 2));
inv.eigen_leads_weighted = false;
inv.eigen_fields = struct('data', U.', 'row_names', {none}, 'col_names', {names}, ...
                          'nrow', size(U, 2), 'ncol', size(U, 1));
method = '';
if isfield(cov, 'method') && ischar(cov.method)
  method = cov.method;
end
loglik = [];
if isfield(cov, 'loglik')
  loglik = cov.loglik;
end
inv.noise_cov = struct('data', C, 'names', {names}, 'nfree', double(cov.nfree), ...
                       'bads', {mk_row(cov.bads)}, 'projs', cov.projs, 'is_diag', false, ...
                       'dim', numel(names), 'eig', eigv(:).', 'eigvec', eigvec, ...
                       'method', method, 'loglik', loglik);
inv.source_cov = mk_diag_cov(source_std .^ 2);
inv.orient_prior = mk_diag_cov(orient_prior);
inv.depth_prior = mk_diag_cov(depth_prior);
inv.fmri_prior = [];
inv.src = src;
inv.mri_head_t = fwd.mri_head_t;
inv.info = mk_pick_info(fwd.info, names);
inv.nave = 1;
inv.projs = info.projs;
inv.units = 'Am';
end

function o = mk_args(info, fwd, cov, args)
% Every check, before anything is computed.
if ~isstruct(info) || numel(info) ~= 1 || ~all(isfield(info, {'ch_names', 'chs', 'bads', 'projs'}))
  base_fail('badArgument', '', 'the first argument must be a measurement info (zor_read_info)');
end
need = {'sol', 'ch_names', 'nsource', 'source_ori', 'coord_frame', 'source_nn', 'mri_head_t', 'src', 'info'};
if ~isstruct(fwd) || numel(fwd) ~= 1 || ~all(isfield(fwd, need))
  base_fail('badArgument', '', 'the second argument must be a forward solution (zor_read_forward)');
end
if ~isstruct(cov) || numel(cov) ~= 1 || ~all(isfield(cov, {'data', 'names', 'bads', 'projs', 'nfree'}))
  base_fail('badArgument', '', 'the third argument must be a noise covariance (zor_read_cov)');
end
o = struct('loose', 'auto', 'depth', 0.8, 'fixed', 'auto', 'rank', [], 'use_cps', true);
if mod(numel(args), 2) ~= 0
  base_fail('badArgument', '', 'options come in name-value pairs');
end
for k = 1:2:numel(args)
  name = args{k};
  if ~ischar(name) || ~any(strcmpi(name, fieldnames(o)))
    base_fail('badArgument', '', 'unknown option %s (options: loose, depth, fixed, rank, use_cps)', ...
              mk_show(name));
  end
  o.(lower(name)) = args{k + 1};
end
% The forward solution's form.
if ~ischar(fwd.source_ori) || ~any(strcmp(fwd.source_ori, {'fixed', 'free'}))
  base_fail('badArgument', '', 'fwd.source_ori must be ''fixed'' or ''free''');
end
fixed_fwd = strcmp(fwd.source_ori, 'fixed');
nsrc = double(fwd.nsource);
src = fwd.src;
if ~isstruct(src) || isempty(src) || ~all(isfield(src, {'type', 'nuse', 'vertno', 'nn', 'np', 'nearest'})) || ...
    sum([src.nuse]) ~= nsrc
  base_fail('badArgument', '', 'fwd.src must be the source spaces of the %d sources of the solution', nsrc);
end
ncol = nsrc * (1 + 2 * ~fixed_fwd);
if ~isnumeric(fwd.sol) || ~isreal(fwd.sol) || size(fwd.sol, 2) ~= ncol || ...
    size(fwd.sol, 1) ~= numel(fwd.ch_names) || ~all(isfinite(fwd.sol(:)))
  base_fail('badArgument', '', 'fwd.sol must be a finite real matrix of %d rows (fwd.ch_names) and %d columns', ...
            numel(fwd.ch_names), ncol);
end
finfo = fwd.info;
if ~isstruct(finfo) || ~all(isfield(finfo, {'ch_names', 'chs'})) || numel(finfo.chs) ~= numel(finfo.ch_names)
  base_fail('badArgument', '', 'fwd.info must be the forward solution''s light info (ch_names and chs)');
end
lacking = setdiff(fwd.ch_names, finfo.ch_names);
if ~isempty(lacking)
  base_fail('badArgument', '', '%d channels of the forward solution are not in its info (%s)', ...
            numel(lacking), strjoin(lacking, ', '));
end
if ~fixed_fwd && ~isequal(fwd.source_nn, repmat(eye(3), nsrc, 1))
  base_fail('badArgument', '', ['the free-orientation forward solution must be in x, y, z (as ' ...
            'zor_read_forward gives it), not turned to the surfaces']);
end
% loose and fixed, as MNE's _triage_loose.
fixed = o.fixed;
if ischar(fixed) && strcmp(fixed, 'auto')
  fixed = 'auto';
elseif (islogical(fixed) || isnumeric(fixed)) && isscalar(fixed) && any(fixed == [0 1])
  fixed = logical(fixed);
else
  base_fail('badArgument', '', 'fixed must be ''auto'', true or false');
end
kinds = unique(cellfun(@mk_space_kind, {src.type}, 'UniformOutput', false));
loose = o.loose;
if ischar(loose)
  if ~strcmp(loose, 'auto')
    base_fail('badArgument', '', 'loose must be ''auto'', a number in [0, 1] or a struct of them');
  end
  if islogical(fixed) && fixed
    loose = 0;
  elseif numel(src) == 2 && all(strcmp({src.type}, 'surf'))
    loose = 0.2;
  else
    loose = 1;
  end
end
if isnumeric(loose) || islogical(loose)
  if ~(isscalar(loose) && isreal(loose))
    base_fail('badArgument', '', 'loose must be ''auto'', a number in [0, 1] or a struct of them');
  end
  v = double(loose);
  loose = struct();
  for k = 1:numel(kinds)
    loose.(kinds{k}) = v;
  end
elseif isstruct(loose) && isscalar(loose)
  have = sort(fieldnames(loose));
  if ~isequal(have(:), sort(kinds(:)))
    base_fail('badArgument', '', 'loose, as a struct, must have the fields %s (the source spaces), not %s', ...
              strjoin(sort(kinds), ', '), strjoin(have', ', '));
  end
else
  base_fail('badArgument', '', 'loose must be ''auto'', a number in [0, 1] or a struct of them');
end
vals = zeros(1, numel(kinds));
for k = 1:numel(kinds)
  v = loose.(kinds{k});
  if ~(isnumeric(v) && isreal(v) && isscalar(v))
    base_fail('badArgument', '', 'loose (%s) must be a number in [0, 1]', kinds{k});
  end
  vals(k) = double(v);
  loose.(kinds{k}) = vals(k);
end
if islogical(fixed) && fixed && ~all(vals == 0)
  base_fail('badArgument', '', 'with fixed true, loose must be 0 or ''auto'', not %s', mat2str(vals));
end
if islogical(fixed) && ~fixed && any(vals == 0)
  base_fail('badArgument', '', 'loose 0 needs fixed true or ''auto'', not false');
end
for k = 1:numel(kinds)
  if ~any(strcmp(kinds{k}, {'surface', 'discrete'})) && vals(k) ~= 1
    base_fail('badArgument', '', ['loose must be 1 or ''auto'' for a %s source space, not %g ' ...
              '(MNE makes no restricted orientations there)'], kinds{k}, vals(k));
  end
  if ~(vals(k) >= 0 && vals(k) <= 1)
    base_fail('badArgument', '', 'loose (%s) must be in [0, 1], not %g', kinds{k}, vals(k));
  end
end
o.loose = loose;
o.fixed_inv = all(vals == 0);
o.constrained = any(vals < 1);
if o.fixed_inv && any(strcmp(kinds, 'volume'))
  base_fail('badArgument', '', 'a fixed-orientation operator cannot be made for a volume source space');
end
% depth
d = o.depth;
if isempty(d) && (isnumeric(d) || ischar(d))
  o.depth = [];
elseif isnumeric(d) && isreal(d) && isscalar(d) && isfinite(d)
  if d < 0
    base_fail('badArgument', '', 'depth must be >= 0 (or [] for none), not %g', d);
  end
  o.depth = double(d);
  if o.depth == 0
    o.depth = [];
  end
else
  base_fail('badArgument', '', 'depth must be a number >= 0 or [] for none');
end
if fixed_fwd
  if ~o.fixed_inv
    base_fail('badArgument', '', ['a fixed-orientation forward solution makes only a fixed-orientation ' ...
              'operator (loose 0 or fixed true)']);
  end
  if ~isempty(o.depth)
    base_fail('badArgument', '', ['a fixed-orientation operator with depth weighting needs a ' ...
              'free-orientation forward solution (or give depth [])']);
  end
end
u = o.use_cps;
if ~((islogical(u) || isnumeric(u)) && isscalar(u) && any(u == [0 1]))
  base_fail('badArgument', '', 'use_cps must be true or false');
end
o.use_cps = logical(u);
% The channels: the info's, in its order, in the solution and the
% covariance, none bad in either.
cov_names = cov.names;
if ~iscellstr(cov_names) || ~isequal(size(cov.data), numel(cov_names) * [1 1]) && ...
    ~(isvector(cov.data) && numel(cov.data) == numel(cov_names))
  base_fail('badArgument', '', 'the covariance''s data must be of its %d channels', numel(cov_names));
end
bads = union(mk_row(info.bads), mk_row(cov.bads));
info_names = info.ch_names;
keep = ismember(info_names, fwd.ch_names) & ismember(info_names, cov_names) & ~ismember(info_names, bads);
if ~any(keep)
  base_fail('badArgument', '', ['no channel of the info is in both the forward solution and the ' ...
            'covariance and good']);
end
o.info_sel = find(keep);
o.ch_names = info_names(keep);
[~, o.fwd_rows] = ismember(o.ch_names, fwd.ch_names);
[~, o.cov_sel] = ismember(o.ch_names, cov_names);
chs = info.chs(o.info_sel);
o.types = mk_types(chs);
if any(strcmp(o.types, ''))
  base_fail('badArgument', '', 'the channels of an operator must be MEG or EEG channels');
end
has_meg = any(strcmp(o.types, 'mag') | strcmp(o.types, 'grad'));
has_eeg = any(strcmp(o.types, 'eeg'));
o.methods = 1 * (has_meg && ~has_eeg) + 2 * (has_eeg && ~has_meg) + 3 * (has_meg && has_eeg);
% The channels the depth prior is made of: gradiometers, else
% magnetometers, else EEG.
o.depth_rows = 1:numel(chs);
for t = {'grad', 'mag', 'eeg'}
  if any(strcmp(o.types, t{1}))
    o.depth_rows = find(strcmp(o.types, t{1}));
    break;
  end
end
% rank
r = o.rank;
if isempty(r) && (isnumeric(r) || ischar(r) || isstruct(r))
  o.rank = struct();
  o.rank_kind = 'estimated';
elseif ischar(r) && any(strcmp(r, {'info', 'full'}))
  o.rank_kind = r;
  o.rank = struct();
elseif isstruct(r) && isscalar(r)
  o.rank_kind = 'estimated';
  groups = mk_groups(o.types);
  for f = fieldnames(r)'
    v = r.(f{1});
    if ~any(strcmp(f{1}, {'meg', 'mag', 'grad', 'eeg'})) || ~(isnumeric(v) && isreal(v) && isscalar(v) && ...
        v == round(v) && v >= 0)
      base_fail('badArgument', '', ['rank, as a struct, holds whole numbers >= 0 in the fields meg, ' ...
                'mag, grad, eeg; %s is not one'], f{1});
    end
    for g = 1:size(groups, 1)
      if strcmp(groups{g, 1}, f{1}) && v > numel(groups{g, 2})
        base_fail('badArgument', '', 'rank.%s = %d exceeds the number of channels (%d)', f{1}, v, ...
                  numel(groups{g, 2}));
      end
    end
  end
else
  base_fail('badArgument', '', 'rank must be [], ''info'', ''full'' or a struct of ranks by channel type');
end
end

function s = mk_show(v)
if ischar(v)
  s = ['''' v ''''];
else
  s = ['of class ' class(v)];
end
end

function k = mk_space_kind(type)
% MNE's name of a kind of source space.
switch type
  case 'surf'
    k = 'surface';
  case 'vol'
    k = 'volume';
  otherwise
    k = type;
end
end

function c = mk_row(c)
if isempty(c)
  c = cell(1, 0);
else
  c = reshape(c, 1, []);
end
end

function types = mk_types(chs)
% MNE's channel types: a MEG channel in T/m is a gradiometer, any other a
% magnetometer; EEG; '' for anything else.
K = base_kinds();
UNIT_T_M = 201;   % FIFF_UNIT_T_M
types = repmat({''}, 1, numel(chs));
for k = 1:numel(chs)
  if chs(k).kind == K.ch.meg
    if chs(k).unit == UNIT_T_M
      types{k} = 'grad';
    else
      types{k} = 'mag';
    end
  elseif chs(k).kind == K.ch.eeg
    types{k} = 'eeg';
  end
end
end

function groups = mk_groups(types)
% The channel groups the covariance is decomposed in, MNE's order: MEG
% (magnetometers and gradiometers together; one alone keeps its own name),
% then EEG. A row: name, channel indices.
mag = find(strcmp(types, 'mag'));
grad = find(strcmp(types, 'grad'));
eeg = find(strcmp(types, 'eeg'));
groups = cell(0, 2);
if ~isempty(mag) && ~isempty(grad)
  groups(end + 1, :) = {'meg', sort([mag grad])};
else
  if ~isempty(mag)
    groups(end + 1, :) = {'mag', mag};
  end
  if ~isempty(grad)
    groups(end + 1, :) = {'grad', grad};
  end
end
if ~isempty(eeg)
  groups(end + 1, :) = {'eeg', eeg};
end
end

function [G, nn3] = mk_surf_ori(G, src, use_cps)
% convert_forward_solution(surf_ori=True): each surface source's three
% columns turned to two tangents and its normal (rows of its 3 x 3 block of
% source_nn); volume sources keep x, y, z.
n = size(G, 2) / 3;
nn3 = repmat(eye(3), n, 1);
start = 0;
for k = 1:numel(src)
  idx = start + (1:src(k).nuse);
  if any(strcmp(src(k).type, {'surf', 'discrete'}))
    % MNE's normal here is a unit eigenvector: the stored normals, of
    % single precision, are not quite of length 1.
    nn = mk_src_normals(src(k), use_cps);
    nn = bsxfun(@rdivide, nn, sqrt(sum(nn .^ 2, 2)));
    [t1, t2] = mk_tangents(nn);
    nn3(3 * idx - 2, :) = t1;
    nn3(3 * idx - 1, :) = t2;
    nn3(3 * idx, :) = nn;
  end
  start = start + src(k).nuse;
end
out = zeros(size(G));
for j = 1:3
  acc = bsxfun(@times, G(:, 1:3:end), nn3(j:3:end, 1).');
  acc = acc + bsxfun(@times, G(:, 2:3:end), nn3(j:3:end, 2).');
  acc = acc + bsxfun(@times, G(:, 3:3:end), nn3(j:3:end, 3).');
  out(:, j:3:end) = acc;
end
G = out;
end

function [G, nn] = mk_fixed(G, src, use_cps)
% convert_forward_solution(force_fixed=True): each source's column along
% its normal (without patch normals the stored one, of whatever length),
% rounded to single precision as MNE stores it.
parts = cell(numel(src), 1);
for k = 1:numel(src)
  parts{k} = mk_src_normals(src(k), use_cps);
end
nn = vertcat(parts{:});
Gf = bsxfun(@times, G(:, 1:3:end), nn(:, 1).');
Gf = Gf + bsxfun(@times, G(:, 2:3:end), nn(:, 2).');
Gf = Gf + bsxfun(@times, G(:, 3:3:end), nn(:, 3).');
G = double(single(Gf));
end

function nn = mk_src_normals(s, use_cps)
% The normals of a space's sources in use: averaged over their patches
% (use_cps, where the space says which points each source stands for),
% else the points' own.
if use_cps
  nn = info_patch_normals(s);
else
  nn = s.nn(s.vertno, :);
end
end

function [t1, t2] = mk_tangents(nn)
% Two unit tangents of each normal (a row), orthogonal to it and to each
% other: the axis least along the normal, its part across the normal.
[~, axis] = min(abs(nn), [], 2);
e = zeros(size(nn));
e(sub2ind(size(nn), (1:size(nn, 1)).', axis)) = 1;
t1 = e - bsxfun(@times, sum(e .* nn, 2), nn);
t1 = bsxfun(@rdivide, t1, sqrt(sum(t1 .^ 2, 2)));
t2 = [nn(:, 2) .* t1(:, 3) - nn(:, 3) .* t1(:, 2), ...
      nn(:, 3) .* t1(:, 1) - nn(:, 1) .* t1(:, 3), ...
      nn(:, 1) .* t1(:, 2) - nn(:, 2) .* t1(:, 1)];
end

function w = mk_depth_prior(G, fixed_fwd, expo)
% MNE's compute_depth_prior (limit_depth_chs=True, combine_xyz='spectral',
% limit 10): a source's weight 1 / d, d the sum of squares of its column
% (fixed) or the largest eigenvalue of its 3 x 3 G'G (free), limited to
% the smallest weight times 10^2, divided by that limit, to the power expo.
if fixed_fwd
  d = sum(G .^ 2, 1).';
  d(d == 0) = min(d(d ~= 0));
else
  x = G(:, 1:3:end);
  y = G(:, 2:3:end);
  z = G(:, 3:3:end);
  d = mk_largest_eig(sum(x .^ 2, 1), sum(y .^ 2, 1), sum(z .^ 2, 1), ...
                     sum(x .* y, 1), sum(x .* z, 1), sum(y .* z, 1)).';
end
w = 1 ./ d;
ws = sort(w);
limit = ws(end);
if ws(end) > 100 * ws(1)
  limit = ws(find(ws > 100 * ws(1), 1));
end
w = min(w / limit, 1) .^ expo;
if ~fixed_fwd
  w = kron(w, [1; 1; 1]);
end
end

function l = mk_largest_eig(a, b, c, d, e, f)
% The largest eigenvalue of the symmetric 3 x 3 matrices [a d e; d b f;
% e f c] (vectors of them), by the trigonometric solution of their
% characteristic polynomial.
q = (a + b + c) / 3;
p2 = (a - q) .^ 2 + (b - q) .^ 2 + (c - q) .^ 2 + 2 * (d .^ 2 + e .^ 2 + f .^ 2);
p = sqrt(p2 / 6);
l = q;
on = p > 0;
pa = (a(on) - q(on)) ./ p(on);
pb = (b(on) - q(on)) ./ p(on);
pc = (c(on) - q(on)) ./ p(on);
pd = d(on) ./ p(on);
pe = e(on) ./ p(on);
pf = f(on) ./ p(on);
r = (pa .* (pb .* pc - pf .^ 2) - pd .* (pd .* pc - pf .* pe) + pe .* (pd .* pf - pb .* pe)) / 2;
r = min(max(r, -1), 1);
l(on) = q(on) + 2 * p(on) .* cos(acos(r) / 3);
end

function [C, eigv, eigvec] = mk_noise_cov(info, cov, o)
% MNE's prepare_noise_cov: the covariance on the operator's channels,
% projected by the info's and its own projectors, decomposed per channel
% group with the eigenvalues below the group's rank set to 0.
data = cov.data;
if isvector(data) && numel(data) == numel(cov.names) && numel(data) > 1
  data = diag(data);
end
C = full(double(data(o.cov_sel, o.cov_sel)));
names = o.ch_names;
n = numel(names);
projs = [mk_proj_list(info.projs), mk_proj_list(cov.projs)];
[P, ncomp] = info_projector(projs, names);
Cp = C;
if ncomp > 0
  Cp = P * (C * P.');
end
groups = mk_groups(o.types);
eigv = zeros(n, 1);
eigvec = zeros(n, n);
for g = 1:size(groups, 1)
  pick = groups{g, 2};
  A = Cp(pick, pick);
  A = tril(A) + tril(A, -1).';   % the lower triangle, as LAPACK's dsyevd reads it
  rank = mk_rank(groups{g, 1}, pick, Cp, info, o);
  [V, D] = eig(A);
  e = diag(D);
  [e, order] = sort(e);
  V = V(:, order);
  if rank > 0
    e(1:end - rank) = 0;
  end
  eigv(pick) = e;
  eigvec(pick, pick) = V.';
end
end

function list = mk_proj_list(projs)
% Projectors as a row of structs of the fields info_projector reads.
list = struct('desc', {}, 'col_names', {}, 'data', {});
for k = 1:numel(projs)
  list(end + 1) = struct('desc', projs(k).desc, 'col_names', {projs(k).col_names}, ...
                         'data', projs(k).data); %#ok<AGROW>
end
end

function r = mk_rank(group, pick, Cp, info, o)
% MNE's compute_rank for one channel group: given, from the info, or
% estimated from the singular values of the group's covariance (projected
% again by the info's projectors on the group's channels, each type scaled
% as MNE scales it) above n * max * eps.
if isfield(o.rank, group)
  r = double(o.rank.(group));
  return;
end
names = o.ch_names(pick);
[P, nproj] = info_projector(mk_proj_list(info.projs), names);
switch o.rank_kind
  case 'full'
    r = numel(pick);
  case 'info'
    r = numel(pick);
    if any(strcmp(group, {'meg', 'mag', 'grad'}))
      r = mk_rank_sss(info, r);
    end
    r = r - nproj;
  otherwise
    A = P * (Cp(pick, pick) * P.');
    SCALE = struct('mag', 1e12, 'grad', 1e11, 'eeg', 1e5);   % MNE's scalings_cov_rank
    s = zeros(numel(pick), 1);
    types = o.types(pick);
    for t = fieldnames(SCALE)'
      s(strcmp(types, t{1})) = SCALE.(t{1});
    end
    A = A .* (s * s.');
    sv = svd(A);
    r = sum(sv > numel(sv) * max(sv) * eps);
end
end

function r = mk_rank_sss(info, r)
% MNE's rank of MEG data MaxFilter processed (_get_rank_sss): (in_order +
% 1)^2 - 1 of the first processing record, less the components it left
% out of those; R (the number of channels) when there is no such record.
if ~isfield(info, 'proc_history') || isempty(info.proc_history) || ...
    ~isfield(info.proc_history(1), 'max_info') || ~isstruct(info.proc_history(1).max_info)
  return;
end
m = info.proc_history(1).max_info;
if ~isfield(m, 'sss_info') || ~isstruct(m.sss_info) || ~isfield(m.sss_info, 'in_order') || ...
    isempty(m.sss_info.in_order)
  return;
end
sss = m.sss_info;
nfree = (double(sss.in_order) + 1) ^ 2 - 1;
comps = [];
if isfield(sss, 'components')
  comps = double(sss.components(:));
end
comps = comps(1:min(nfree, numel(comps)));
r = nfree - (numel(comps) - sum(comps));
end

function [U, sing, V] = mk_svd(gain)
% The economy SVD gain = U * diag(sing) * V', made of the tall transpose
% (LAPACK's bidiagonalisation of a tall matrix starts from a QR step, of a
% wide one from an LQ step, which is slower) by the divide-and-conquer
% driver (gesdd, as MNE's scipy decomposes it) where the host lets it be
% chosen (Octave's svd_driver; MATLAB picks its own).
restore = [];
if exist('OCTAVE_VERSION', 'builtin')
  was = svd_driver();
  svd_driver('gesdd');
  restore = onCleanup(@() svd_driver(was));
end
[V, S, U] = svd(gain.', 'econ');
sing = diag(S);
clear restore;
end

function c = mk_diag_cov(d)
% A diagonal covariance or prior, as zor_read_inverse returns it; [] for
% none.
if isempty(d)
  c = [];
  return;
end
n = numel(d);
c = struct('data', spdiags(d(:), 0, n, n), 'names', {cell(1, 0)}, 'nfree', 1, 'bads', {cell(1, 0)}, ...
           'projs', struct('desc', {}, 'kind', {}, 'active', {}, 'col_names', {}, 'data', {}, ...
                           'explained_var', {}), ...
           'is_diag', true, 'dim', n, 'eig', [], 'eigvec', [], 'method', '', 'loglik', []);
end

function info = mk_pick_info(info, names)
% The forward solution's light info on the operator's channels, none bad.
[~, at] = ismember(names, info.ch_names);
info.chs = info.chs(at);
info.ch_names = info.ch_names(at);
info.nchan = numel(at);
info.bads = cell(1, 0);
end
