function test_tb_inverse()
  % Inverse operators and source estimates against MNE-Python, on the
  % operators, data and answers of tests/fixtures/make_inverse_fixtures.py:
  % what read_inverse_operator reads, equal (the float32 decomposition as
  % stored, single as MNE keeps it float32); and one table of estimates, a row each operator (surface and
  % volume spaces; fixed, loose and free; with and without depth; MEG, EEG,
  % both; a diagonal noise covariance), method, pick_ori MNE allows for it,
  % lambda2 and data (an evoked set, a raw range, epochs), within 1e-10 of
  % the largest magnitude of MNE's estimate, computed in double on the
  % stored values; and an operator whose float-stored matrices are held in
  % single precision, which estimates as the same operator in double.
  A = load(tb_fixture('tb_inv_answers.mat'));
  ops = fieldnames(A.read);
  invs = struct();
  for k = 1:numel(ops)
    file = tb_fixture(['tb_inv_' ops{k} '-inv.fif']);
    invs.(ops{k}) = zor_read_inverse(file);
    check_read(invs.(ops{k}), A.read.(ops{k}), ops{k});
  end
  gz = zor_read_inverse(tb_fixture('tb_inv_loose-inv.fif.gz'));
  assert(isequaln(gz, invs.loose), 'the gzipped operator reads otherwise');
  % What the source spaces hold beyond MNE's read values: those of the
  % source-space reader, moved into the operator's frame.
  src = zor_read_source_spaces(tb_fixture('tb_inv_loose-inv.fif'));
  assert(isequal(fieldnames(src), fieldnames(invs.loose.src)), 'the source spaces'' fields');
  for k = 1:numel(src)
    for key = setdiff(fieldnames(src), {'rr', 'nn', 'coord_frame', 'id'})'
      assert(isequaln(src(k).(key{1}), invs.loose.src(k).(key{1})), 'space %d %s', k, key{1});
    end
  end

  % The MRI-to-head transform stored the other way round (frames and the
  % transform and its inverse swapped): the operator and its info get the
  % same transform, turned round, to within rounding.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  F = tb_bytes(tb_fixture('tb_inv_loose-inv.fif'));
  [fk, fpos] = tb_list(F);
  at = fpos(fk == 222) + 16;
  p = at(arrayfun(@(q) isequal(F(q + (1:8)), uint8([0 0 0 5 0 0 0 4])), at));
  assert(numel(p) == 1, 'the operator''s MRI-to-head transform');
  F(p + (1:104)) = F(p + [5:8 1:4 57:104 9:56]);
  got = zor_read_inverse(tb_write(fullfile(tmp, 'turned-inv.fif'), F));
  for t = {got.mri_head_t, got.info.mri_head_t}
    assert(t{1}.from == 5 && t{1}.to == 4, 'turned transform: frames %d to %d', t{1}.from, t{1}.to);
    tb_near(t{1}.trans, invs.loose.mri_head_t.trans, 1e-6, 'turned transform');
  end

  % Source spaces stored in MRI coordinates (their frame tags changed) are
  % moved into the operator's head frame by the MRI-to-head transform.
  F = tb_bytes(tb_fixture('tb_inv_loose-inv.fif'));
  [fk, fpos] = tb_list(F);
  frames = fpos(fk == 3506);
  for q = frames(1:end - 1)     % the last is the operator's own
    assert(isequal(F(q + 17:q + 20), uint8([0 0 0 4])), 'a source space not stored in head coordinates');
    F(q + 20) = 5;
  end
  got = zor_read_inverse(tb_write(fullfile(tmp, 'mri-src-inv.fif'), F));
  T = got.mri_head_t.trans;
  for k = 1:numel(got.src)
    s = invs.loose.src(k);
    assert(got.src(k).coord_frame == 4, 'space %d not moved into head coordinates', k);
    tb_near(got.src(k).rr, bsxfun(@plus, s.rr * T(1:3, 1:3).', T(1:3, 4).'), 1e-12, sprintf('moved space %d', k));
    tb_near(got.src(k).nn, s.nn * T(1:3, 1:3).', 1e-12, sprintf('moved space %d normals', k));
  end

  ev = zor_read_evoked(tb_fixture('tb_inv-ave.fif'));
  assert(ev(1).nave ~= 1, 'the evoked fixture must have nave > 1 to test its scaling');
  raw = zor_raw_open(tb_fixture('tb_inv-raw.fif'));
  assert(raw.first_samp > 0, 'the raw fixture must start after sample 0');
  ep = zor_read_epochs(tb_fixture('tb_inv-epo.fif'));
  cases = A.cases;
  seen = {};
  for k = 1:numel(cases)
    c = cases{k};
    inv = invs.(c.op);
    what = sprintf('%s %s %s pick_ori=''%s'' lambda2=%g', c.op, c.kind, c.method, c.pick_ori, c.lambda2);
    switch c.kind
      case 'evoked'
        stc = zor_apply_inverse(ev(1), inv, c.lambda2, c.method, 'pick_ori', c.pick_ori);
        ref = {c.stc};
      case 'raw'
        stc = zor_apply_inverse(raw, inv, c.lambda2, c.method, 'pick_ori', c.pick_ori, ...
                                'first', c.first, 'last', c.last);
        ref = {c.stc};
      case 'epochs'
        stc = zor_apply_inverse(ep, inv, c.lambda2, c.method, 'pick_ori', c.pick_ori);
        ref = c.stc;
        if isstruct(ref)
          ref = num2cell(ref);
        end
    end
    assert(isequal(size(stc), [1 numel(ref)]), '%s: %d estimates for %d', what, numel(stc), numel(ref));
    for e = 1:numel(ref)
      check_stc(stc(e), ref{e}, strcmp(c.pick_ori, 'vector'), sprintf('%s, estimate %d', what, e));
    end
    seen{end + 1} = [c.kind ' ' c.pick_ori ' ' c.method]; %#ok<AGROW>
  end
  % The table covers every method, pick_ori and kind of data.
  for kind = {'evoked', 'raw', 'epochs'}
    for m = {'MNE', 'dSPM', 'sLORETA'}
      for ori = {'', 'normal', 'vector'}
        assert(any(strcmp(seen, [kind{1} ' ' ori{1} ' ' m{1}])), 'no case of %s %s %s', kind{1}, ori{1}, m{1});
      end
    end
  end

  % The default range of a recording is all of it, from its time 0; an
  % explicit default pick_ori is the combined one.
  whole = zor_apply_inverse(raw, invs.fixed, 1 / 9, 'dSPM');
  part = zor_apply_inverse(raw, invs.fixed, 1 / 9, 'dSPM', 'first', 11, 'last', 30, 'pick_ori', []);
  assert(size(whole.data, 2) == raw.n_times && whole.tmin == 0, 'the whole recording');
  assert(part.tmin == 10 / raw.sfreq, 'a range''s tmin');
  tb_near(part.data, whole.data(:, 11:30), 1e-13, 'a range against the whole recording');
  % A recording read in column blocks (many samples through a large
  % free kernel) gives what one product gives.
  K = zor_apply_inverse(raw, invs.vol, 0.5, 'sLORETA', 'pick_ori', 'vector');
  F = zor_apply_inverse(raw, invs.vol, 0.5, 'sLORETA');
  tb_near(F.data, squeeze(sqrt(sum(K.data .^ 2, 2))), 1e-12, 'combined against the vector estimate');

  % An operator whose float-stored matrices are held in single precision
  % (the values as stored, exactly) gives the same estimates, bit for bit:
  % it is worked on in double.
  for op = {'loose', 'fixed', 'vol'}
    inv = invs.(op{1});
    one = inv;
    one.eigen_leads.data = single(inv.eigen_leads.data);
    one.eigen_fields.data = single(inv.eigen_fields.data);
    one.sing = single(inv.sing);
    one.source_nn = single(inv.source_nn);
    assert(isequal(double(one.eigen_leads.data), inv.eigen_leads.data), '%s: not float-stored', op{1});
    for ori = {'', 'vector'}
      a = zor_apply_inverse(ev(1), inv, single(1 / 9), 'sLORETA', 'pick_ori', ori{1});
      b = zor_apply_inverse(ev(1), one, single(1 / 9), 'sLORETA', 'pick_ori', ori{1});
      c = zor_apply_inverse(ep, one, 1 / 9, 'dSPM', 'pick_ori', ori{1});
      d = zor_apply_inverse(ep, inv, 1 / 9, 'dSPM', 'pick_ori', ori{1});
      assert(isa(b.data, 'double') && isequal(a.data, b.data) && isequal({c.data}, {d.data}), ...
             '%s pick_ori ''%s'': a single-precision operator estimates otherwise', op{1}, ori{1});
    end
  end
end

function check_read(inv, m, name)
  what = @(f) sprintf('%s: %s', name, f);
  % What the file stores as floats comes in its own precision; the
  % covariances (sparse when diagonal) and the rest are doubles.
  kept = {'source_nn', inv.source_nn; 'sing', inv.sing; 'eigen_leads', inv.eigen_leads.data; ...
          'eigen_fields', inv.eigen_fields.data};
  for k = 1:size(kept, 1)
    assert(isa(kept{k, 2}, 'single'), what([kept{k, 1} ' is ' class(kept{k, 2}) ', not single']));
  end
  assert(isa(inv.noise_cov.data, 'double') && isa(inv.noise_cov.eigvec, 'double') && ...
         isa(inv.source_cov.data, 'double') && isa(inv.src(1).rr, 'double'), what('covariances and spaces double'));
  for f = {'methods', 'source_ori', 'nsource', 'nchan', 'coord_frame', 'nave'}
    same(inv.(f{1}), m.(f{1}), what(f{1}));
  end
  same(inv.source_nn, m.source_nn, what('source_nn'));
  same(inv.sing, m.sing(:), what('sing'));
  assert(inv.eigen_leads_weighted == logical(m.eigen_leads_weighted), what('eigen_leads_weighted'));
  for f = {'eigen_leads', 'eigen_fields'}
    a = inv.(f{1});
    b = m.(f{1});
    same(a.data, b.data, what(f{1}));
    assert(a.nrow == b.nrow && a.ncol == b.ncol && isequal(size(a.data), [a.nrow a.ncol]), what([f{1} ' size']));
    names(a.row_names, b.row_names, what([f{1} ' row_names']));
    names(a.col_names, b.col_names, what([f{1} ' col_names']));
  end
  for f = {'noise_cov', 'source_cov', 'orient_prior', 'depth_prior', 'fmri_prior'}
    a = inv.(f{1});
    b = m.(f{1});
    if b.none
      assert(isempty(a) && isnumeric(a), what([f{1} ' is not []']));
      continue;
    end
    assert(a.is_diag == logical(b.diag) && a.dim == size(a.data, 1), what([f{1} ' diagonal or size']));
    if a.is_diag
      assert(issparse(a.data) && nnz(a.data - diag(diag(a.data))) == 0, what([f{1} ' sparse diagonal']));
      same(full(diag(a.data)), b.data(:), what(f{1}));
    else
      same(a.data, b.data, what(f{1}));
    end
    names(a.names, b.names, what([f{1} ' names']));
    names(a.bads, b.bads, what([f{1} ' bads']));
    same(a.nfree, b.nfree, what([f{1} ' nfree']));
    same(a.eig(:), b.eig(:), what([f{1} ' eig']));
    same(a.eigvec, b.eigvec, what([f{1} ' eigvec']));
    assert(numel(a.projs) == b.nprojs, what([f{1} ' projs']));
  end
  assert(numel(inv.src) == numel(m.src), what('number of source spaces'));
  for k = 1:numel(inv.src)
    s = inv.src(k);
    r = m.src{k};
    same(s.rr, r.rr, what(sprintf('src %d rr', k)));
    same(s.nn, r.nn, what(sprintf('src %d nn', k)));
    same(s.vertno(:), r.vertno(:) + 1, what(sprintf('src %d vertno', k)));
    assert(s.coord_frame == r.coord_frame && s.id == r.id && strcmp(s.type, r.type), what(sprintf('src %d', k)));
  end
  t = inv.mri_head_t;
  assert(t.from == m.mri_head_t.from_ && t.to == m.mri_head_t.to, what('mri_head_t frames'));
  same(t.trans, m.mri_head_t.trans, what('mri_head_t'));
  assert(isequal(inv.info.mri_head_t, t), what('info.mri_head_t'));
  assert(strcmp(inv.units, m.units), what('units'));
  names(inv.info.ch_names, m.info_ch_names, what('info ch_names'));
  names(inv.info.bads, m.info_bads, what('info bads'));
  assert(numel(inv.projs) == numel(m.projs), what('number of projectors'));
  for k = 1:numel(inv.projs)
    p = inv.projs(k);
    r = m.projs{k};
    assert(strcmp(p.desc, r.desc) && p.kind == r.kind && p.active == r.active, what(sprintf('projector %d', k)));
    names(p.col_names, r.col_names, what(sprintf('projector %d channels', k)));
    same(p.data, r.data, what(sprintf('projector %d vectors', k)));
  end
end

function check_stc(s, r, vector, what)
  if iscell(r)
    r = r{1};
  end
  assert(isequal(size(s.data), size(r.data)), '%s: data %s, MNE %s', what, mat2str(size(s.data)), ...
         mat2str(size(r.data)));
  assert(~vector || size(s.data, 2) == 3, '%s: a vector estimate is not n x 3 x t', what);
  tb_near(s.data, r.data, 1e-10, what);
  assert(numel(s.vertices) == numel(r.vertices), '%s: vertex sets', what);
  for k = 1:numel(s.vertices)
    same(s.vertices{k}(:), r.vertices{k}(:) + 1, sprintf('%s: vertices %d', what, k));
  end
  assert(s.tmin == r.tmin && s.tstep == r.tstep, '%s: tmin %.17g tstep %.17g, MNE %.17g %.17g', what, ...
         s.tmin, s.tstep, r.tmin, r.tstep);
  assert(strcmp(s.subject, r.subject), '%s: subject', what);
end

function same(a, b, what)
  assert(isequal(size(a), size(b)) && isequaln(double(a), double(b)), '%s differs from MNE''s', what);
end

function names(a, b, what)
  if isempty(b)
    assert(isempty(a), '%s: %d names, MNE none', what, numel(a));
    return;
  end
  assert(iscell(a) && isequal(a(:), cellstr(b(:))), '%s differ from MNE''s', what);
end
