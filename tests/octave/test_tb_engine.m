function test_tb_engine()
  % The toolbox's engine on raw recordings of every shape, against MNE-Python
  % reading the same files, bit for bit: int16, int32, float32 and float64
  % samples in buffers of 1 sample, 10 samples and 1 s (the last one
  % shorter), MNE's data skips, a recording split into four parts, and a
  % buffer cut by the end of the file. Each case reads the whole recording,
  % windows inside one buffer, across buffers, skips and parts, and picks
  % in any order with repeats. A toolbox without its engine says what to
  % build.
  cases = {};
  for fmt = {'short', 'int', 'single', 'double'}
    for buf = {'1', '10', '100'}
      cases(end + 1, :) = {sprintf('tb_engine_%s_%s_raw.fif', fmt{1}, buf{1}), str2double(buf{1})}; %#ok<AGROW>
    end
  end
  cases(end + 1, :) = {'tb_engine_skip_raw.fif', 10};
  cases(end + 1, :) = {'tb_engine_split_raw.fif', 10};
  for c = 1:size(cases, 1)
    file = tb_fixture(cases{c, 1});
    what = cases{c, 1};
    m = mne_read('raw', file);
    raw = zor_raw_open(file);
    n = raw.n_times;
    assert(n == m.n_times && isequal(raw.files, m.files), '%s: sample range and parts', what);
    assert(isequal(zor_raw_read(raw), m.data), '%s: whole read', what);
    b = cases{c, 2};
    windows = [1 1; n n; 2 b + 1; b b + 1; 3 * b + 1 3 * b + 2; 5 n - 4; ...
               floor(n / 2) min(n, floor(n / 2) + 2 * b)];
    picks = {[], [8 1 8 3], 5};
    for w = 1:size(windows, 1)
      for p = 1:numel(picks)
        rows_ = picks{p};
        if isempty(rows_)
          rows_ = 1:raw.info.nchan;
        end
        [x, t] = zor_raw_read(raw, windows(w, 1), windows(w, 2), picks{p});
        assert(isequal(x, m.data(rows_, windows(w, 1):windows(w, 2))), ...
               '%s: samples %d to %d, picks %s', what, windows(w, 1), windows(w, 2), mat2str(rows_));
        assert(isequal(t, m.times(windows(w, 1):windows(w, 2))), '%s: times', what);
      end
    end
  end

  % Sample numbers of other numeric classes read as their doubles do.
  raw = zor_raw_open(tb_fixture('tb_engine_int_10_raw.fif'));
  [x, t] = zor_raw_read(raw, int32(15), single(44), uint8([3 1]));
  [y, u] = zor_raw_read(raw, 15, 44, [3 1]);
  assert(isequal(x, y) && isequal(t, u), 'sample numbers of other classes');

  % A buffer cut by the end of the file (37 bytes into the payload of its
  % 20th buffer: one whole sample of 8 float channels): it opens with a
  % warning, the samples before the cut read as MNE reads them from the
  % whole file, and a read that needs a lost sample is an error.
  whole = mne_read('raw', tb_fixture('tb_engine_single_10_raw.fif'));
  raw = tb_warns(@() zor_raw_open(tb_fixture('tb_engine_cut_raw.fif')), 'zor:truncated', ...
                 {'cut short', sprintf('hold %d of its', 19 * 10 + 1)});
  assert(raw.n_available == 191, 'the cut recording holds %d samples', raw.n_available);
  assert(isequal(zor_raw_read(raw, 1, 191), whole.data(:, 1:191)), 'the samples before the cut');
  assert(isequal(zor_raw_read(raw, 181, 191, [2 7]), whole.data([2 7], 181:191)), 'the last buffers');
  expect_error(@() zor_raw_read(raw, 185, 192), 'zor:truncated', 'cut short after sample 191');

  % A copy of the toolbox whose engine was never built, first on the path.
  here = fileparts(mfilename('fullpath'));
  src = fullfile(here, '..', '..', 'toolbox');
  tmp = tempname();
  mkdir(fullfile(tmp, 'private'));
  copyfile(fullfile(src, '*.m'), tmp);
  copyfile(fullfile(src, 'private', '*.m'), fullfile(tmp, 'private'));
  addpath(tmp);
  restore = onCleanup(@() cleanup_copy(tmp));
  file = tb_fixture('tb_engine_short_10_raw.fif');
  % The writers take the width of a value from the engine too: they refuse
  % before anything is written.
  out = [tempname() '_raw.fif'];
  write = @() zor_write_raw(out, raw.info, zeros(raw.info.nchan, 4));
  for call = {@() zor_raw_open(file), @() zor_read_info(file), @() zor_read_epochs(tb_fixture('tb_epochs-epo.fif')), write}
    expect_error(call{1}, 'zor:engineMissing', 'scripts/build-octave.sh');
  end
  assert(~exist(out, 'file'), 'a writer without its engine left %s', out);
end

function cleanup_copy(tmp)
  rmpath(tmp);
  rmdir(tmp, 's');
end
