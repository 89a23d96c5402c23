function test_tb_large()
  % Files too large to read whole: their samples stay on disk when they are
  % opened (the scan hops over data buffers, reading runs of headers), and
  % segment reads fetch the buffers they need. Against MNE-Python reading
  % the same segments: a recording of 1 s buffers with a data skip, the
  % same recording cut short inside a buffer, and one of two million
  % one-sample buffers (small tags, scanned in windows).
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  large = tb_fixture('tb_large_raw.fif');
  segs = [0 50; 999 1001; 2990 4010; 450500 452000; 899000 900000];
  tb_check_segments(large, segs, 1:40);

  % Cut inside buffer 501 (samples 500000 on): a warning, and the samples
  % before the cut still read as in the whole file.
  raw = zor_raw_open(large);
  k = find(raw.fiff.seg_first == 500000, 1);
  cut = fullfile(tmp, 'cut_raw.fif');
  src = fopen(large, 'r');
  dst = fopen(cut, 'w');
  fwrite(dst, fread(src, raw.fiff.seg_pos(k) + 40 * 2 * 123 + 7, 'uint8=>uint8'), 'uint8');
  fclose(src);
  fclose(dst);
  part = tb_warns(@() zor_raw_open(cut), 'zor:truncated', ...
                  {'zor_raw_open: cut_raw.fif: the recording is cut short', '500123 of its 501000 samples'});
  assert(part.n_available == 500123 && part.n_times == 501000, ...
         'cut large file: %d of %d samples', part.n_available, part.n_times);
  assert(isequal(zor_raw_read(part, 499001, 500123), zor_raw_read(raw, 499001, 500123)), ...
         'cut large file: the samples before the cut');
  expect_error(@() zor_raw_read(part, 500000, 500124), 'zor:truncated', 'cut short');

  many = tb_fixture('tb_manytags_raw.fif');
  tb_check_segments(many, [0 5; 1000000 1000100; 1999990 2000000], [1 10 3]);
end

function tb_check_segments(file, segs, picks)
  ranges = strjoin(arrayfun(@(a, b) sprintf('%d:%d', a, b), segs(:, 1), segs(:, 2), ...
                          'UniformOutput', false), ',');
  m = mne_read('rawseg', file, '', ranges);
  raw = zor_raw_open(file);
  [~, name] = fileparts(file);
  tb_check_info(raw.info, m.info, name);
  assert(isequal([raw.first_samp raw.last_samp raw.n_times], [m.first_samp m.last_samp m.n_times]), ...
         '%s: sample range', name);
  a = raw.annotations;
  assert(isequal(a.onset, m.onset) && isequal(a.duration, m.duration) && ...
         isequal(reshape(a.description, 1, []), m.description), '%s: annotations', name);
  for s = 1:size(segs, 1)
    want = m.(sprintf('seg%d', s));
    got = zor_raw_read(raw, segs(s, 1) + 1, segs(s, 2));
    assert(isequal(got, want), '%s: samples %d to %d', name, segs(s, 1) + 1, segs(s, 2));
    got = zor_raw_read(raw, segs(s, 1) + 1, segs(s, 2), picks);
    assert(isequal(got, want(picks, :)), '%s: samples %d to %d, picks', name, segs(s, 1) + 1, segs(s, 2));
  end
end
