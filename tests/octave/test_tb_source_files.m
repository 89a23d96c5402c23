function test_tb_source_files()
  % Source estimates (.stc, .w), labels and FreeSurfer surfaces against
  % MNE-Python: the files MNE writes (tests/fixtures/
  % make_source_file_fixtures.py) read as MNE reads them, exactly; ours read
  % back by MNE as what we wrote (rounded to the formats' precision), byte
  % for byte what MNE writes where the values came from its files; and the
  % label time courses of every mode against MNE's extract_label_time_course
  % within 1e-10 of the largest magnitude, for one estimate, a list of three
  % and a vector estimate.
  A = load(tb_fixture('tb_sf_answers.mat'));
  A = A.mne;
  f = @(name) tb_fixture(name);
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  t = @(name) fullfile(tmp, name);

  % ---- Reading MNE's files: {answer key, what we read} -------------------
  reads = {
    'stc_surf',      zor_read_stc(f('tb_sf_surf-lh.stc'))
    'stc_surf',      zor_read_stc(f('tb_sf_surf-rh.stc'))
    'stc_surf',      zor_read_stc(stem(f('tb_sf_surf-lh.stc'), 7))
    'stc_lhonly',    zor_read_stc(stem(f('tb_sf_lhonly-lh.stc'), 7))
    'stc_unsorted',  zor_read_stc(f('tb_sf_unsorted-rh.stc'))
    'stc_vol',       zor_read_stc(f('tb_sf_vol-vl.stc'))
    'stc_one',       zor_read_stc(f('tb_sf_one-lh.w'))
    'stc_one',       zor_read_stc(stem(f('tb_sf_one-rh.w'), 5))
    'stc_vol1',      zor_read_stc(f('tb_sf_vol1-vl.w'))
    'label_a',       zor_read_label(f('tb_sf_a-lh.label'))
    'label_b',       zor_read_label(f('tb_sf_b-rh.label'), 'subject', 'zor_subject')
    'label_c',       zor_read_label(f('lh.tb_sf_c.label'))
    'label_d',       zor_read_label(f('tb_sf_d-rh.label'))
    'surf_tri',      zor_read_surface(f('lh.tb_sf_tri'))
    'surf_bare',     zor_read_surface(f('rh.tb_sf_bare'))
    'surf_quad',     zor_read_surface(f('lh.tb_sf_quad'))
    'surf_newquad',  zor_read_surface(f('lh.tb_sf_newquad'))};
  for k = 1:size(reads, 1)
    check(reads{k, 1}, reads{k, 2}, A.(reads{k, 1}), sprintf('row %d, %s', k, reads{k, 1}));
  end
  % The cases the table must hold to mean anything.
  s = zor_read_stc(f('tb_sf_unsorted-lh.stc'));
  assert(isequal(s.vertices, {[4 6 9], [2 5]}), 'the unsorted estimate was not sorted');
  s = zor_read_stc(f('tb_sf_vol1-vl.w'));
  assert(isa(s.data, 'single') && isa(reads{1, 2}.data, 'single'), 'estimates read as float32, as MNE');
  s = zor_read_stc(f('tb_sf_lhonly-rh.stc'));
  assert(isempty(s.vertices{2}) && size(s.data, 1) == 3, 'the estimate with an empty hemisphere');
  assert(A.stc_vol.tstep ~= 1 / 600, 'a tstep of 1/600 s should not survive float32 ms');
  s = zor_read_surface(f('rh.tb_sf_bare'));
  assert(isempty(s.volume_info), 'a surface without a volume info gave one');

  % ---- Files over a megabyte --------------------------------------------
  % Read from the disk in pieces, not whole: a surface estimate whose left
  % half (1001 vertices out of order x 300 times: pieces end inside a time
  % point, rows are sorted) is large and whose right half is small, a
  % volume .w of 40 records followed by a megabyte the format ignores, and
  % a label of 30,000 rows out of order; each exactly as MNE reads it.
  nl = 1001;
  nt = 300;
  vl = mod((0:nl - 1) * 7919, 163842);
  vr = [5 3 9 1 7 2 8];
  values = single(reshape(sin(1:(nl + 7) * nt) * 1e-9, nl + 7, nt));
  write_stc_half(t('big-lh.stc'), vl, values(1:nl, :));
  write_stc_half(t('big-rh.stc'), vr, values(nl + 1:end, :));
  fid = fopen(t('big-vl.w'), 'w', 'ieee-be');
  fwrite(fid, [0 0 0 0 40], 'uint8');
  for k = 1:40
    fwrite(fid, [0 k 3 * k], 'uint8');
    fwrite(fid, k / 7 - 2, 'float32');
  end
  fwrite(fid, zeros(1, 2^20), 'uint8');
  fclose(fid);
  rows = [(30000:-1:1) * 3; reshape(mod(1:90000, 977) / 8 - 50, 3, []); (1:30000) / 64];
  fid = fopen(t('big-lh.label'), 'w');
  fprintf(fid, '#a large label\n30000\n');
  fprintf(fid, '%d  %.3f  %.3f  %.3f %.10f\n', rows);
  fclose(fid);
  for name = {'big-lh.stc', 'big-vl.w', 'big-lh.label'}
    d = dir(t(name{1}));
    assert(d.bytes > 2^20, '%s is not over a megabyte', name{1});
  end
  M = mne_read_all({'stc', t('big-lh.stc'); 'stc', t('big-vl.w'); 'label', t('big-lh.label')});
  check('stc', zor_read_stc(t('big-rh.stc')), M.item1, 'the large estimate');
  check('stc', zor_read_stc(t('big-vl.w')), M.item2, 'the .w with a megabyte after its records');
  check('label', zor_read_label(t('big-lh.label')), M.item3, 'the large label');
  assert(~issorted(vl) && isequal(M.item1.vertices{1}, sort(vl)), 'the large estimate was not sorted');

  % ---- Ours, read back by MNE --------------------------------------------
  % MNE's reads of its files, written again: the same bytes as MNE's files.
  zor_write_stc(t('surf'), zor_read_stc(f('tb_sf_surf-lh.stc')));
  zor_write_stc(t('lhonly'), zor_read_stc(f('tb_sf_lhonly-lh.stc')));
  zor_write_stc(t('vol'), zor_read_stc(f('tb_sf_vol-vl.stc')));
  zor_write_stc(t('one'), zor_read_stc(f('tb_sf_one-lh.w')), 'ftype', 'w');
  zor_write_stc(t('vol1-vl.w'), zor_read_stc(f('tb_sf_vol1-vl.w')), 'ftype', 'w');
  zor_write_label(t('tb_sf_a'), zor_read_label(f('tb_sf_a-lh.label')));   % names itself -lh.label
  zor_write_label(t('tb_sf_b-rh.label'), zor_read_label(f('tb_sf_b-rh.label')));
  s = zor_read_surface(f('lh.tb_sf_tri'));
  zor_write_surface(t('lh.tri'), s.rr, s.tris, 'volume_info', s.volume_info);
  s = zor_read_surface(f('rh.tb_sf_bare'));
  zor_write_surface(t('rh.bare'), s.rr, s.tris, 'create_stamp', 'created by tests');
  pairs = {'surf-lh.stc', 'tb_sf_surf-lh.stc'; 'surf-rh.stc', 'tb_sf_surf-rh.stc'; ...
           'vol-vl.stc', 'tb_sf_vol-vl.stc'; 'one-lh.w', 'tb_sf_one-lh.w'; 'one-rh.w', 'tb_sf_one-rh.w'; ...
           'vol1-vl.w', 'tb_sf_vol1-vl.w'; 'tb_sf_a-lh.label', 'tb_sf_a-lh.label'; ...
           'tb_sf_b-rh.label', 'tb_sf_b-rh.label'; 'lh.tri', 'lh.tb_sf_tri'; 'rh.bare', 'rh.tb_sf_bare'; ...
           'lhonly-lh.stc', 'tb_sf_lhonly-lh.stc'};
  for k = 1:size(pairs, 1)
    assert(isequal(tb_bytes(t(pairs{k, 1})), tb_bytes(f(pairs{k, 2}))), ...
           '%s: our bytes are not MNE''s %s', pairs{k, 1}, pairs{k, 2});
  end
  % Values of our own (doubles, out-of-order label rows, far vertex
  % numbers), written and read back by MNE as they round in the files.
  stc = struct('data', reshape(1:20, 5, 4) / 3, 'vertices', {{[1 5 9], [2 16777216]}}, 'tmin', 0.0123, ...
               'tstep', 1 / 3000, 'subject', '');
  zor_write_stc(t('own'), stc);
  vstc = struct('data', [pi; -exp(1); 1e-30], 'vertices', {{[3 4 100]}}, 'tmin', 0, 'tstep', 0, 'subject', '');
  zor_write_stc(t('ownvol-vl.w'), vstc, 'ftype', 'w');
  lab = struct('vertices', [30; 4; 9], 'pos', [1 2 3; -4 5 -6; 7e-7 8 9] * 1e-3 / 7, 'values', [1; -2; 1/3], ...
               'hemi', 'rh', 'comment', 'own label');
  zor_write_label(t('own.label'), lab);
  rr = [0 0 0; 10 0 0; 0 10 0; 0 0 10] / 3;
  tris = [1 2 3; 1 3 4; 1 4 2; 2 4 3];
  vi = zor_read_surface(f('lh.tb_sf_tri'));
  vi = vi.volume_info;
  vi.head = 20;
  vi.cras = [pi, -1/3, 1e-12];
  zor_write_surface(t('lh.own'), rr, tris, 'volume_info', vi);
  M = mne_read_all({'stc', t('own-rh.stc'); 'stc', t('ownvol-vl.w'); 'label', t('own-rh.label'); ...
                    'surface', t('lh.own')});
  want = stc;
  want.data = double(single(stc.data));
  want.tmin = double(single(1000 * stc.tmin)) / 1000;
  want.tstep = double(single(1000 * stc.tstep)) / 1000;
  check('stc', want, M.item1, 'our surface estimate');
  want = vstc;
  want.data = double(single(vstc.data));
  check('stc', want, M.item2, 'our volume .w');
  [~, order] = sort(lab.vertices);
  e = M.item3;
  same(e.vertices(:) + 1, lab.vertices(order), 'our label vertices');
  near(e.pos, lab.pos(order, :), 1e-9, 'our label pos (six decimals of mm)');
  near(e.values(:), lab.values(order), 1e-6, 'our label values (six decimals)');
  assert(strcmp(e.comment, 'own label') && strcmp(e.hemi, 'rh') && strcmp(e.name, 'own-rh'), 'our label text');
  e = M.item4;
  same(e.rr, double(single(rr)), 'our surface rr');
  same(e.tris + 1, tris, 'our surface tris');
  same(e.vi_cras, str2num(sprintf('%.10g ', vi.cras)), 'our volume info cras'); %#ok<ST2NM>
  same(e.vi_head, 20, 'our volume info head');
  % An overwrite replaces the pair; the old halves are gone only then.
  stc.data = -stc.data;
  zor_write_stc(t('own'), stc, 'overwrite', true);
  s = zor_read_stc(t('own'));
  same(s.data, double(single(stc.data)), 'the overwritten estimate');

  % ---- Label time courses ------------------------------------------------
  L = A.ltc;
  src = zor_read_source_spaces(f('tb_sf_ltc-src.fif'));
  stc = zor_read_stc(f('tb_sf_ltc-lh.stc'));
  labels = cellfun(@(n) zor_read_label(f(n)), cellstr(L.labels), 'UniformOutput', false);
  labels = [labels{:}];
  epochs = repmat(stc, 1, size(L.epochs, 1));
  for e = 1:numel(epochs)
    epochs(e).data = squeeze(L.epochs(e, :, :));
  end
  vec = stc;
  vec.data = L.vector;
  modes = {'mean', 'mean_flip', 'pca_flip', 'max'};
  for m = 1:numel(modes)
    mode = modes{m};
    tc = zor_label_time_course(stc, labels, src, mode);
    close_to(tc, L.(['one_' mode]), ['one estimate, ' mode]);
    tc = zor_label_time_course(epochs, labels, src, mode);
    assert(iscell(tc) && isequal(size(tc), [1 numel(epochs)]), '%s: epochs give a 1 x m cell', mode);
    for e = 1:numel(epochs)
      close_to(tc{e}, squeeze(L.(['epo_' mode])(e, :, :)), sprintf('epoch %d, %s', e, mode));
    end
  end
  for mode = {'mean', 'max'}
    close_to(zor_label_time_course(vec, labels, src, mode{1}), L.(['vec_' mode{1}]), ['vector, ' mode{1}]);
  end
  % The default is MNE's 'auto': mean_flip here, mean for a vector estimate;
  % a cell of labels is the struct array.
  same(zor_label_time_course(stc, num2cell(labels), src), zor_label_time_course(stc, labels, src, 'mean_flip'), ...
       'the default mode, labels in a cell');
  bare = struct('vertices', labels(2).vertices, 'hemi', labels(2).hemi);   % made by hand, fewer fields
  tc = zor_label_time_course(stc, {labels(1), bare}, src, 'pca_flip');
  close_to(tc, L.one_pca_flip(1:2, :), 'a cell of a read label and a hand-made one');
  same(zor_label_time_course(vec, labels, src), zor_label_time_course(vec, labels, src, 'mean'), ...
       'the default mode of a vector estimate');
  % The case must flip: some labels have sources whose normals MNE turns.
  flips = cellfun(@(x) any(x < 0), L.flips);
  assert(any(flips) && ~all(flips), 'the label time-course case has no flipped (or only flipped) label');
  assert(max(abs(L.one_mean_flip(:) - L.one_mean(:))) > 0, 'mean_flip equals mean on this case');
end

function s = stem(file, n)
  % The name without its last N characters (-lh.stc: 7, -rh.w: 5).
  s = file(1:end - n);
end

function write_stc_half(file, vertices, data)
  % An .stc file of tmin -123.4 ms and tstep 1000/600 ms (as float32).
  fid = fopen(file, 'w', 'ieee-be');
  fwrite(fid, [-123.4 1000 / 600], 'float32');
  fwrite(fid, [numel(vertices), vertices], 'uint32');
  fwrite(fid, size(data, 2), 'uint32');
  fwrite(fid, data, 'float32');
  fclose(fid);
end

function close_to(a, b, what)
  assert(isequal(size(a), size(b)), '%s: size %s, MNE %s', what, mat2str(size(a)), mat2str(size(b)));
  tol = 1e-10 * max(abs(b(:)));
  err = max(abs(a(:) - b(:)));
  assert(err <= tol, '%s: off by %g (allowed %g)', what, err, tol);
end

function check(key, s, e, what)
  % Our struct S against MNE's read E, exactly (MNE's indices 0-based).
  switch strtok(key, '_')
    case 'stc'
      same(s.data, e.data, [what ' data']);
      assert(iscell(s.vertices) && numel(s.vertices) == numel(e.vertices), '%s: vertex cells', what);
      for h = 1:numel(e.vertices)
        same(s.vertices{h}, double(e.vertices{h}) + 1, sprintf('%s vertices{%d}', what, h));
      end
      same(s.tmin, e.tmin, [what ' tmin']);
      same(s.tstep, e.tstep, [what ' tstep']);
      if isfield(e, 'kind')
        assert(numel(s.vertices) == 1 + strcmp(e.kind, 'surface'), '%s: a %s estimate', what, e.kind);
      end
    case 'label'
      same(s.vertices, e.vertices(:) + 1, [what ' vertices']);
      same(s.pos, e.pos, [what ' pos']);
      same(s.values, e.values(:), [what ' values']);
      for key2 = {'hemi', 'comment', 'name', 'subject'}
        assert(same_text(s.(key2{1}), e.(key2{1})), '%s %s: ''%s'', MNE ''%s''', what, key2{1}, ...
               s.(key2{1}), e.(key2{1}));
      end
    otherwise
      same(s.rr, e.rr, [what ' rr']);
      same(s.tris, e.tris + 1, [what ' tris']);
      assert(s.np == size(e.rr, 1) && s.ntri == size(e.tris, 1), '%s: counts', what);
      assert(isempty(s.volume_info) == ~e.has_volume_info, '%s: volume info present or not', what);
      if e.has_volume_info
        for key2 = {'head', 'volume', 'voxelsize', 'xras', 'yras', 'zras', 'cras'}
          same(s.volume_info.(key2{1}), double(e.(['vi_' key2{1}])), [what ' volume_info.' key2{1}]);
        end
        assert(same_text(s.volume_info.valid, e.vi_valid) && same_text(s.volume_info.filename, e.vi_filename), ...
               '%s: volume info text', what);
      end
  end
end

function M = mne_read_all(items)
  % What MNE reads from each {kind, file} row, in one run of the script.
  here = fileparts(mfilename('fullpath'));
  out = [tempname() '.mat'];
  cleanup = onCleanup(@() remove_if_there(out));
  args = '';
  for k = 1:size(items, 1)
    args = sprintf('%s "%s=%s"', args, items{k, 1}, items{k, 2});
  end
  [status, text] = system(sprintf('/usr/bin/python3 "%s" "%s"%s 2>&1', ...
                          fullfile(here, '..', 'fixtures', 'mne_read_source_files.py'), out, args));
  assert(status == 0, ['mne_read_source_files.py failed: ' text]);
  M = load(out);
  M = M.mne;
end

function remove_if_there(file)
  if exist(file, 'file')
    delete(file);
  end
end

function yes = same_text(a, b)
  % Text equal; scipy saves '' as an empty array of another class.
  yes = ischar(a) && ((isempty(a) && isempty(b)) || strcmp(a, b));
end

function same(a, b, what)
  assert(isequal(size(a), size(b)) && isequaln(double(a), double(b)), '%s: differs (size %s, MNE %s)', ...
         what, mat2str(size(a)), mat2str(size(b)));
end

function near(a, b, tol, what)
  assert(isequal(size(a), size(b)) && max(abs(a(:) - b(:))) <= tol, '%s: off by more than %g', what, tol);
end
