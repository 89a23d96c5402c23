function test_tb_fieldtrip()
  % zor_fieldtrip through real FieldTrip (../shared/peers/fieldtrip, set up
  % for Octave by ../shared/peers/fieldtrip-octave): for each file of the
  % table, ft_read_header, ft_read_data and ft_read_event with the plug-in
  % against FieldTrip's own reading of the same file, field by field (the
  % grad within 1e-12), except for the fields where FieldTrip's own reading
  % is wrong; those departures are checked against MNE-Python's values.
  % Then ft_definetrial + ft_preprocessing (demean, low-pass) both ways,
  % sample ranges of epochs and evoked files inside and across trials,
  % changing a CTF recording's grade with ft_denoise_synthetic, a file
  % rewritten under an open header, and the refused calls.
  restore = fieldtrip_on_path(); %#ok<NASGU>
  plain = tb_fixture('tb_fw_neuromag_raw.fif');
  % file read by the plug-in, file FieldTrip's own reader reads for the
  % comparison, header fields not compared with it (departures).
  cases = {
    'tb_fw_neuromag_raw.fif',    'tb_fw_neuromag_raw.fif', {}
    'tb_fw_neuromag_raw.fif.gz', 'tb_fw_neuromag_raw.fif', {}   % FieldTrip's own fails on .gz
    'tb_fw_skip_raw.fif',        'tb_fw_skip_raw.fif',     {}
    'tb_fw_split_raw.fif',       'tb_fw_split_raw.fif',    {'nSamples'}
    'tb_fw_neuromag-epo.fif',    'tb_fw_neuromag-epo.fif', {}
    'tb_fw_equal-ave.fif',       'tb_fw_equal-ave.fif',    {}
    'tb_fw_unequal-ave.fif',     'tb_fw_unequal-ave.fif',  {}
    'tb_fw_eeg64_raw.fif',       'tb_fw_eeg64_raw.fif',    {'chanunit', 'elec'}
    'tb_fw_ctf_raw.fif',         'tb_fw_ctf_raw.fif',      {'chantype', 'chanunit', 'grad'}
    'tb_fw_kit_raw.fif',         'tb_fw_kit_raw.fif',      {'chantype', 'chanunit', 'grad'}
  };
  for c = 1:size(cases, 1)
    file = tb_fixture(cases{c, 1});
    what = cases{c, 1};
    own = quiet(@ft_read_header, tb_fixture(cases{c, 2}));
    hdr = quiet(@ft_read_header, file, 'headerformat', 'zor_fieldtrip');
    skip = cases{c, 3};
    for f = {'label', 'nChans', 'Fs', 'nSamples', 'nSamplesPre', 'nTrials', 'chantype', 'chanunit', 'grad', 'elec'}
      if any(strcmp(skip, f{1}))
        continue;
      end
      assert(isfield(own, f{1}) == isfield(hdr, f{1}), '%s: hdr.%s present in one header only', what, f{1});
      if isfield(own, f{1})
        close_to(hdr.(f{1}), own.(f{1}), 1e-12, sprintf('%s: hdr.%s', what, f{1}));
      end
    end
    assert(isfield(hdr.orig, 'info') && isequal(hdr.orig.info.ch_names(:), hdr.label), '%s: hdr.orig.info', what);
    % The whole file and pieces of it, as FieldTrip's own reads them where
    % it reads them right: its raw reads see the first part of a split
    % recording only, and ranges of epochs files that do not start at a
    % trial fail there (both checked against MNE below).
    % (Several trials are asked for as trials: FieldTrip's own sample-range
    % read of an epochs file fails in Octave, calling mod with a logical.)
    total = hdr.nSamples * hdr.nTrials;
    whole = {'begtrial', 1, 'endtrial', hdr.nTrials};
    mine = quiet(@ft_read_data, file, 'header', hdr, 'dataformat', 'zor_fieldtrip', whole{:});
    if any(strcmp(skip, 'nSamples'))
      % A split recording: FieldTrip's own sees the first part only, and
      % reads it as the plug-in does.
      assert(own.nSamples < hdr.nSamples, '%s: FieldTrip''s own sees every part', what);
      theirs = quiet(@ft_read_data, tb_fixture(cases{c, 2}), 'header', own);
      close_to(mine(:, 1:own.nSamples), theirs, 0, [what ': the first part']);
    else
      theirs = quiet(@ft_read_data, tb_fixture(cases{c, 2}), 'header', own, whole{:});
      close_to(mine, theirs, 0, [what ': whole data']);
      if own.nTrials == 1
        picks = [3 1 hdr.nChans];
        for r = [5 40; total - 7 total; 1 1]'
          a = quiet(@ft_read_data, file, 'header', hdr, 'dataformat', 'zor_fieldtrip', ...
                    'begsample', r(1), 'endsample', r(2), 'chanindx', picks);
          b = quiet(@ft_read_data, tb_fixture(cases{c, 2}), 'header', own, ...
                    'begsample', r(1), 'endsample', r(2), 'chanindx', picks);
          close_to(a, b, 0, sprintf('%s: samples %d to %d', what, r(1), r(2)));
        end
      end
    end
    % Events: FieldTrip's own, and the annotations of a raw recording.
    mine = quiet(@ft_read_event, file, 'header', hdr, 'eventformat', 'zor_fieldtrip');
    theirs = quiet(@ft_read_event, tb_fixture(cases{c, 2}), 'header', own);
    notes = strcmp({mine.type}, 'annotation');
    if any(strcmp(skip, 'nSamples'))
      inside = ~notes & [mine.sample] <= own.nSamples;
      close_to(mine(inside), theirs, 0, [what ': events of the first part']);
    else
      if isempty(theirs)
        assert(~any(~notes), '%s: events where FieldTrip finds none', what);
      else
        close_to(mine(~notes), theirs, 0, [what ': events']);
      end
    end
    if strcmp(what, 'tb_fw_neuromag_raw.fif')
      % The fixture holds every kind of raw event: digital and analog lines,
      % analog lines read together, annotations.
      assert(all(ismember({'STI101', 'STI001', 'STI002', 'Trigger', 'annotation'}, {mine.type})), '%s: event types', what);
      assert(isequal([mine(strcmp({mine.type}, 'Trigger')).value], [1 3 2]), '%s: Trigger codes', what);
    end
    if strcmp(hdr.orig.zor_kind, 'raw')
      m = mne_read('raw', file, 'mne_read_framework.py');
      n = mine(notes);
      row = @(x) reshape(x, 1, []);
      assert(isequal(row([n.sample]), row(m.ann_sample + 1)) && isequal(row([n.duration]), row(m.ann_duration)) && ...
             isequal(row({n.value}), row(m.ann_description)), '%s: annotation events', what);
      assert(isequal(hdr.nSamples, m.n_times) && isequal(hdr.nSamplesPre, -m.first_samp), '%s: sample count', what);
      close_to(quiet(@ft_read_data, file, 'header', hdr, 'dataformat', 'zor_fieldtrip'), m.data, 0, [what ': data against MNE']);
    end
  end
  assert(numel(zor_fieldtrip(plain, zor_fieldtrip(plain))) > 2, 'direct call: events');

  % Departures, against MNE-Python. 64 EEG channels: volts, labelled 'V',
  % each electrode at its own channel's position (FieldTrip's own says uV
  % and takes digitized points shifted by one).
  file = tb_fixture('tb_fw_eeg64_raw.fif');
  hdr = quiet(@ft_read_header, file, 'headerformat', 'zor_fieldtrip');
  m = mne_read('raw', file, 'mne_read_framework.py');
  assert(all(m.unit == 107) && all(strcmp(hdr.chanunit, 'V')), 'eeg64: chanunit');
  close_to(hdr.elec.elecpos, 100 * m.eeg_pos, 1e-12, 'eeg64: elec.elecpos');
  assert(isequal(hdr.elec.label, hdr.label) && strcmp(hdr.elec.unit, 'cm'), 'eeg64: elec labels');

  % CTF at grade 3: FieldTrip's CTF types, a grad of each channel's coils
  % with its compensation matrices, and ft_denoise_synthetic taking the
  % data to grades 0, 1 and 2 as MNE's apply_gradient_compensation does.
  file = tb_fixture('tb_fw_ctf_raw.fif');
  hdr = quiet(@ft_read_header, file, 'headerformat', 'zor_fieldtrip');
  m = mne_read('ctf', file, 'mne_read_framework.py');
  assert(m.grade == 3, 'ctf: the fixture is stored at grade 3');
  assert(isequal(hdr.chantype', [repmat({'meggrad'}, 1, 6) repmat({'refmag'}, 1, 3) repmat({'refgrad'}, 1, 2)]), ...
         'ctf: chantype');
  units = mne_read('raw', file, 'mne_read_framework.py');
  assert(all(units.unit == 112) && all(strcmp(hdr.chanunit, 'T')), 'ctf: chanunit');
  g = hdr.grad;
  assert(strcmp(g.balance.current, 'G3BR') && all(isfield(g.balance, {'G1BR', 'G2BR', 'G3BR'})), 'ctf: balance');
  assert(strcmp(g.type, 'ctf') && strcmp(g.unit, 'cm') && strcmp(g.coordsys, 'ctf') && isequal(g.label, hdr.label), ...
         'ctf: grad type, unit, coordsys, labels');
  assert(isequal(size(g.coilpos), [6 * 2 + 3 + 2 * 2, 3]), 'ctf: coils');
  info = hdr.orig.info;
  C3 = info.comps([info.comps.kind] == 3).data.data;
  close_to(g.balance.G3BR.tra(1:6, 7:11), -C3, 0, 'ctf: G3BR montage');
  % Coils: two a gradiometer (+1, -1) and balanced: a gradiometer's row
  % holds -C3 on the coils of the reference magnetometers (one coil each).
  close_to(g.tra(1:6, 1:12), kron(eye(6), [1 -1]), 0, 'ctf: gradiometer coils');
  close_to(g.tra(1:6, 13:15), -C3(:, 1:3), 1e-15, 'ctf: balanced grad.tra');
  ctf_head = inv(info.ctf_head_t.trans) * info.dev_head_t.trans;
  r = ctf_head * [info.chs(1).loc(1:3); 1];
  close_to(g.coilpos(1, :), 100 * r(1:3)', 1e-12, 'ctf: first coil in CTF head coordinates');
  cfg = struct('dataset', file, 'headerformat', 'zor_fieldtrip', 'dataformat', 'zor_fieldtrip');
  data = quiet(@ft_preprocessing, cfg);
  close_to(data.trial{1}, m.data3, 0, 'ctf: preprocessed at the stored grade');
  names = {'none', 'G1BR', 'G2BR'};
  for grade = 0:2
    to = quiet(@ft_denoise_synthetic, struct('gradient', names{grade + 1}), data);
    want = m.(sprintf('data%d', grade));
    scale = max(abs(want(:)));
    close_to(to.trial{1}(1:6, :) / scale, want(1:6, :) / scale, 1e-9, sprintf('ctf: ft_denoise_synthetic to grade %d', grade));
  end

  % The coils of CTF and KIT channels (FieldTrip's own gives no grad for
  % either) at MNE's integration points, in the grad's coordinates; the
  % KIT grad unbalanced, its references typed and in tesla.
  for f = {'tb_fw_ctf_raw.fif', 'tb_fw_kit_raw.fif'}
    file = tb_fixture(f{1});
    own = quiet(@ft_read_header, file);
    hdr = quiet(@ft_read_header, file, 'headerformat', 'zor_fieldtrip');
    assert(~isfield(own, 'grad') && isfield(hdr, 'grad'), '%s: grad', f{1});
    m = mne_read('coils', file, 'mne_read_framework.py');
    info = hdr.orig.info;
    X = info.dev_head_t.trans;
    if ~isempty(info.ctf_head_t)
      X = info.ctf_head_t.trans \ X;
    end
    close_to(hdr.grad.coilpos, 100 * (X(1:3, 1:3) * m.rmag' + X(1:3, 4))', 1e-9, [f{1} ': coil positions']);
    close_to(hdr.grad.coilori, (X(1:3, 1:3) * m.cosmag')', 1e-9, [f{1} ': coil orientations']);
    if ~isempty(strfind(f{1}, 'kit'))
      close_to(hdr.grad.tra, full(sparse(m.chan, 1:numel(m.w), m.w)), 0, [f{1} ': coil weights']);
      assert(isequal(hdr.chantype', {'megaxial', 'megaxial', 'megaxial', 'megaxial', 'refmag', 'refmag'}) && ...
             all(strcmp(hdr.chanunit, 'T')) && isequal(hdr.grad.label, hdr.label), '%s: types, units, labels', f{1});
    end
  end

  % ft_definetrial + ft_preprocessing (demean, low-pass at 40 Hz) both
  % ways on a raw recording; on an epochs file the trials both ways and
  % their samples against FieldTrip's preprocessing of MNE's epochs
  % (FieldTrip's own reading of epochs fails in Octave, see above; and
  % trial values stay numeric: FieldTrip keeps text values in a table,
  % which Octave 7 lacks).
  filters = struct('demean', 'yes', 'lpfilter', 'yes', 'lpfreq', 40);
  epo = tb_fixture('tb_fw_neuromag-epo.fif');
  for f = {plain, epo}
    base = filters;
    base.dataset = f{1};
    if strcmp(f{1}, plain)
      base.trialdef = struct('eventtype', 'STI101', 'eventvalue', 1, 'prestim', 0.1, 'poststim', 0.3);
    else
      base.trialdef = struct('eventtype', 'trial', 'eventvalue', 'aud');
      base.representation = 'numeric';
    end
    trl = quiet(@ft_definetrial, base);
    cfg = base;
    cfg.headerformat = 'zor_fieldtrip';
    cfg.dataformat = 'zor_fieldtrip';
    cfg.eventformat = 'zor_fieldtrip';
    cfg = quiet(@ft_definetrial, cfg);
    assert(size(cfg.trl, 1) > 3 && isequal(cfg.trl, trl.trl), '%s: ft_definetrial', f{1});
    mine = quiet(@ft_preprocessing, cfg);
    if strcmp(f{1}, plain)
      theirs = quiet(@ft_preprocessing, trl);
    else
      m = mne_read('epochs', epo, 'mne_read_framework.py');
      ev = zor_read_epochs(epo);
      pick = find(ev.events(:, 3) == 1)';
      given = struct('label', {mine.label}, 'fsample', mine.fsample, 'trial', {{}}, 'time', {{}});
      for k = 1:numel(pick)
        given.trial{k} = m.data(:, :, pick(k));
        given.time{k} = m.times;
      end
      theirs = quiet(@ft_preprocessing, filters, given);
    end
    assert(isequal(mine.label, theirs.label) && numel(mine.trial) == numel(theirs.trial), '%s: trials', f{1});
    close_to(mine.time, theirs.time, 1e-12, [f{1} ': trial times']);
    close_to(mine.trial, theirs.trial, 0, [f{1} ': preprocessed trials']);
  end

  % Epochs and evoked sets: ranges inside one trial and across trials,
  % against MNE's epochs and the toolbox's evoked sets.
  file = tb_fixture('tb_fw_neuromag-epo.fif');
  hdr = zor_fieldtrip(file);
  m = mne_read('epochs', file, 'mne_read_framework.py');
  assert(hdr.nSamplesPre == sum(m.times < 0) && hdr.nTrials == size(m.data, 3), 'epochs: header');
  flat = reshape(m.data, size(m.data, 1), []);
  n = hdr.nSamples;
  for r = [3 50; n - 4 n + 6; 20 3 * n + 1; 2 * n + 1 3 * n]'
    close_to(zor_fieldtrip(file, hdr, r(1), r(2), [2 14 1]), flat([2 14 1], r(1):r(2)), 0, ...
             sprintf('epochs: samples %d to %d', r(1), r(2)));
  end
  % Event names that all hold '_': the trial events' values are the
  % codes (FieldTrip's own takes the code for the name's place in the
  % list: empty for codes 10 and 20).
  file = tb_fixture('tb_fw_coded-epo.fif');
  hdr = quiet(@ft_read_header, file, 'headerformat', 'zor_fieldtrip');
  ev = quiet(@ft_read_event, file, 'header', hdr, 'eventformat', 'zor_fieldtrip');
  ep = zor_read_epochs(file);
  assert(isequal(sort(ep.event_codes), [10 20]) && all(~cellfun(@isempty, strfind(ep.event_names, '_'))), ...
         'coded epochs: the fixture''s names and codes');
  assert(isequal([ev.value], ep.events(:, 3)') && numel(ev) == hdr.nTrials, 'coded epochs: trial values');
  file = tb_fixture('tb_fw_unequal-ave.fif');
  hdr = zor_fieldtrip(file);
  ev = zor_read_evoked(file);
  flat = [ev.data];
  assert(hdr.nTrials == 1 && hdr.nSamples == size(flat, 2) && hdr.nSamplesPre == 0, 'unequal evoked: header');
  for r = [1 101; 90 140; size(flat, 2) size(flat, 2)]'
    close_to(zor_fieldtrip(file, hdr, r(1), r(2), 4:6), flat(4:6, r(1):r(2)), 0, sprintf('unequal evoked: %d to %d', r(1), r(2)));
  end

  % Never stale: a file rewritten (same size, same second) under a header
  % read before is read again.
  tmp = [tempname() '_raw.fif'];
  cleanup = onCleanup(@() remove_if_there(tmp));
  copyfile(plain, tmp);
  hdr = zor_fieldtrip(tmp);
  raw = zor_raw_open(plain);
  zor_write_raw(tmp, raw.info, 2 * zor_raw_read(raw), 'format', 'short', 'first_samp', raw.first_samp, ...
                'buffer_seconds', 0.5, 'overwrite', true);
  again = zor_raw_read(zor_raw_open(tmp));
  close_to(zor_fieldtrip(tmp, hdr, 1, hdr.nSamples, []), again, 0, 'rewritten file: data');
  ev = zor_fieldtrip(tmp, hdr);
  assert(~any(strcmp({ev.type}, 'annotation')), 'rewritten file (no annotations): events');
  stale = hdr;

  % A recording cut short inside a data buffer: the samples still there,
  % with ZOR_RAW_OPEN's warning.
  cut = tb_fixture('tb_engine_cut_raw.fif');
  hdr = tb_warns(@() zor_fieldtrip(cut), 'zor:truncated', 'cut short');
  raw = tb_warns(@() zor_raw_open(cut), 'zor:truncated', 'cut short');
  assert(hdr.nSamples == raw.n_available && raw.n_available < raw.n_times, 'cut recording: nSamples');
  close_to(zor_fieldtrip(cut, hdr, 1, hdr.nSamples, []), zor_raw_read(raw, 1, raw.n_available), 0, 'cut recording: data');

  % Refused calls.
  hdr = zor_fieldtrip(plain);
  expect_error(@() zor_fieldtrip(plain, hdr, 0, 10, 1), 'zor:badArgument', 'outside the file');
  expect_error(@() zor_fieldtrip(plain, hdr, 10, hdr.nSamples + 1, 1), 'zor:badArgument', 'outside the file');
  expect_error(@() zor_fieldtrip(plain, hdr, 1, 10, hdr.nChans + 1), 'zor:badArgument', 'channels');
  expect_error(@() zor_fieldtrip(plain, struct('label', {{}}), 1, 10, 1), 'zor:badArgument', 'not read by zor_fieldtrip');
  expect_error(@() zor_fieldtrip(plain, hdr, 1), 'zor:badArgument', 'call it as');
  expect_error(@() zor_fieldtrip(tb_fixture('tb_events-eve.fif')), 'zor:wrongKind', 'zor_fieldtrip: tb_events-eve.fif');
  expect_error(@() zor_fieldtrip([tmp '.missing']), 'zor:fileNotFound', 'zor_fieldtrip: ');
  notfiff = [tempname() '.fif'];
  cleanup2 = onCleanup(@() delete(notfiff));
  fid = fopen(notfiff, 'w');
  fwrite(fid, uint8('not a FIFF file at all, only text'));
  fclose(fid);
  expect_error(@() zor_fieldtrip(notfiff), 'zor:notFiff', 'zor_fieldtrip: ');
  % A header whose file was removed: the data call says the file is gone.
  delete(tmp);
  expect_error(@() zor_fieldtrip(tmp, stale, 1, 10, 1), 'zor:fileNotFound', 'zor_fieldtrip: ');
end

function remove_if_there(file)
  if exist(file, 'file')
    delete(file);
  end
end

function restore = fieldtrip_on_path()
  % FieldTrip from ../shared/peers, set up for Octave; the path is put back
  % when RESTORE is cleared (FieldTrip's copies of hanning, range, ... would
  % shadow Octave's for the tests that run after this one).
  peers = tb_peers();
  setup = fullfile(peers, 'fieldtrip-octave', 'ft_octave_setup.m');
  assert(exist(setup, 'file') == 2 && exist(fullfile(peers, 'fieldtrip', 'ft_defaults.m'), 'file') == 2, ...
         'FieldTrip is missing: this test needs %s and %s', setup, fullfile(peers, 'fieldtrip'));
  old = path();
  restore = onCleanup(@() path(old));
  addpath(fileparts(setup));
  quiet(@ft_octave_setup);
end

function varargout = quiet(f, varargin)
  % Calls f without FieldTrip's progress lines and warnings in the log.
  args = varargin;
  state = warning('off', 'all');
  back = onCleanup(@() warning(state));
  out = cell(1, nargout);
  evalc('[out{:}] = f(args{:});');
  varargout = out;
end

function close_to(a, b, tol, what)
  % A equals B all the way down (struct fields in any order, cells, text),
  % numbers within TOL (absolute).
  if isstruct(a)
    assert(isstruct(b) && isequal(size(a), size(b)) && isequal(sort(fieldnames(a)), sort(fieldnames(b))), ...
           '%s: fields %s against %s', what, strjoin(fieldnames(a)', ','), strjoin(fieldnames(b)', ','));
    fa = fieldnames(a);
    for e = 1:numel(a)
      for j = 1:numel(fa)
        close_to(a(e).(fa{j}), b(e).(fa{j}), tol, sprintf('%s(%d).%s', what, e, fa{j}));
      end
    end
  elseif iscell(a)
    assert(iscell(b) && isequal(size(a), size(b)), '%s: cells of sizes %s and %s', what, mat2str(size(a)), mat2str(size(b)));
    for e = 1:numel(a)
      close_to(a{e}, b{e}, tol, sprintf('%s{%d}', what, e));
    end
  elseif isnumeric(a) && isnumeric(b) && ~isempty(a)
    assert(isequal(size(a), size(b)), '%s: sizes %s and %s', what, mat2str(size(a)), mat2str(size(b)));
    d = abs(double(a(:)) - double(b(:)));
    assert(all(d <= tol | (isnan(a(:)) & isnan(b(:)))), '%s: differ by %g', what, max(d));
  else
    assert(isequal(a, b), '%s: the values differ', what);
  end
end
