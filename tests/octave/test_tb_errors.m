function test_tb_errors()
  % The toolbox's errors, one row a case: a damaged or unsuitable file, or a
  % bad argument, and the zor: identifier and message fragment it must get.
  % Also the recordings cut short, which open with a warning and read as far
  % as they go.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  src = tb_fixture('tb_raw_short.fif');
  B = tb_bytes(src);
  [kind, pos] = tb_list(B);
  chinfo = pos(find(kind == 203, 1));
  bufs = pos(kind == 300);
  write = @(name, bytes) tb_write(fullfile(tmp, name), bytes);

  text = write('text.fif', uint8('this is not a FIFF file at all'));
  tiny = write('tiny.fif', B(1:10));
  cut_info = write('cut_info.fif', B(1:chinfo + 40));
  extra_end = write('extra_end.fif', [B(1:pos(3)) fiff_tag(105, 3, typecast(swapbytes(int32(101)), 'uint8')) B(pos(3) + 1:end)]);
  neg = B;
  neg(pos(5) + 9:pos(5) + 12) = typecast(swapbytes(int32(-5)), 'uint8');
  negative = write('negative.fif', neg);
  cplx = B;
  for p = bufs
    cplx(p + 5:p + 8) = typecast(swapbytes(int32(20)), 'uint8');
  end
  complex_ = write('complex.fif', cplx);
  idonly = write('idonly.fif', [B(1:36) fiff_tag(108, 0, [])]);
  info_only = fullfile(tmp, 'info_only.fif');
  system(sprintf(['/usr/bin/python3 -c "import mne; mne.set_log_level(''ERROR''); ' ...
                  'mne.io.write_info(''%s'', mne.io.read_info(''%s''))"'], info_only, src));
  % A split part without its successor, and a part that names itself.
  copyfile(tb_fixture('tb_split_raw.fif'), fullfile(tmp, 'tb_split_raw.fif'));
  copyfile(tb_fixture('tb_split_raw-1.fif'), fullfile(tmp, 'tb_split_raw-2.fif'));
  lonely = fullfile(tmp, 'tb_split_raw.fif');
  loop = fullfile(tmp, 'tb_split_raw-2.fif');
  % A later part whose info counts one channel more than it has records for
  % (of a later part only the channel count is read, with that check).
  wide = fullfile(tmp, 'wide');
  mkdir(wide);
  copyfile(tb_fixture('tb_split_raw.fif'), fullfile(wide, 'tb_split_raw.fif'));
  P1 = tb_bytes(tb_fixture('tb_split_raw-1.fif'));
  [k1, pos1] = tb_list(P1);
  for at = pos1(k1 == 200) + 17         % the payloads of the channel counts
    P1(at:at + 3) = typecast(swapbytes(swapbytes(typecast(P1(at:at + 3), 'int32')) + 1), 'uint8');
  end
  tb_write(fullfile(wide, 'tb_split_raw-1.fif'), P1);
  copyfile(tb_fixture('tb_split_raw-2.fif'), fullfile(wide, 'tb_split_raw-2.fif'));
  % A split recording whose second part is cut short: before it is opened
  % (the open names that part), and after (a read of its samples names
  % that part, not the first).
  parts = {'tb_split_raw.fif', 'tb_split_raw-1.fif', 'tb_split_raw-2.fif'};
  P1 = tb_bytes(tb_fixture(parts{2}));
  for d = {'cut_before', 'cut_after'}
    mkdir(fullfile(tmp, d{1}));
    for k = 1:numel(parts)
      copyfile(tb_fixture(parts{k}), fullfile(tmp, d{1}, parts{k}));
    end
  end
  tb_write(fullfile(tmp, 'cut_before', parts{2}), P1(1:end - 100));
  cut_after = zor_raw_open(fullfile(tmp, 'cut_after', parts{1}));
  tb_write(fullfile(tmp, 'cut_after', parts{2}), P1(1:1000));
  raw = zor_raw_open(src);
  n = raw.n_times;
  stimless = zor_raw_open(tb_fixture('tb_raw_short.fif'));
  stimless.info.chs(8).kind = 2;        % no stimulus channel by kind,
  stimless.info.ch_names{8} = 'EEG 999';  % and none by name

  cases = {
    'missing file',        @() zor_raw_open(fullfile(tmp, 'nope.fif')), 'zor:fileNotFound', 'nope.fif'
    'missing file (info)', @() zor_read_info(fullfile(tmp, 'nope.fif')), 'zor:fileNotFound', 'no such file'
    'a folder',            @() zor_read_info(tmp), 'zor:fileNotFound', 'no such file'
    'not a name',          @() zor_read_info(42), 'zor:badArgument', 'file name'
    'text file',           @() zor_raw_open(text), 'zor:notFiff', 'text.fif'
    'ten bytes',           @() zor_read_info(tiny), 'zor:notFiff', 'file-identification'
    'cut in the info',     @() zor_raw_open(cut_info), 'zor:truncated', 'kind 203'
    'cut in the info (2)', @() zor_read_info(cut_info), 'zor:truncated', 'cut_info.fif'
    'stray block end',     @() zor_raw_open(extra_end), 'zor:badStructure', 'block ends'
    'negative size',       @() zor_read_info(negative), 'zor:badStructure', 'negative size'
    'complex buffers',     @() zor_raw_open(complex_), 'zor:unsupportedType', 'type 20'
    'no measurement',      @() zor_read_info(idonly), 'zor:wrongKind', 'measurement'
    'no raw data',         @() zor_raw_open(info_only), 'zor:wrongKind', 'not a raw recording'
    'missing split part',  @() zor_raw_open(lonely), 'zor:missingSplit', 'tb_split_raw-1.fif'
    'split loop',          @() zor_raw_open(loop), 'zor:badStructure', 'comes back'
    'later part nchan',    @() zor_raw_open(fullfile(wide, 'tb_split_raw.fif')), 'zor:badStructure', 'channel records'
    'second part cut',     @() zor_raw_open(fullfile(tmp, 'cut_before', parts{1})), 'zor:truncated', ...
                           'zor_raw_open: tb_split_raw-1.fif: the file ends inside'
    'second part cut while open', @() zor_raw_read(cut_after), 'zor:truncated', ...
                           'zor_raw_read: tb_split_raw-1.fif: the file ends inside the data buffer'
    'second part cut while open (events)', @() zor_find_events(cut_after), 'zor:truncated', ...
                           'zor_find_events: tb_split_raw-1.fif: the file ends inside the data buffer'
    'first < 1',           @() zor_raw_read(raw, 0, 10), 'zor:badArgument', 'outside'
    'last > n_times',      @() zor_raw_read(raw, 1, n + 1), 'zor:badArgument', 'outside'
    'first > last',        @() zor_raw_read(raw, 10, 9), 'zor:badArgument', 'wrong order'
    'fractional first',    @() zor_raw_read(raw, 1.5, 9), 'zor:badArgument', 'whole numbers'
    'first a cell',        @() zor_raw_read(raw, {1}, 9), 'zor:badArgument', 'whole numbers'
    'first an array',      @() zor_raw_read(raw, [1 2], 9), 'zor:badArgument', 'whole numbers'
    'last NaN',            @() zor_raw_read(raw, 1, NaN), 'zor:badArgument', 'whole numbers'
    'pick 0',              @() zor_raw_read(raw, 1, 9, [1 0]), 'zor:badArgument', 'channel numbers'
    'pick past nchan',     @() zor_raw_read(raw, 1, 9, raw.info.nchan + 1), 'zor:badArgument', 'channel numbers'
    'fractional pick',     @() zor_raw_read(raw, 1, 9, 1.5), 'zor:badArgument', 'channel numbers'
    'unknown name',        @() zor_raw_read(raw, 1, 9, {'MEG 0111', 'NOPE'}), 'zor:unknownChannel', 'NOPE'
    'not a recording',     @() zor_raw_read(struct('a', 1)), 'zor:badArgument', 'zor_raw_open'
    'no such stim channel', @() zor_find_events(raw, 'NOPE'), 'zor:noStimChannel', 'NOPE'
    'no stim channel',     @() zor_find_events(stimless), 'zor:noStimChannel', 'no stimulus channel'
    'onsets too close',    @() zor_find_events(zor_raw_open(tb_fixture('tb_short_events_raw.fif'))), 'zor:shortEvents', 'STI 014'
  };
  tb_error_table(cases);

  % The prefix of a message is the public function called, and the file
  % its base name, also under a caller whose name starts with zor_ (the
  % demo, a user's own function).
  fid = fopen(fullfile(tmp, 'zor_user_call.m'), 'w');
  fprintf(fid, 'function zor_user_call(file)\n  zor_read_info(file);\nend\n');
  fclose(fid);
  addpath(tmp);
  unpath = onCleanup(@() rmpath(tmp));
  for call = {@(file) zor_user_call(file), @(file) zor_read_info(file)}
    try
      call{1}(text);
      error('the call returned');
    catch err
      assert(strcmp(err.identifier, 'zor:notFiff') && strncmp(err.message, 'zor_read_info: text.fif: not a FIFF file', 40), ...
             'prefix: "%s"', err.message);
    end
  end
  clear unpath;

  % Recordings cut short: inside the third data buffer, between tags after
  % the fourth, and one byte before the end (inside the closing tag's
  % header, every sample there). They open with a warning that says what
  % is missing and how many samples are left; those read as in the whole
  % file, and reading past them is an error. The info of each is whole:
  % zor_read_info gives it, with the same warning.
  nchan = raw.info.nchan;
  buf = 75;
  whole = zor_raw_read(raw);
  all_ev = zor_find_events(raw);
  info = zor_read_info(src);
  projs = zor_read_proj(src);
  trans = zor_read_trans(src);
  % {cut, samples listed, samples left, what the warning says}
  cuts = {bufs(3) + 16 + 2 * nchan * 10 + 3, 3 * buf, 2 * buf + 10, ...
          {'the recording is cut short', 'inside the tag of kind 300', sprintf('%d of its %d samples', 2 * buf + 10, 3 * buf)}
          bufs(5), 4 * buf, 4 * buf, ...
          {'the recording is cut short', 'inside a block of kind 102', sprintf('hold the %d samples of the buffers they list, and any buffers after those are lost', 4 * buf)}
          numel(B) - 1, n, n, ...
          {'inside a tag header', '1 byte missing', sprintf('no sample is lost, all %d are there', n)}};
  for c = 1:size(cuts, 1)
    name = write(sprintf('cut%d.fif', c), B(1:cuts{c, 1}));
    prefix = sprintf('zor_raw_open: cut%d.fif: ', c);
    part = tb_warns(@() zor_raw_open(name), 'zor:truncated', [{prefix} cuts{c, 4}]);
    listed = cuts{c, 2};
    have = cuts{c, 3};
    assert(part.n_times == listed && part.n_available == have && part.cut_short, 'cut %d: sample counts', c);
    assert(isequal(zor_raw_read(part, 1, have), whole(:, 1:have)), 'cut %d: samples left', c);
    if have < listed
      expect_error(@() zor_raw_read(part, have - 1, have + 1), 'zor:truncated', ...
                   sprintf('zor_raw_read: cut%d.fif: samples %d to %d are asked, but the recording was cut short', c, have - 1, have + 1));
    end
    % Events are found in the samples that are left: those of the whole
    % file that begin before the cut (its pulses are short and end before).
    ev = zor_find_events(part);
    assert(~isempty(ev) && isequal(ev, all_ev(all_ev(:, 1) < raw.first_samp + have - 1, :)), 'cut %d: events', c);
    got = tb_warns(@() zor_read_info(name), 'zor:truncated', ...
                   {sprintf('zor_read_info: cut%d.fif: the file is cut short', c), 'measurement info is whole'});
    assert(isequaln(got, info), 'cut %d: the info', c);
    % So do the readers of a part of the info.
    got = tb_warns(@() zor_read_proj(name), 'zor:truncated', ...
                   {sprintf('zor_read_proj: cut%d.fif: the file is cut short', c), 'its projectors are whole'});
    assert(isequaln(got, projs) && numel(projs) == 1, 'cut %d: the projectors', c);
    got = tb_warns(@() zor_read_trans(name), 'zor:truncated', ...
                   {sprintf('zor_read_trans: cut%d.fif: the file is cut short', c), 'transformation is whole'});
    assert(isequaln(got, trans), 'cut %d: the transformation', c);
  end
end

