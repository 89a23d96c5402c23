function test_tb_eeglab()
  % The EEGLAB import (toolbox/eeglab/zor: pop_zor_fif, eegplugin_zor)
  % both ways: every case is imported by pop_zor_fif and by EEGLAB's own
  % pop_fileio (through FieldTrip's FIFF reader), from ../shared/peers, and
  % compared field by field. Every field where the two differ must be one
  % of the case's departures below, and each departure is checked against
  % MNE-Python's values (tests/fixtures/mne_read_eeglab.py) instead; every
  % other field must agree with pop_fileio and with MNE.
  here = fileparts(mfilename('fullpath'));
  root = fullfile(here, '..', '..');
  peers = tb_peers();   % ZOR_PEERS names another place
  for p = {'eeglab', 'fieldtrip', 'fieldtrip-octave'}
    assert(exist(fullfile(peers, p{1}), 'dir') == 7, ...
           'test_tb_eeglab: the peer %s is missing (looked in %s): it is needed to compare with EEGLAB''s own import', ...
           p{1}, peers);
  end
  % The peers go on the path for this test only (FieldTrip shadows some of
  % Octave's functions); the path, the warning state and EEGLAB's globals
  % are put back when it ends.
  saved_path = path();
  saved_warn = warning();
  restore = onCleanup(@() restore_state(saved_path, saved_warn));
  plugin = fullfile(root, 'toolbox', 'eeglab', 'zor');
  addpath(plugin);
  % Before EEGLAB is started: a clear error.
  expect_error(@() pop_zor_fif(tb_fixture('tb_eeg_64_raw.fif')), 'zor:noEEGLAB', ...
               'pop_zor_fif: tb_eeg_64_raw.fif: EEGLAB''s functions are not on the path');
  evalc('addpath(fullfile(peers, ''fieldtrip-octave'')); ft_octave_setup(fullfile(peers, ''fieldtrip''));');
  evalc('addpath(fullfile(peers, ''eeglab'')); eeglab(''nogui'');');
  warning('off', 'all');

  check_cases();
  check_plugin_errors(plugin);
  check_menu();
  check_installed(peers, plugin);
end

function check_cases()
  % One row a file: the fields where pop_fileio is wrong and ours gives
  % MNE's values instead.
  %   positions  MEG sensors: FieldTrip puts them 0.3 mm out along the coil
  %              normal (its coil model's integration point), none without
  %              a coil orientation; more than 60 EEG channels: the
  %              digitized points minus the first, one channel late
  %   types      pop_fileio gives none to channels without a position
  %   events     annotations (pop_fileio has none); an onset on several
  %              stimulus channels at one sample (listed once a channel;
  %              MNE once); epoch and evoked events (put twice the
  %              pre-stimulus samples early, the first dropped)
  %   units      EEG-only files (pop_fileio leaves them in volts)
  %   pnts, data a split recording (pop_fileio reads the first part)
  %   xmin       evoked sets (MNE's: the file's float32 time of the first
  %              sample; FieldTrip's: -first / sfreq)
  %   reads      pop_fileio fails on the file: a .gz; or, under Octave,
  %              FieldTrip's bundled MNE code (fiff_rename_list) on the
  %              projectors of these fixtures
  cases = {
    % file                   departures
    'tb_eeg_nm_raw.fif',     {'positions', 'types', 'events'}
    'tb_eeg_nm-epo.fif',     {'positions', 'types', 'events'}
    'tb_eeg_nm-ave.fif',     {'positions', 'events', 'xmin'}
    'tb_eeg_uneq-ave.fif',   {'positions', 'events'}
    'tb_eeg_64_raw.fif',     {'positions', 'types', 'units'}
    'tb_stims_raw.fif',      {'positions', 'types', 'events'}
    'tb_split_raw.fif',      {'reads'}
    'tb_skip_raw.fif',       {'reads'}
    'tb_engine_split_raw.fif', {'pnts', 'data', 'types', 'events'}
    'tb_raw_short.fif.gz',   {'reads'}
  };
  for c = 1:size(cases, 1)
    file = tb_fixture(cases{c, 1});
    [ours, com] = quiet(@() pop_zor_fif(file));
    try
      theirs = quiet(@() pop_fileio(file));
      theirs = quiet(@() eeg_checkset(theirs));
    catch err
      theirs = err.message;
    end
    mne = mne_read('eeglab', file, 'mne_read_eeglab.py');
    what = [cases{c, 1} ': '];
    assert(strcmp(com, sprintf('EEG = pop_zor_fif(''%s'');', file)), [what 'history line ' com]);
    % EEGLAB's own checks take it as it is: nothing changed or removed, no
    % warning printed.
    printed = evalc('again = eeg_checkset(ours, ''eventconsistency''); again = eeg_checkset(again);');
    assert(isempty(strfind(lower(printed), 'warning')), [what 'eeg_checkset warns: ' printed]);
    assert(isequal(again.event, ours.event) && isequal(again.data, ours.data) && ...
           isequal(again.chanlocs, ours.chanlocs), [what 'eeg_checkset changes the dataset']);
    for f = {'nbchan', 'pnts', 'trials', 'srate', 'xmin'}
      assert(isequal(ours.(f{1}), double(mne_scalar(mne, f{1}))), [what f{1} ' against MNE']);
    end
    % MNE's names as EEGLAB's channel check leaves them (it drops an 'EEG'
    % prefix).
    named = quiet(@() eeg_checkchanlocs(struct('labels', mne.labels)));
    assert(isequal({ours.chanlocs.labels}, {named.labels}), [what 'labels against MNE']);
    if ischar(theirs)
      % pop_fileio fails on the file: ours against MNE only.
      assert(isequal(cases{c, 2}, {'reads'}), [what 'pop_fileio failed: ' theirs]);
    else
      differ = compare(ours, theirs);
      assert(isequal(sort(differ), sort(cases{c, 2})), '%sdiffers from pop_fileio in {%s}, expected {%s}', ...
             what, strjoin(differ, ', '), strjoin(cases{c, 2}, ', '));
    end

    % Every field against MNE: the departures and the rest.
    assert(same_data(ours.data, single(mne.data)), [what 'data against MNE']);
    check_positions(ours.chanlocs, mne.pos, what);
    check_types(ours.chanlocs, mne.mne_types, what);
    check_events(ours.event, mne, what);
    if any(strcmp(cases{c, 2}, 'data'))
      % A split recording: pop_fileio reads its first part only.
      assert(theirs.pnts < ours.pnts && same_data(ours.data(:, 1:theirs.pnts), theirs.data), ...
             [what 'pop_fileio''s samples are not the first of ours']);
    end
    if any(strcmp(cases{c, 2}, 'events')) && strcmp(mne.kind, 'raw')
      % A recording: pop_fileio's events are ours but for the annotations,
      % and but for an onset that two stimulus channels share, which it
      % lists once a channel and MNE once (in the samples it reads: the first
      % part of a split recording).
      raw = zor_raw_open(file);
      stim = ours.event(~ismember(cellfun(@num2str, {ours.event.type}, 'UniformOutput', false), ...
                                  raw.annotations.description) & [ours.event.latency] <= theirs.pnts);
      key = arrayfun(@(e) sprintf('%s@%.17g', num2str(e.type), e.latency), theirs.event, ...
                     'UniformOutput', false);
      [~, once] = unique(key, 'first');
      assert(same_events(stim, theirs.event(sort(once))), [what 'the stimulus events of pop_fileio']);
    end
    if any(strcmp(cases{c, 2}, 'positions'))
      check_their_positions(ours.chanlocs, theirs.chanlocs, zor_read_info(file), what);
    end
  end
end

function differ = compare(ours, theirs)
  % The fields where ours and pop_fileio's differ.
  differ = {};
  for f = {'nbchan', 'pnts', 'trials', 'srate', 'xmin'}
    if ~isequal(ours.(f{1}), theirs.(f{1}))
      differ{end + 1} = f{1};
    end
  end
  if ~isequal({ours.chanlocs.labels}, {theirs.chanlocs.labels})
    differ{end + 1} = 'labels';
  end
  if same_data(ours.data, theirs.data)
  elseif isequal(size(ours.data), size(theirs.data)) && same_data(ours.data, theirs.data * 1e6)
    differ{end + 1} = 'units';   % pop_fileio's samples are ours in volts
  else
    differ{end + 1} = 'data';
  end
  if ~same_positions(ours.chanlocs, theirs.chanlocs)
    differ{end + 1} = 'positions';
  end
  if ~same_types(ours.chanlocs, theirs.chanlocs)
    differ{end + 1} = 'types';
  end
  if ~same_events(ours.event, theirs.event)
    differ{end + 1} = 'events';
  end
end

function v = mne_scalar(mne, name)
  switch name
    case 'nbchan'
      v = size(mne.data, 1);
    case 'pnts'
      v = size(mne.data, 2);
    case 'trials'
      v = size(mne.data, 3);
    case 'srate'
      v = mne.sfreq;
    case 'xmin'
      v = mne.xmin;
  end
end

function ok = same_data(a, b)
  % Both single, from the same stored values.
  ok = isa(a, 'single') && isequal(a, b);
end

function ok = same_positions(a, b)
  ok = true;
  for i = 1:numel(a)
    pa = [a(i).X a(i).Y a(i).Z];
    pb = [b(i).X b(i).Y b(i).Z];
    if numel(pa) ~= numel(pb) || any(abs(pa - pb) > 1e-9)
      ok = false;
    end
  end
end

function ok = same_types(a, b)
  ok = isequal({a.type}, {b.type});
end

function ok = same_events(a, b)
  ok = numel(a) == numel(b);
  for i = 1:numel(a) * ok
    ok = ok && isequal(num2str(a(i).type), num2str(b(i).type)) && ...
         a(i).latency == b(i).latency && isequal(a(i).duration, b(i).duration);
  end
end

function check_positions(locs, pos, what)
  % MNE's head-frame positions (cm) in EEGLAB's frame: EEGLAB turns the
  % FIFF head frame (nose +Y) a quarter turn to its own (nose +X).
  for i = 1:numel(locs)
    p = [locs(i).X locs(i).Y locs(i).Z];
    if all(isnan(pos(:, i)))
      assert(isempty(p), '%schannel %d has a position MNE does not give', what, i);
    else
      expect = [pos(2, i), -pos(1, i), pos(3, i)];
      assert(numel(p) == 3 && max(abs(p - expect)) < 1e-9, '%sposition of channel %d: %s, MNE %s', ...
             what, i, mat2str(p), mat2str(expect));
    end
  end
end

function check_their_positions(ours, theirs, info, what)
  % Where pop_fileio's positions differ, they differ as FieldTrip's reader
  % is known to: MEG sensors 0.03 cm out along the normal (none where the
  % file gives no coil orientation), EEG channels of a file with more than
  % 60 of them one channel late.
  eeg = find(strcmp({ours.type}, 'eeg'));
  for i = 1:numel(ours)
    po = [ours(i).X ours(i).Y ours(i).Z];
    pt = [theirs(i).X theirs(i).Y theirs(i).Z];
    if strncmp(ours(i).type, 'meg', 3) && ~all(isfinite(info.chs(i).loc(4:12)))
      assert(isempty(pt), '%sMEG channel %d without orientation has a position in pop_fileio', what, i);
    elseif strncmp(ours(i).type, 'meg', 3)
      assert(abs(norm(po - pt) - 0.03) < 1e-6, '%sMEG channel %d: %s, pop_fileio %s', ...
             what, i, mat2str(po), mat2str(pt));
    elseif strcmp(ours(i).type, 'eeg') && numel(eeg) > 60
      k = find(eeg == i);
      if k < numel(eeg)
        % pop_fileio keeps FIFF's frame for an EEG-only file (its grad step
        % fails before the nose direction is set): compare unturned.
        next = ours(eeg(k + 1));
        assert(max(abs([theirs(i).Y, -theirs(i).X, theirs(i).Z] - [next.X next.Y next.Z])) < 1e-5 || ...
               max(abs(pt - [next.X next.Y next.Z])) < 1e-5, ...
               '%sEEG channel %d of pop_fileio is not the next channel''s position', what, i);
      else
        assert(isempty(pt), '%sthe last EEG channel of pop_fileio has a position', what);
      end
    end
  end
end

function check_types(locs, mne_types, what)
  % FieldTrip's names of MNE's channel types.
  names = {'mag', 'megmag'; 'grad', 'megplanar'; 'eeg', 'eeg'; 'eog', 'eog'; 'ecg', 'ecg'; ...
           'emg', 'emg'; 'misc', 'misc'};
  for i = 1:numel(locs)
    j = find(strcmp(names(:, 1), mne_types{i}));
    if isempty(j)
      assert(strcmp(mne_types{i}, 'stim') && ~isempty(strfind(locs(i).type, 'trigger')), ...
             '%schannel %d: type %s, MNE %s', what, i, locs(i).type, mne_types{i});
    else
      assert(strcmp(locs(i).type, names{j, 2}), '%schannel %d: type %s, MNE %s', what, i, ...
             locs(i).type, mne_types{i});
    end
  end
end

function check_events(ev, mne, what)
  n = numel(mne.ev_latency);
  assert(numel(ev) == n, '%s%d events, MNE %d', what, numel(ev), n);
  for i = 1:n
    assert(strcmp(num2str(ev(i).type), mne.ev_type{i}) && ev(i).latency == mne.ev_latency(i) && ...
           abs(ev(i).duration - mne.ev_duration(i)) < 1e-9, '%sevent %d: %s at %g (%g), MNE %s at %g (%g)', ...
           what, i, num2str(ev(i).type), ev(i).latency, ev(i).duration, mne.ev_type{i}, ...
           mne.ev_latency(i), mne.ev_duration(i));
    if mne.ev_epoch(i) > 0
      assert(ev(i).epoch == mne.ev_epoch(i), '%sevent %d in epoch %d', what, i, ev(i).epoch);
    end
  end
end

function check_plugin_errors(plugin)
  % Without the toolbox: a clear error with the lines to type. The
  % readers' errors are named as pop_zor_fif's, with the file's name.
  toolbox = fileparts(fileparts(plugin));
  rmpath(toolbox);
  back = onCleanup(@() addpath(toolbox));
  expect_error(@() pop_zor_fif(tb_fixture('tb_eeg_64_raw.fif')), 'zor:noToolbox', ...
               'pop_zor_fif: tb_eeg_64_raw.fif: the zor_core toolbox is not on the path');
  expect_error(@() pop_zor_fif(tb_fixture('tb_eeg_64_raw.fif')), 'zor:noToolbox', 'addpath(''');
  expect_error(@() pop_zor_fif(tb_fixture('tb_eeg_64_raw.fif')), 'zor:noToolbox', 'pkg load zor_core');
  clear back;
  expect_error(@() pop_zor_fif(fullfile(tempdir(), 'no_such_raw.fif')), 'zor:fileNotFound', ...
               'pop_zor_fif: no_such_raw.fif');
  expect_error(@() pop_zor_fif(tb_fixture('tb_head-trans.fif')), 'zor:wrongKind', ...
               'pop_zor_fif: tb_head-trans.fif: the file holds a coordinate transformation, not raw, epochs or evoked data');
  expect_error(@() pop_zor_fif(17), 'zor:badArgument', 'pop_zor_fif: ');
  % A stimulus channel whose onsets MNE refuses (closer than 2 samples):
  % imported with a warning, with no stimulus events.
  file = tb_fixture('tb_short_events_raw.fif');
  warning('on', 'zor:shortEvents');
  EEG = tb_warns(@() pop_zor_fif(file), 'zor:shortEvents', {'pop_zor_fif: ', 'closer than 2 samples'});
  warning('off', 'zor:shortEvents');
  raw = zor_raw_open(file);
  assert(numel(EEG.event) == numel(raw.annotations.onset) && EEG.pnts == raw.n_times, ...
         'the events of a file with refused onsets');
end

function check_menu()
  % eegplugin_zor adds its item under the menu tagged 'import data', whose
  % callback imports through pop_zor_fif in EEGLAB's try and catch.
  fig = figure('visible', 'off');
  close_fig = onCleanup(@() close(fig));
  import_menu = uimenu(fig, 'label', 'Import data', 'tag', 'import data');
  trystrs.no_check = 'try, ';
  catchstrs.new_and_hist = ' catch, end;';
  vers = eegplugin_zor(fig, trystrs, catchstrs);
  assert(strcmp(vers, 'zor1.0'), 'plug-in version %s', vers);
  item = findobj(import_menu, 'tag', 'zor_fif');
  assert(numel(item) == 1 && strcmp(get(item, 'label'), 'From a FIFF file (zor_core)'), 'the menu item');
  assert(strcmp(get(item, 'callback'), 'try, [EEG, LASTCOM] = pop_zor_fif; catch, end;'), ...
         'the menu callback');
  expect_error(@() eegplugin_zor(fig), 'zor:badArgument', 'eegplugin_zor: ');
end

function check_installed(peers, plugin)
  % As a user installs it: the folder copied into the plugins/ folder of an
  % EEGLAB (here one whose other parts link to the peer's), which EEGLAB
  % finds when it starts and puts on the path.
  tmp = tempname();
  mkdir(fullfile(tmp, 'plugins'));
  parts = {'eeglab.m', 'functions', 'sample_locs'};
  cleanup = onCleanup(@() remove_tree(tmp, parts));
  for part = parts
    [status, text] = system(sprintf('ln -s "%s" "%s"', fullfile(peers, 'eeglab', part{1}), ...
                                    fullfile(tmp, part{1})));
    assert(status == 0, ['linking EEGLAB''s ' part{1} ': ' text]);
  end
  assert(copyfile(plugin, fullfile(tmp, 'plugins', 'zor')), 'copying the plug-in folder');
  rmpath(plugin);
  addpath(tmp);
  evalc('eeglab(''nogui'');');
  found = which('pop_zor_fif');
  assert(strcmp(found, fullfile(tmp, 'plugins', 'zor', 'pop_zor_fif.m')), ...
         'EEGLAB did not put the copied plug-in on the path (pop_zor_fif is %s)', found);
  global PLUGINLIST
  hit = find(strcmp({PLUGINLIST.plugin}, 'zor'));
  assert(numel(hit) == 1 && strcmp(PLUGINLIST(hit).status, 'ok'), 'EEGLAB''s list of plug-ins');
  EEG = quiet(@() pop_zor_fif(tb_fixture('tb_eeg_nm_raw.fif')));
  assert(EEG.nbchan == 15 && EEG.pnts == 1200, 'an import through the installed plug-in');
  rmpath(fullfile(tmp, 'plugins', 'zor'));
  rmpath(tmp);
end

function remove_tree(tmp, links)
  % The links first (never what they point to), then the folder.
  for k = 1:numel(links)
    system(sprintf('rm -f "%s"', fullfile(tmp, links{k})));
  end
  rmdir(tmp, 's');
end

function varargout = quiet(f)
  % Calls f with its printing kept out of the test log.
  varargout = cell(1, max(nargout, 1));
  evalc('[varargout{:}] = f();');
end

function restore_state(saved_path, saved_warn)
  path(saved_path);
  warning(saved_warn);
  clear global EEG ALLEEG CURRENTSET ALLCOM LASTCOM STUDY CURRENTSTUDY PLUGINLIST ft_default;
end
