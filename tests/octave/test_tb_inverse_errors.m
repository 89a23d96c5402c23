function test_tb_inverse_errors()
  % zor_read_inverse on files of another kind and on operators damaged in
  % one value each, and zor_apply_inverse on every argument it refuses: one
  % row a case, with the zor: identifier and message fragment it must get
  % (the argument checks come before anything is computed).
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  write = @(name, bytes) tb_write(fullfile(tmp, name), bytes);
  file = tb_fixture('tb_inv_loose-inv.fif');
  B = tb_bytes(file);
  [kind, pos] = tb_list(B);
  last = @(k) pos(find(kind == k, 1, 'last'));
  % The operator block's own counts come after the source spaces' tags of
  % the same kinds.
  few = write('few-inv.fif', setint(B, last(3512), 83));
  ori = write('ori-inv.fif', setint(B, last(3521), 7));
  frame = write('frame-inv.fif', setint(B, last(3506), 1));
  nosing = write('nosing-inv.fif', setkind(B, last(3542), 3999));
  noleads = write('noleads-inv.fif', setkind(B, last(3540), 3999));
  cut = write('cut-inv.fif', B(1:round(numel(B) / 2)));
  read = @(f) @() zor_read_inverse(f);
  tb_error_table({
    'a forward solution', read(tb_fixture('tb_free-fwd.fif')), 'zor:wrongKind', 'not an inverse operator'
    'a covariance', read(tb_fixture('tb_full-cov.fif')), 'zor:wrongKind', 'not an inverse operator'
    'no file', read(fullfile(tmp, 'none-inv.fif')), 'zor:fileNotFound', 'none-inv.fif'
    'cut short', read(cut), 'zor:truncated', 'cut-inv.fif'
    'sources and eigenleads', read(few), 'zor:badStructure', 'eigenleads are 252 x 62 for 249'
    'source orientation', read(ori), 'zor:badStructure', 'source orientation is 7'
    'coordinate frame', read(frame), 'zor:badStructure', 'not head or MRI'
    'no singular values', read(nosing), 'zor:badStructure', 'lacks its singular values'
    'no eigenleads', read(noleads), 'zor:badStructure', 'lacks its eigenleads'
  });

  inv = zor_read_inverse(file);
  fixed = zor_read_inverse(tb_fixture('tb_inv_fixed-inv.fif'));
  vol = zor_read_inverse(tb_fixture('tb_inv_vol-inv.fif'));
  ev = zor_read_evoked(tb_fixture('tb_inv-ave.fif'));
  ev = ev(1);
  raw = zor_raw_open(tb_fixture('tb_inv-raw.fif'));
  ep = zor_read_epochs(tb_fixture('tb_inv-epo.fif'));
  % The data without one of the operator's channels.
  gone = inv.noise_cov.names{5};
  keep = ~strcmp(ev.info.ch_names, gone);
  short = ev;
  short.data = ev.data(keep, :);
  short.info.ch_names = ev.info.ch_names(keep);
  other = inv;
  other.eigen_fields.col_names([1 2]) = other.eigen_fields.col_names([2 1]);
  none = ev;
  none.nave = 0;
  undecomposed = inv;
  undecomposed.noise_cov.eig = [];
  apply = @(varargin) @() zor_apply_inverse(varargin{:});
  tb_error_table({
    'unknown method', apply(ev, inv, 1 / 9, 'dspm'), 'zor:badArgument', 'unknown method ''dspm'''
    'eLORETA', apply(ev, inv, 1 / 9, 'eLORETA'), 'zor:badArgument', 'unknown method'
    'method not text', apply(ev, inv, 1 / 9, 2), 'zor:badArgument', 'unknown method of class double'
    'negative lambda2', apply(ev, inv, -0.1, 'MNE'), 'zor:badArgument', 'lambda2'
    'NaN lambda2', apply(ev, inv, NaN, 'MNE'), 'zor:badArgument', 'lambda2'
    'infinite lambda2', apply(ev, inv, Inf, 'MNE'), 'zor:badArgument', 'lambda2'
    'two lambda2', apply(ev, inv, [1 2], 'MNE'), 'zor:badArgument', 'lambda2'
    'complex lambda2', apply(ev, inv, 1i, 'MNE'), 'zor:badArgument', 'lambda2'
    'unknown pick_ori', apply(ev, inv, 1 / 9, 'MNE', 'pick_ori', 'tangent'), 'zor:badArgument', 'unknown pick_ori ''tangent'''
    'normal on fixed', apply(ev, fixed, 1 / 9, 'MNE', 'pick_ori', 'normal'), 'zor:badArgument', 'this one is fixed'
    'normal on a volume', apply(ev, vol, 1 / 9, 'MNE', 'pick_ori', 'normal'), 'zor:badArgument', 'are vol'
    'unknown option', apply(ev, inv, 1 / 9, 'MNE', 'label', 1), 'zor:badArgument', 'unknown option ''label'''
    'odd options', apply(ev, inv, 1 / 9, 'MNE', 'pick_ori'), 'zor:badArgument', 'name-value'
    'missing channel', apply(short, inv, 1 / 9, 'MNE'), 'zor:badArgument', ['not in the data (' gone ')']
    'fields and covariance', apply(ev, other, 1 / 9, 'MNE'), 'zor:badArgument', 'different channels'
    'no eigen decomposition', apply(ev, undecomposed, 1 / 9, 'MNE'), 'zor:badArgument', 'eigen decomposition'
    'no averages', apply(none, inv, 1 / 9, 'MNE'), 'zor:badArgument', 'nave must be positive'
    'two evoked sets', apply([ev ev], inv, 1 / 9, 'MNE'), 'zor:badArgument', 'not a struct array of 2'
    'not data', apply(struct('x', 1), inv, 1 / 9, 'MNE'), 'zor:badArgument', 'one evoked set'
    'not an operator', apply(ev, struct('x', 1), 1 / 9, 'MNE'), 'zor:badArgument', 'inverse operator'
    'range past the end', apply(raw, inv, 1 / 9, 'MNE', 'last', raw.n_times + 1), 'zor:badArgument', 'last <= 400'
    'range reversed', apply(raw, inv, 1 / 9, 'MNE', 'first', 20, 'last', 10), 'zor:badArgument', 'first <= last'
    'range not whole', apply(raw, inv, 1 / 9, 'MNE', 'first', 1.5), 'zor:badArgument', 'whole samples'
    'range on evoked', apply(ev, inv, 1 / 9, 'MNE', 'first', 2), 'zor:badArgument', 'not to evoked'
    'range on epochs', apply(ep, inv, 1 / 9, 'MNE', 'last', 2), 'zor:badArgument', 'not to epochs'
  });
  % lambda2 = 0 is allowed, as MNE allows it.
  stc = zor_apply_inverse(ev, inv, 0, 'MNE');
  assert(all(isfinite(stc.data(:))), 'lambda2 = 0');
end

function B = setint(B, pos, v)
  % The first int32 of the payload of the tag at byte pos (0-based).
  B(pos + 17:pos + 20) = typecast(swapbytes(int32(v)), 'uint8');
end

function B = setkind(B, pos, k)
  % The kind of the tag at byte pos (0-based).
  B(pos + 1:pos + 4) = typecast(swapbytes(int32(k)), 'uint8');
end
