function test_tb_kinds()
  % The readers of annotation, digitization, morph-map and BEM-solution
  % files against MNE-Python on files MNE wrote (tests/fixtures/
  % make_kinds_fixtures.py), and their writers: MNE must read each file
  % written here equal to its own writing of the same content.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  script = 'mne_read_kinds.py';
  raw = tb_fixture('tb_raw_short.fif');

  % ---- Annotations ----
  for name = {'tb_k_orig-annot.fif', 'tb_k_noorig-annot.fif', 'tb_k_unsorted-annot.fif', 'tb_raw_short.fif'}
    file = tb_fixture(name{1});
    a = zor_read_annotations(file);
    m = mne_read('annot', file, script);
    same(a.onset, m.onset(:), [name{1} ' onset']);
    same(a.duration, m.duration(:), [name{1} ' duration']);
    same_names(a.description, m.description, [name{1} ' description']);
    same(a.orig_time, row(m.orig_time), [name{1} ' orig_time']);
    assert(numel(a.ch_names) == numel(m.ch_names), '%s: ch_names count', name{1});
    for k = 1:numel(a.ch_names)
      same_names(a.ch_names{k}, m.ch_names{k}, sprintf('%s ch_names{%d}', name{1}, k));
    end
    out = fullfile(tmp, strrep(name{1}, '.fif', '-annot.fif'));
    zor_write_annotations(out, a);
    check_same('annot', file, out);
  end
  a = zor_read_annotations(tb_fixture('tb_k_orig-annot.fif'));
  assert(any(strcmp(a.description, 'resp:left:fast')) && numel(a.ch_names{2}) == 2 && ...
         isequal(double(a.ch_names{4}{1}), double(['Fp' char(233) ' 1'])), ...
         'the annotation fixture lost its colons, channel names or its latin1 name');
  a = zor_read_annotations(tb_fixture('tb_k_unsorted-annot.fif'));
  assert(isequal(a.description', {'one', 'two-short', 'two-long', 'three'}), 'unsorted annotations: order %s', ...
         strjoin(a.description', ' '));
  % The struct zor_raw_open gives in raw.annotations (onsets counted from
  % the measurement date, clipped to the recording) has the reader's
  % fields, and is written as it is: read back the same to single
  % precision (onsets and ends are stored as floats).
  r = zor_raw_open(raw);
  a = zor_read_annotations(raw);
  assert(all(isfield(a, fieldnames(r.annotations))), 'raw.annotations has fields the reader lacks');
  out = fullfile(tmp, 'raw-annot.fif.gz');
  zor_write_annotations(out, r.annotations);
  b = zor_read_annotations(out);
  assert(isequal(b.onset, double(single(r.annotations.onset))) && isequal(b.description, r.annotations.description) ...
         && max(abs(b.duration - r.annotations.duration)) < 1e-6 && isempty(b.orig_time), ...
         'raw.annotations written and read back');
  % Channel names with the characters JSON escapes (a quote, a backslash,
  % a tab, latin1 past ASCII): MNE reads them as written, and so do we.
  names = {{'a"b', 'c\d'}; {}; {['t' char(9) 'e' char(233)]}};
  odd = struct('onset', [1; 2; 3], 'duration', [0; 1; 2], 'description', {{'x'; 'y'; 'z'}}, 'ch_names', {names});
  out = fullfile(tmp, 'odd-annot.fif');
  zor_write_annotations(out, odd);
  m = mne_read('annot', out, script);
  b = zor_read_annotations(out);
  for k = 1:3
    same_names(b.ch_names{k}, m.ch_names{k}, sprintf('escaped ch_names{%d}', k));
    assert(isequal(b.ch_names{k}, reshape(names{k}, 1, [])), 'escaped ch_names{%d} read back otherwise', k);
  end
  % None, with a time origin and without.
  for orig = {[], [1600000000 5]}
    none = struct('onset', zeros(0, 1), 'duration', zeros(0, 1), 'description', {cell(0, 1)}, 'orig_time', orig{1});
    out = fullfile(tmp, 'none-annot.fif');
    zor_write_annotations(out, none, 'overwrite', true, 'sync', false);
    b = zor_read_annotations(out);
    assert(isempty(b.onset) && isequal(b.orig_time, orig{1}), 'no annotations written and read back');
  end

  % ---- Fiducials and digitized points ----
  for name = {'tb_k_mri-fiducials.fif', 'tb_k_head-dig.fif'}
    file = tb_fixture(name{1});
    [pts, frame] = zor_read_fiducials(file);
    m = mne_read('fid', file, script);
    assert(frame == m.coord_frame, '%s: frame %d, MNE %d', name{1}, frame, m.coord_frame);
    same_points(pts, m.pts, name{1});
    out = fullfile(tmp, name{1});
    zor_write_fiducials(out, pts, frame);
    check_same('fid', file, out);
  end
  [pts, frame] = zor_read_fiducials(tb_fixture('tb_k_mri-fiducials.fif'));
  assert(frame == 5 && numel(pts) == 3 && all([pts.coord_frame] == 5), 'the fiducials are not 3 points in MRI frame');
  out = fullfile(tmp, 'named-fiducials.fif');
  zor_write_fiducials(out, pts, 'mri');
  check_same('fid', tb_fixture('tb_k_mri-fiducials.fif'), out);
  for name = {'tb_k_head-dig.fif', 'tb_k_mri-fiducials.fif', 'tb_raw_short.fif'}
    file = tb_fixture(name{1});
    dig = zor_read_dig(file);
    same_points(dig, mne_read('dig', file, script), name{1});
  end
  dig = zor_read_dig(tb_fixture('tb_k_head-dig.fif'));
  assert(isequal(unique([dig.kind]), 1:4), 'the dig fixture lacks a kind of point');
  info = zor_read_info(raw);
  assert(isequal(zor_read_dig(raw), info.dig), 'zor_read_dig differs from info.dig');

  % ---- Morph maps ----
  file = tb_fixture('tb_k_a-b-morph.fif');
  for pair = {{'zor_a', 'zor_b', [162 42], [92 42]}, {'zor_b', 'zor_a', [42 162], [42 92]}}
    p = pair{1};
    [L, R] = zor_read_morph_map(file, p{1}, p{2});
    m = mne_read('morph', file, script, [p{1} ',' p{2}]);
    what = [p{1} ' to ' p{2}];
    assert(issparse(L) && issparse(R) && isequal(size(L), p{3}) && isequal(size(R), p{4}), '%s: shapes', what);
    same(L, m.left, [what ' left']);
    same(R, m.right, [what ' right']);
  end

  % ---- BEM solutions and surfaces ----
  for name = {'tb_k_bem1-bem-sol.fif', 'tb_k_bem3-bem-sol.fif', 'tb_k_om-bem-sol.fif', 'tb_bem3-bem-sol.fif'}
    file = tb_fixture(name{1});
    bem = zor_read_bem_solution(file);
    m = mne_read('bemsol', file, script);
    check_bemsol(bem, m, name{1});
    out = fullfile(tmp, name{1});
    zor_write_bem_solution(out, bem);
    check_same('bemsol', file, out);
  end
  bem = zor_read_bem_solution(tb_fixture('tb_k_bem3-bem-sol.fif'));
  assert(isequal([bem.surfs.id], [4 3 1]) && strcmp(bem.solver, 'mne') && bem.nsol == 126, 'three-layer solution');
  bem = zor_read_bem_solution(tb_fixture('tb_k_om-bem-sol.fif'));
  assert(strcmp(bem.solver, 'openmeeg') && isequal(size(bem.solution), [1 162 * 163 / 2]), 'OpenMEEG solution');
  for name = {'tb_k_bem3-bem.fif', 'tb_nonormals-bem.fif', 'tb_bem3-bem.fif'}
    file = tb_fixture(name{1});
    out = fullfile(tmp, name{1});
    zor_write_bem(out, zor_read_bem(file));
    check_same('bem', file, out);
  end
  % The surfaces of a solution, written alone, read back as zor_read_bem
  % gives them, normals stored.
  bem = zor_read_bem_solution(tb_fixture('tb_k_bem3-bem-sol.fif'));
  out = fullfile(tmp, 'sol-surfs-bem.fif.gz');
  zor_write_bem(out, bem.surfs);
  s = zor_read_bem(out);
  assert(all([s.normals_stored]), 'written normals are not stored');
  for f = {'id', 'np', 'ntri', 'tris', 'coord_frame'}
    assert(isequal([s.(f{1})], [bem.surfs.(f{1})]), 'written surfaces: %s', f{1});
  end
  assert(isequal(single([s.rr]), single([bem.surfs.rr])), 'written surfaces: rr');
end

function check_same(kind, src, ours)
  % MNE reads OURS equal to its own writing of what it reads from SRC.
  m = mne_read(['same-' kind], src, 'mne_read_kinds.py', ours);
  [~, f, e] = fileparts(ours);
  assert(m.same == 1, '%s%s: MNE reads it otherwise than its own writing: %s', f, e, m.why);
end

function check_bemsol(bem, m, what)
  assert(strcmp(bem.solver, m.solver), '%s: solver %s, MNE %s', what, bem.solver, m.solver);
  for f = {'bem_method', 'nsol', 'is_sphere'}
    same(double(bem.(f{1})), m.(f{1}), [what ' ' f{1}]);
  end
  assert(islogical(bem.is_sphere), '%s: is_sphere is not logical', what);
  same(bem.solution, shaped(m.solution, size(bem.solution)), [what ' solution']);
  for f = {'sigma', 'source_mult', 'field_mult'}
    same(bem.(f{1}), row(m.(f{1})), [what ' ' f{1}]);
  end
  same(bem.gamma, m.gamma, [what ' gamma']);
  assert(numel(bem.surfs) == m.surfs.n, '%s: %d surfaces, MNE %d', what, numel(bem.surfs), m.surfs.n);
  for k = 1:numel(bem.surfs)
    s = bem.surfs(k);
    t = m.surfs.(sprintf('item%d', k));
    at = sprintf('%s surface %d', what, k);
    for f = {'id', 'sigma', 'np', 'ntri', 'coord_frame', 'rr', 'nn'}
      same(s.(f{1}), shaped(t.(f{1}), size(s.(f{1}))), [at ' ' f{1}]);
    end
    same(s.tris, t.tris + 1, [at ' tris']);
    assert(~s.normals_stored, '%s: the normals of a solution''s surface are computed, as MNE computes them', at);
  end
end

function same_points(pts, m, what)
  assert(numel(pts) == m.n, '%s: %d points, MNE %d', what, numel(pts), m.n);
  for k = 1:numel(pts)
    t = m.(sprintf('item%d', k));
    for f = {'kind', 'ident', 'coord_frame'}
      assert(pts(k).(f{1}) == t.(f{1}), '%s: point %d %s', what, k, f{1});
    end
    same(pts(k).r, t.r(:), sprintf('%s: point %d r', what, k));
  end
end

function same_names(a, b, what)
  a = reshape(a, 1, []);
  b = reshape(b, 1, []);
  assert(iscell(a) && numel(a) == numel(b), '%s: %d names, MNE %d', what, numel(a), numel(b));
  for k = 1:numel(a)
    assert(isequal(double(a{k}), b{k}) || (isempty(a{k}) && isempty(b{k})), '%s: name %d is "%s", MNE "%s"', ...
           what, k, a{k}, char(b{k}));
  end
end

function v = row(v)
  v = reshape(v, 1, []);
end

function v = shaped(v, sz)
  if isempty(v) && prod(sz) == 0
    v = zeros(sz);
  else
    v = reshape(v, sz);
  end
end

function same(a, b, what)
  if isempty(a) && isempty(b)
    return;
  end
  assert(isequal(size(a), size(b)), '%s: size %s, MNE %s', what, mat2str(size(a)), mat2str(size(b)));
  assert(isequal(full(double(a)), full(double(b))), '%s: values differ from MNE''s (largest gap %g)', what, ...
         max(abs(full(double(a(:))) - full(double(b(:))))));
end
