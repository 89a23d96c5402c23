function test_tb_anatomy()
  % The anatomy readers against MNE-Python, field by field, on the generated
  % BEM, source-space and forward files and on the real surfaces that MNE
  % ships (read from their installed place). Stored values must be equal;
  % values MNE computes on reading (normals of surfaces stored without them,
  % source spaces moved into head coordinates) to within rounding.
  shipped = '/usr/lib/python3/dist-packages/mne/data/fsaverage';
  bems = {tb_fixture('tb_bem3-bem.fif'), tb_fixture('tb_nonormals-bem.fif'), ...
          tb_fixture('tb_bem3-bem-sol.fif'), fullfile(shipped, 'fsaverage-inner_skull-bem.fif'), ...
          fullfile(shipped, 'fsaverage-head.fif')};
  for k = 1:numel(bems)
    check_bem(bems{k});
  end
  s = zor_read_bem(tb_fixture('tb_nonormals-bem.fif'));
  assert(~any([s.normals_stored]), 'the surfaces without normals say they have some');
  % Computed normals keep the bits they always had: the formula below.
  for k = 1:numel(s)
    same(s(k).nn, normals_reference(s(k).rr, s(k).tris), sprintf('surface %d normals', s(k).id));
  end
  s = zor_read_bem(tb_fixture('tb_bem3-bem.fif'));
  assert(all([s.normals_stored]) && isequal([s.id], [4 3 1]), 'three-layer ids or normals');

  for name = {'tb_vol-src.fif', 'tb_discrete-src.fif', 'tb_surf-src.fif', 'tb_free-fwd.fif'}
    file = tb_fixture(name{1});
    [src, env] = zor_read_source_spaces(file);
    m = mne_read('src', file, 'mne_read_anatomy.py');
    check_srcs(src, m, 0, name{1});
    assert(strcmp(env.working_dir, m.working_dir) && strcmp(env.command_line, m.command_line), ...
           '%s: environment', name{1});
  end
  src = zor_read_source_spaces(tb_fixture('tb_vol-src.fif'));
  assert(strcmp(src.type, 'vol') && ~isempty(src.interpolator) && numel(src.neighbor_vert) == src.np, ...
         'the volume fixture lost its grid data');
  src = zor_read_source_spaces(tb_fixture('tb_surf-src.fif'));
  assert(issparse(src(1).dist) && nnz(src(1).dist) > 0 && ~isempty(src(1).use_tris), ...
         'the surface fixture lost its distances or use triangulation');

  for name = {'tb_free-fwd.fif', 'tb_fixed-fwd.fif', 'tb_eeg-fwd.fif', 'tb_big-fwd.fif', 'tb_bigmix-fwd.fif'}
    check_fwd(tb_fixture(name{1}), name{1});
  end
  % The forward's source spaces are those the source-space reader gives,
  % class and shape too (MNE's values above are compared flattened), but
  % for what the forward changes: the frame, and the ids MNE replaces.
  for name = {'tb_free-fwd.fif', 'tb_fixed-fwd.fif', 'tb_eeg-fwd.fif'}
    fwd = zor_read_forward(tb_fixture(name{1}));
    src = zor_read_source_spaces(tb_fixture(name{1}));
    keys = setdiff(fieldnames(src), {'rr', 'nn', 'coord_frame', 'id'});
    assert(isequal(fieldnames(fwd.src), fieldnames(src)), '%s: the fields of the source spaces', name{1});
    for k = 1:numel(src)
      for key = keys'
        a = fwd.src(k).(key{1});
        b = src(k).(key{1});
        assert(strcmp(class(a), class(b)) && isequal(size(a), size(b)) && issparse(a) == issparse(b) && ...
               isequaln(a, b), '%s: space %d %s differs from the source-space reader''s', name{1}, k, key{1});
      end
    end
  end
  fwd = zor_read_forward(tb_fixture('tb_free-fwd.fif'));
  assert(strcmp(fwd.source_ori, 'free') && any(strncmp(fwd.ch_names, 'EEG', 3)) && ...
         any(strncmp(fwd.ch_names, 'MEG', 3)), 'the free forward lost a part');
  fwd = zor_read_forward(tb_fixture('tb_fixed-fwd.fif'));
  assert(strcmp(fwd.source_ori, 'fixed') && size(fwd.sol, 2) == fwd.nsource, 'the fixed forward');

  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  % The MRI-to-head transform stored the other way round (head to MRI:
  % frames swapped, the transform and its inverse swapped): the solution
  % and its info get the same transform, turned round, to within rounding.
  F = tb_bytes(tb_fixture('tb_free-fwd.fif'));
  [fk, fpos] = tb_list(F);
  p = fpos(find(fk == 222, 1)) + 16;
  F(p + (1:104)) = F(p + [5:8 1:4 57:104 9:56]);
  turned = tb_write(fullfile(tmp, 'turned-fwd.fif'), F);
  want = zor_read_forward(tb_fixture('tb_free-fwd.fif'));
  got = zor_read_forward(turned);
  for t = {got.mri_head_t, got.info.mri_head_t}
    assert(t{1}.from == 5 && t{1}.to == 4, 'turned transform: frames %d to %d', t{1}.from, t{1}.to);
    near(t{1}.trans, want.mri_head_t.trans, 1e-6, 'turned transform');
  end
  near(got.source_rr, want.source_rr, 1e-6, 'turned transform: sources');
  same(got.sol, want.sol, 'turned transform: solution');

  % Gzipped files read as the plain ones.
  for name = {'tb_bem3-bem.fif', 'tb_surf-src.fif', 'tb_free-fwd.fif'}
    copyfile(tb_fixture(name{1}), fullfile(tmp, name{1}));
    gzip(fullfile(tmp, name{1}));
    gz = fullfile(tmp, [name{1} '.gz']);
    readers = {@zor_read_bem, @zor_read_source_spaces, @zor_read_forward};
    r = readers{find(~cellfun('isempty', regexp(name{1}, {'bem', 'src', 'fwd'})), 1)};
    assert(isequaln(r(gz), r(tb_fixture(name{1}))), '%s: gzipped copy reads differently', name{1});
  end
end

function check_bem(file)
  s = zor_read_bem(file);
  m = mne_read('bem', file, 'mne_read_anatomy.py');
  [~, name] = fileparts(file);
  assert(isequal(size(s), [1 m.n]), '%s: %d surfaces, MNE %d', name, numel(s), m.n);
  for k = 1:m.n
    e = m.(sprintf('item%d', k));
    what = sprintf('%s surface %d', name, k);
    for key = {'id', 'sigma', 'np', 'ntri', 'coord_frame', 'rr'}
      same(s(k).(key{1}), e.(key{1}), [what ' ' key{1}]);
    end
    same(s(k).tris, e.tris + 1, [what ' tris']);
    if s(k).normals_stored
      same(s(k).nn, e.nn, [what ' nn']);
    else
      near(s(k).nn, e.nn, 1e-14, [what ' nn (computed)']);
    end
  end
end

function check_srcs(src, m, rel, name)
  % rel = 0: stored values, equal; else rr and nn to within rel.
  assert(isequal(size(src), [1 m.n]), '%s: %d source spaces, MNE %d', name, numel(src), m.n);
  for k = 1:m.n
    s = src(k);
    e = m.(sprintf('item%d', k));
    what = sprintf('%s space %d', name, k);
    assert(strcmp(s.type, e.type), '%s: type %s, MNE %s', what, s.type, e.type);
    for key = {'id', 'np', 'ntri', 'nuse', 'nuse_tri', 'coord_frame', 'nearest_dist', ...
               'dist_limit', 'shape', 'mri_width', 'mri_height', 'mri_depth'}
      if e.(['has_' key{1}])
        same(s.(key{1})(:), e.(key{1})(:), [what ' ' key{1}]);
      else
        assert(isempty(s.(key{1})), '%s: %s where MNE has none', what, key{1});
      end
    end
    if rel == 0
      same(s.rr, e.rr, [what ' rr']);
      same(s.nn, e.nn, [what ' nn']);
    else
      near(s.rr, e.rr, rel, [what ' rr']);
      near(s.nn, e.nn, rel, [what ' nn']);
    end
    same(s.inuse, logical(e.inuse(:)), [what ' inuse']);
    assert(islogical(s.inuse) && iscolumn(s.inuse) || isempty(s.inuse), '%s: inuse shape', what);
    % Indices: MNE's are 0-based.
    for key = {'vertno', 'tris', 'use_tris', 'nearest'}
      if e.(['has_' key{1}])
        same(s.(key{1})(:), e.(key{1})(:) + 1, [what ' ' key{1}]);
      else
        assert(isempty(s.(key{1})), '%s: %s where MNE has none', what, key{1});
      end
    end
    assert(size(s.vertno, 1) == 1, '%s: vertno is not a row', what);
    if e.has_dist
      assert(issparse(s.dist), '%s: dist not sparse', what);
      same(full(s.dist), full(e.dist), [what ' dist']);
    else
      assert(isempty(s.dist), '%s: dist where MNE has none', what);
    end
    if e.has_interpolator
      same(full(s.interpolator), full(e.interpolator), [what ' interpolator']);
    else
      assert(isempty(s.interpolator), '%s: interpolator where MNE has none', what);
    end
    for key = {'src_mri_t', 'vox_mri_t', 'mri_ras_t'}
      if e.(['has_' key{1}])
        same_trans(s.(key{1}), e.(key{1}), [what ' ' key{1}]);
      else
        assert(isempty(s.(key{1})), '%s: %s where MNE has none', what, key{1});
      end
    end
    for key = {'subject_his_id', 'mri_file', 'mri_volume_name', 'seg_name'}
      if e.(['has_' key{1}])
        assert(strcmp(s.(key{1}), e.(key{1})), '%s: %s "%s", MNE "%s"', what, key{1}, s.(key{1}), e.(key{1}));
      else
        assert(isempty(s.(key{1})), '%s: %s where MNE has none', what, key{1});
      end
    end
    if e.has_neighbor_vert
      assert(numel(s.neighbor_vert) == numel(e.neighbor_vert), '%s: neighbour lists', what);
      for p = 1:numel(e.neighbor_vert)
        same(s.neighbor_vert{p}(:), e.neighbor_vert{p}(:) + 1, sprintf('%s neighbours of %d', what, p));
      end
    else
      assert(isempty(s.neighbor_vert), '%s: neighbours where MNE has none', what);
    end
  end
end

function check_fwd(file, name)
  fwd = zor_read_forward(file);
  m = mne_read('fwd', file, 'mne_read_anatomy.py');
  same(fwd.sol, m.sol, [name ' sol']);
  assert(isequal(fwd.ch_names, m.row_names), '%s: channel names', name);
  for key = {'nchan', 'nsource', 'coord_frame'}
    same(fwd.(key{1}), m.(key{1}), [name ' ' key{1}]);
  end
  oris = {'fixed', 'free'};
  assert(strcmp(fwd.source_ori, oris{m.source_ori}), '%s: source_ori %s', name, fwd.source_ori);
  same(fwd.surf_ori, m.surf_ori ~= 0, [name ' surf_ori']);
  near(fwd.source_rr, m.source_rr, 1e-12, [name ' source_rr']);
  near(fwd.source_nn, m.source_nn, 1e-12, [name ' source_nn']);
  assert(isempty(fwd.sol_grad) == ~m.has_sol_grad, '%s: sol_grad', name);
  same_trans(fwd.mri_head_t, m.mri_head_t, [name ' mri_head_t']);
  check_srcs(fwd.src, m.src, 1e-12, [name ' src']);
  i = fwd.info;
  e = m.info;
  same(i.nchan, e.nchan, [name ' info.nchan']);
  assert(isequal(i.ch_names, e.ch_names) && isequal(i.bads, e.bads), '%s: info names or bads', name);
  assert(isequal({i.chs.ch_name}, e.ch_ch_name), '%s: channel record names', name);
  for key = {'scanno', 'logno', 'kind', 'range', 'cal', 'coil_type', 'unit', 'unit_mul', 'coord_frame'}
    same([i.chs.(key{1})], e.(['ch_' key{1}]), [name ' chs.' key{1}]);
  end
  same([i.chs.loc], e.ch_loc, [name ' chs.loc']);
  same_trans(i.mri_head_t, e.mri_head_t, [name ' info.mri_head_t']);
  for key = {'dev_head_t', 'ctf_head_t'}
    if e.(['has_' key{1}])
      same_trans(i.(key{1}), e.(key{1}), [name ' info.' key{1}]);
    else
      assert(isempty(i.(key{1})), '%s: %s where MNE has none', name, key{1});
    end
  end
  for key = {'mri_file', 'meas_file', 'working_dir', 'command_line'}
    assert(strcmp(i.(key{1}), e.(key{1})), '%s: info.%s "%s", MNE "%s"', name, key{1}, i.(key{1}), e.(key{1}));
  end
  same(double(i.custom_ref_applied), e.custom_ref_applied, [name ' custom_ref_applied']);
  for key = {'meas_id', 'mri_id'}
    if e.(['has_' key{1}])
      a = i.(key{1});
      b = e.(key{1});
      same([a.version a.machid a.secs a.usecs], [b.version b.machid(:)' b.secs b.usecs], [name ' ' key{1}]);
    else
      assert(isempty(i.(key{1})), '%s: %s where MNE has none', name, key{1});
    end
  end
end

function nn = normals_reference(rr, tris)
  % Each triangle's unit normal (edges from its first corner) added to its
  % corners, corner column by corner column, the sums scaled to unit length.
  n = size(rr, 1);
  r1 = rr(tris(:, 1), :);
  a = rr(tris(:, 2), :) - r1;
  b = rr(tris(:, 3), :) - r1;
  tn = unit_rows([a(:, 2) .* b(:, 3) - a(:, 3) .* b(:, 2), a(:, 3) .* b(:, 1) - a(:, 1) .* b(:, 3), ...
                  a(:, 1) .* b(:, 2) - a(:, 2) .* b(:, 1)]);
  nn = zeros(n, 3);
  for corner = 1:3
    for c = 1:3
      nn(:, c) = nn(:, c) + accumarray(tris(:, corner), tn(:, c), [n 1]);
    end
  end
  nn = unit_rows(nn);
end

function v = unit_rows(v)
  len = sqrt(v(:, 1) .^ 2 + v(:, 2) .^ 2 + v(:, 3) .^ 2);
  ok = len > 0;
  v(ok, :) = bsxfun(@rdivide, v(ok, :), len(ok));
end

function same(a, b, what)
  assert(isa(a, 'double') || islogical(a), '%s: class %s, not double', what, class(a));
  assert(isequal(size(a), size(b)), '%s: size %s, MNE %s', what, mat2str(size(a)), mat2str(size(b)));
  assert(isequal(a, b), '%s: values differ (largest difference %g)', what, max(abs(double(a(:)) - double(b(:)))));
end

function near(a, b, rel, what)
  assert(isequal(size(a), size(b)), '%s: size %s, MNE %s', what, mat2str(size(a)), mat2str(size(b)));
  scale = max(abs(b(:)));
  err = max(abs(a(:) - b(:)));
  assert(isempty(err) || err <= rel * scale, '%s: differs by %g of %g (allowed %g relative)', what, err, scale, rel);
end

function same_trans(t, e, what)
  assert(isstruct(t) && t.from == e.from_ && t.to == e.to, '%s: frames', what);
  same(t.trans, e.trans, [what ' matrix']);
end
