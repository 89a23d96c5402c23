function test_tb_raw()
  % zor_read_info, zor_raw_open, zor_raw_read and zor_find_events against
  % MNE-Python reading the same files: every info field, the sample range,
  % split parts and annotations, whole and partial reads (inside a buffer,
  % across buffers, across skips and split parts, picks by index with
  % repeats and by name), bit for bit, and the events.
  files = {'tb_raw_short.fif', 'tb_raw_int.fif', 'tb_raw_single.fif', 'tb_raw_double.fif', ...
           'tb_raw_short.fif.gz', 'tb_nodate_raw.fif', 'tb_split_raw.fif', 'tb_skip_raw.fif', ...
           'tb_handskip_raw.fif', 'tb_events_raw.fif', 'tb_stims_raw.fif'};
  for i = 1:numel(files)
    file = tb_fixture(files{i});
    m = mne_read('raw', file);
    raw = zor_raw_open(file);
    what = files{i};
    tb_check_info(raw.info, m.info, what);
    % The info reader alone, on the same file, keeps the bads MNE's
    % read_info keeps (no cleaning): the fixtures' bads are all channels.
    tb_check_info(zor_read_info(file), m.info, [what ' (zor_read_info)']);
    assert(isequal([raw.first_samp raw.last_samp raw.n_times raw.sfreq], ...
                   [m.first_samp m.last_samp m.n_times m.info.sfreq]), '%s: sample range', what);
    assert(isequal(raw.n_available, raw.n_times), '%s: n_available', what);
    assert(isequal(raw.files, m.files), '%s: files', what);
    a = raw.annotations;
    assert(isequal(a.onset, m.onset) && isequal(a.duration, m.duration) && ...
           isequal(reshape(a.description, 1, []), m.description), '%s: annotations', what);
    [data, times] = zor_raw_read(raw);
    assert(isequal(data, m.data) && isequal(times, m.times), '%s: whole read', what);
    n = raw.n_times;
    nchan = raw.info.nchan;
    % Segments: the first sample, inside one buffer, across buffers, the tail,
    % a single last sample; with all channels, repeated and reordered picks,
    % and names.
    segs = [1 1; 5 40; 60 n - 30; n - 7 n; n n];
    picks = {[], [2 2 1], nchan:-1:1, raw.info.ch_names([3 1])};
    for s = 1:size(segs, 1)
      for p = 1:numel(picks)
        [d, t] = zor_raw_read(raw, segs(s, 1), segs(s, 2), picks{p});
        rows_ = picks{p};
        if isempty(rows_)
          rows_ = 1:nchan;
        elseif iscell(rows_)
          rows_ = [3 1];
        end
        assert(isequal(d, m.data(rows_, segs(s, 1):segs(s, 2))) && ...
               isequal(t, m.times(segs(s, 1):segs(s, 2))), '%s: samples %d to %d, picks %d', ...
               what, segs(s, 1), segs(s, 2), p);
      end
    end
    assert(isequal(zor_raw_read(raw, n - 2), m.data(:, n - 2:n)), '%s: read to the end', what);
    if isempty(m.events_error)
      assert(isequal(zor_find_events(raw), m.events), '%s: events', what);
    end
  end

  % Opening a later part gives it and the parts after it.
  file = tb_fixture('tb_split_raw-1.fif');
  m = mne_read('raw', file);
  raw = zor_raw_open(file);
  assert(numel(raw.files) == 2 && isequal(raw.files, m.files), 'later split part: files');
  assert(isequal([raw.first_samp raw.n_times], [m.first_samp m.n_times]), 'later split part: range');
  assert(isequal(zor_raw_read(raw, raw.n_times - 500, raw.n_times, 1:3), m.data(1:3, end - 500:end)), ...
         'later split part: data');
  a = raw.annotations;
  assert(isequal(a.onset, m.onset) && isequal(a.duration, m.duration), 'later split part: annotations');

  % The data-skip tags of the hand-built file: the skip after the first
  % sample moves first_samp, the skip between buffers reads as zeros and is
  % annotated, the skip after the last buffer counts for nothing.
  plain = zor_raw_open(tb_fixture('tb_raw_int.fif'));
  skip = zor_raw_open(tb_fixture('tb_handskip_raw.fif'));
  buf = 75;                                 % 0.3 s buffers at 250 Hz
  assert(skip.first_samp == plain.first_samp + 2 * buf, 'initial skip moves first_samp');
  assert(skip.n_times == plain.n_times + buf, 'one skipped buffer inside the data');
  assert(isequal(zor_raw_read(skip, 2 * buf + 1, 3 * buf), zeros(plain.info.nchan, buf)), ...
         'skipped samples read as zeros');
  assert(isequal(zor_raw_read(skip, 1, 2 * buf), zor_raw_read(plain, 1, 2 * buf)) && ...
         isequal(zor_raw_read(skip, 3 * buf + 1, skip.n_times), zor_raw_read(plain, 2 * buf + 1, plain.n_times)), ...
         'buffers around the skip');
  k = find(strcmp(skip.annotations.description, 'BAD_ACQ_SKIP'));
  assert(numel(k) == 1 && skip.annotations.onset(k) == (skip.first_samp + 2 * buf) / 250 && ...
         skip.annotations.duration(k) == buf / 250, 'the skip is annotated');

  % Events of every stimulus channel when neither default channel exists,
  % and of a channel named by the caller.
  raw = zor_raw_open(tb_fixture('tb_events_raw.fif'));
  ev = zor_find_events(raw, 'STI 015');
  x = zor_raw_read(raw, [], [], {'STI 015'});
  assert(isequal(ev(:, 1)', find(diff(x) > 0) + raw.first_samp), 'events of a named channel');
end
