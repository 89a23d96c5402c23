function test_tb_make_inverse()
  % zor_make_inverse against MNE-Python's make_inverse_operator, on the
  % forward solutions, covariances and infos of
  % tests/fixtures/make_make_inverse_fixtures.py: one row a case (surface,
  % volume and mixed spaces, loose by kind of space; fixed, loose and free;
  % with and without depth and patch normals; MEG, EEG, both; bad channels
  % of the info and of the covariance; a diagonal covariance; no
  % projector; the rank from the info or given), each compared in what does not depend on the
  % decomposition's signs and tangent directions: the singular values, the
  % source covariance, the priors, the covariance's eigenvalues, sizes,
  % codes and channel names, the normals, and the estimates zor_apply_inverse
  % makes from our operator against those apply_inverse makes from MNE's
  % (every method and pick_ori), within 1e-8 of the largest magnitude.
  A = load(tb_fixture('tb_mkinv_answers.mat'));
  cases = A.cases;
  names = cell(1, numel(cases));
  for k = 1:numel(cases)
    c = cases{k};
    names{k} = c.name;
    ev = zor_read_evoked(tb_fixture(c.ave));
    ev = ev(1);
    inv = zor_make_inverse(ev.info, zor_read_forward(tb_fixture(c.fwd)), zor_read_cov(tb_fixture(c.cov)), ...
                           options(c){:});
    check_operator(inv, c);
    stcs = c.stcs;
    if isstruct(stcs)
      stcs = num2cell(stcs);
    end
    for j = 1:numel(stcs)
      r = stcs{j};
      stc = zor_apply_inverse(ev, inv, 1 / 9, r.method, 'pick_ori', r.pick_ori);
      tb_near(stc.data, r.stc.data, 1e-8, sprintf('%s: %s pick_ori=''%s''', c.name, r.method, r.pick_ori));
      assert(abs(stc.tmin - r.stc.tmin) < 1e-12 && abs(stc.tstep - r.stc.tstep) < 1e-15, '%s: times', c.name);
    end
  end
  % The table holds what the cases are meant to cover.
  for want = {'loose', 'free', 'fixed_meg', 'fixed_eeg', 'vol', 'cov_bads', 'diag', 'rank_info', ...
              'rank_dict', 'noproj', 'fixed_fwd', 'mixed', 'mixed_auto'}
    assert(any(strcmp(names, want{1})), 'no case %s', want{1});
  end

  % The defaults are MNE's: the default call and the one with every
  % default given make the same operator.
  ev = zor_read_evoked(tb_fixture('tb_mkinv-ave.fif'));
  fwd = zor_read_forward(tb_fixture('tb_mkinv_surf-fwd.fif'));
  cov = zor_read_cov(tb_fixture('tb_mkinv-cov.fif'));
  a = zor_make_inverse(ev(1).info, fwd, cov);
  b = zor_make_inverse(ev(1).info, fwd, cov, 'loose', 'auto', 'depth', 0.8, 'fixed', 'auto', 'rank', [], ...
                       'use_cps', true);
  assert(isequaln(a, b), 'the defaults given differ from the default call');
  % loose as a struct by kind of source space, as MNE's dict.
  a = zor_make_inverse(ev(1).info, fwd, cov, 'loose', struct('surface', 0.3));
  b = zor_make_inverse(ev(1).info, fwd, cov, 'loose', 0.3);
  assert(isequaln(a, b), 'loose as a struct differs from the number');
  % depth 0 is no depth weighting, as in MNE.
  a = zor_make_inverse(ev(1).info, fwd, cov, 'depth', 0);
  b = zor_make_inverse(ev(1).info, fwd, cov, 'depth', []);
  assert(isempty(a.depth_prior) && isequaln(a, b), 'depth 0 is not depth []');

  % rank 'info' after MaxFilter: MEG's rank is the number of its
  % components ((in_order + 1)^2 - 1 less those left out), as MNE's
  % _get_rank_sss gives it, less the MEG projector; EEG's its channels less
  % the average reference.
  sss = ev(1).info;
  comps = ones(1, 80);
  comps([2 9 30]) = 0;
  sss.proc_history = struct('max_info', struct('sss_info', struct('in_order', 5, 'components', comps)));
  a = zor_make_inverse(sss, fwd, cov, 'rank', 'info');
  b = zor_make_inverse(sss, fwd, cov, 'rank', struct('meg', 31, 'eeg', 14));
  assert(sum(a.noise_cov.eig > 0) == 45 && isequaln(a, b), 'rank ''info'' of MaxFiltered MEG');

  % Bad input, refused where MNE refuses it, before anything is computed.
  info = ev(1).info;
  vol = zor_read_forward(tb_fixture('tb_mkinv_vol-fwd.fif'));
  fixed = zor_read_forward(tb_fixture('tb_mkinv_fixed-fwd.fif'));
  turned = fwd;
  turned.source_nn = fixed.source_nn(kron((1:fwd.nsource).', [1; 1; 1]), :);
  lost = fwd;
  lost.info.chs = lost.info.chs(2:end);
  lost.info.ch_names = lost.info.ch_names(2:end);
  other = cov;
  other.names = strcat('X', cov.names);
  make = @(varargin) @() zor_make_inverse(varargin{:});
  tb_error_table({
    'too few arguments', make(info, fwd), 'zor:badArgument', 'give the info'
    'not an info', make(1, fwd, cov), 'zor:badArgument', 'measurement info'
    'not a forward solution', make(info, cov, cov), 'zor:badArgument', 'forward solution'
    'not a covariance', make(info, fwd, fwd), 'zor:badArgument', 'noise covariance'
    'unknown option', make(info, fwd, cov, 'snr', 3), 'zor:badArgument', 'unknown option ''snr'''
    'odd options', make(info, fwd, cov, 'loose'), 'zor:badArgument', 'name-value pairs'
    'fixed with loose', make(info, fwd, cov, 'fixed', true, 'loose', 0.2), 'zor:badArgument', 'loose must be 0'
    'loose 0, fixed false', make(info, fwd, cov, 'fixed', false, 'loose', 0), 'zor:badArgument', 'not false'
    'loose above 1', make(info, fwd, cov, 'loose', 1.5), 'zor:badArgument', 'must be in [0, 1]'
    'loose of another kind', make(info, fwd, cov, 'loose', 'free'), 'zor:badArgument', 'loose must be'
    'loose fields', make(info, fwd, cov, 'loose', struct('volume', 1)), 'zor:badArgument', 'fields surface'
    'loose on a volume', make(info, vol, cov, 'loose', 0.5), 'zor:badArgument', 'volume source space'
    'fixed on a volume', make(info, vol, cov, 'fixed', true, 'depth', []), 'zor:badArgument', 'volume source space'
    'negative depth', make(info, fwd, cov, 'depth', -1), 'zor:badArgument', 'depth must be >= 0'
    'depth of another kind', make(info, fwd, cov, 'depth', 'deep'), 'zor:badArgument', 'depth must be'
    'fixed forward, loose', make(info, fixed, cov, 'loose', 0.2, 'depth', []), 'zor:badArgument', 'only a fixed-orientation'
    'fixed forward, depth', make(info, fixed, cov, 'fixed', true), 'zor:badArgument', 'depth weighting needs'
    'channels its info lacks', make(info, lost, cov), 'zor:badArgument', 'not in its info (MEG 0011)'
    'turned free forward', make(info, turned, cov), 'zor:badArgument', 'x, y, z'
    'rank too large', make(info, fwd, cov, 'rank', struct('meg', 100)), 'zor:badArgument', 'exceeds the number of channels (47)'
    'rank of no type', make(info, fwd, cov, 'rank', struct('seeg', 1)), 'zor:badArgument', 'seeg is not one'
    'rank word', make(info, fwd, cov, 'rank', 'auto'), 'zor:badArgument', 'rank must be'
    'use_cps', make(info, fwd, cov, 'use_cps', 'yes'), 'zor:badArgument', 'use_cps must be'
    'no common channel', make(info, fwd, other), 'zor:badArgument', 'no channel of the info'
  });
end

function args = options(c)
  % MNE's keyword arguments of the case as name-value pairs.
  args = {};
  names = c.opt_names;
  if ischar(names)
    names = {names};
  end
  for k = 1:numel(names)
    v = c.opts.(names{k});
    if any(strcmp(names{k}, {'fixed', 'use_cps'}))
      v = logical(v);
    end
    args = [args, {names{k}, v}]; %#ok<AGROW>
  end
end

function check_operator(inv, c)
  what = @(f) sprintf('%s: %s', c.name, f);
  ref = zor_read_inverse(tb_fixture(['tb_mkinv_' c.name '-inv.fif']));
  assert(isequal(fieldnames(inv), fieldnames(ref)), what('the fields are not those zor_read_inverse gives'));
  for f = {'nchan', 'nsource', 'methods', 'source_ori', 'coord_frame'}
    assert(inv.(f{1}) == c.(f{1}), what(sprintf('%s %g, MNE %g', f{1}, inv.(f{1}), c.(f{1}))));
  end
  assert(inv.nave == 1 && strcmp(inv.units, 'Am') && ~inv.eigen_leads_weighted && isempty(inv.fmri_prior), ...
         what('nave, units, eigen_leads_weighted, fmri_prior'));
  tb_near(inv.sing, c.sing(:), 1e-8, what('sing'));
  assert(issparse(inv.source_cov.data) && inv.source_cov.is_diag, what('source_cov is not sparse diagonal'));
  tb_near(full(diag(inv.source_cov.data)), c.source_cov(:), 1e-8, what('source_cov'));
  for f = {'depth_prior', 'orient_prior'}
    p = c.(f{1});
    if p.none
      assert(isempty(inv.(f{1})), what([f{1} ' is not []']));
    else
      tb_near(full(diag(inv.(f{1}).data)), p.data(:), 1e-8, what(f{1}));
    end
  end
  nc = inv.noise_cov;
  tb_near(sort(nc.eig(:)), sort(c.noise_eig(:)), 1e-8, what('noise_cov eig'));
  assert(sum(nc.eig > 0) == sum(c.noise_eig > 0), what('the whitener''s rank'));
  assert(isequal(nc.data, c.noise_data), what('noise_cov data'));
  assert(isequal(nc.names(:), cellstr(c.noise_names(:))), what('noise_cov names'));
  assert(isequal(sort(nc.bads(:)), sort(cellstr(c.noise_bads(:)))) || (isempty(nc.bads) && isempty(c.noise_bads)), ...
         what('noise_cov bads'));
  assert(isequal(inv.eigen_fields.col_names(:), cellstr(c.ch_names(:))), what('eigen_fields channels'));
  assert(isequal(inv.info.ch_names(:), cellstr(c.info_ch_names(:))) && isempty(inv.info.bads), what('info channels'));
  assert(numel(inv.projs) == c.nprojs, what('projectors'));
  assert(isequal(size(inv.eigen_leads.data), [inv.eigen_leads.nrow inv.eigen_leads.ncol]) && ...
         isequal(size(inv.eigen_fields.data), [inv.eigen_fields.nrow inv.eigen_fields.ncol]), what('named matrices'));
  % The orientations: all of them for fixed and x, y, z operators, the
  % normals of a loose or free surface-oriented one.
  nn = c.source_nn;
  if inv.source_ori == 1 || isequal(nn, repmat(eye(3), inv.nsource, 1))
    tb_near(inv.source_nn, nn, 1e-8, what('source_nn'));
  else
    tb_near(inv.source_nn(3:3:end, :), nn(3:3:end, :), 1e-8, what('source_nn normals'));
    T = inv.source_nn;
    for j = 1:3:size(T, 1)
      B = T(j:j + 2, :);
      assert(norm(B * B.' - eye(3)) < 1e-12, what('source_nn blocks are not orthonormal'));
    end
  end
end
