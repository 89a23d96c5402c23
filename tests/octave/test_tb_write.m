function test_tb_write()
  % The writers against MNE-Python: one table of round trips, a row a
  % writer call on a fixture's content and the options MNE writes the same
  % content with. For every row MNE reads back our file and its own and
  % finds them equal (data exactly, every info field but file_id,
  % annotations, first sample, bads, projectors, split layout), and our
  % readers read our file as they read MNE's.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  at = @(name) fullfile(tmp, name);

  raws = struct();
  for name = {'short', 'int', 'single', 'double'}
    raws.(name{1}) = tb_fixture(['tb_raw_' name{1} '.fif']);
  end
  gz = tb_fixture('tb_raw_short.fif.gz');
  split = tb_fixture('tb_split_raw.fif');
  skip = tb_fixture('tb_skip_raw.fif');
  halfskip = tb_fixture('tb_halfskip_raw.fif');
  nodate = tb_fixture('tb_nodate_raw.fif');
  ave = tb_fixture('tb_evoked-ave.fif');
  epo = tb_fixture('tb_epochs-epo.fif');
  dbl = tb_fixture('tb_epochs_double-epo.fif');
  % A split size at which MNE and the toolbox both share the 24 epochs of
  % tb_epochs-epo.fif over two parts (MNE counts the info's overhead by
  % the size of its Python object, the toolbox by its bytes).
  epo_split = 1082758;
  navs = [2.5 3.5 4.5 5.5];     % one a set of tb_evoked-ave.fif; MNE stores 2, 4, 4, 6
  full = tb_fixture('tb_info_full_raw.fif');
  full_ave = tb_fixture('tb_info_full-ave.fif');
  full_epo = tb_fixture('tb_info_full-epo.fif');
  % Every channel but the first compensation reference: MNE's pick drops
  % every compensation matrix.
  finfo = zor_read_info(full);
  keep = setdiff(1:finfo.nchan, find([finfo.chs.kind] == 301, 1));
  assert(~isempty(finfo.comps) && numel(keep) < finfo.nchan, 'tb_info_full_raw.fif: no compensation');

  % name, source, writer (of the source's content, into the file given),
  % kind, MNE's options.
  cases = {
    'raw short', raws.short, @(f) write_whole(f, raws.short, 'short', 0.3), 'raw', struct('fmt', 'short', 'buffer_size_sec', 0.3)
    'raw int', raws.int, @(f) write_whole(f, raws.int, 'int', 0.3), 'raw', struct('fmt', 'int', 'buffer_size_sec', 0.3)
    'raw single from short', raws.short, @(f) write_whole(f, raws.short, 'single', 1), 'raw', struct('fmt', 'single', 'buffer_size_sec', 1)
    'raw double', raws.double, @(f) write_whole(f, raws.double, 'double', 0.5), 'raw', struct('fmt', 'double', 'buffer_size_sec', 0.5)
    'raw gzipped', gz, @(f) write_whole([f '.gz'], gz, 'short', 0.3), 'raw', struct('fmt', 'short', 'buffer_size_sec', 0.3)
    'raw split', split, @(f) write_whole(f, split, 'single', 0.1, 'split_size', 1500000), 'raw', struct('fmt', 'single', 'buffer_size_sec', 0.1, 'split_size', 1500000)
    'raw skips', skip, @(f) write_whole(f, skip, 'short', 0.3), 'raw', struct('fmt', 'short', 'buffer_size_sec', 0.3)
    'raw skip ending at sample 128.5 of 64-sample buffers', halfskip, @(f) quietly(@() write_whole(f, halfskip, 'short', 2)), 'raw', struct('fmt', 'short', 'buffer_size_sec', 2)
    'raw no date', nodate, @(f) write_whole(f, nodate, 'single', 1), 'raw', struct('fmt', 'single', 'buffer_size_sec', 1)
    'save whole, own buffers', skip, @(f) zor_raw_save(zor_raw_open(skip), f, [], [], [], 'format', 'short'), 'raw', struct('fmt', 'short', 'buffer_size_sec', [])
    'save crop and pick across skips', skip, @(f) zor_raw_save(zor_raw_open(skip), f, 76, 1200, [3 1 8], 'format', 'int'), 'raw', struct('fmt', 'int', 'buffer_size_sec', [], 'tmin', 75 / 250, 'tmax', 1199 / 250, 'picks', [2 0 7])
    'save crop before the skips, no warning', skip, @(f) quietly(@() zor_raw_save(zor_raw_open(skip), f, 1, 100, [], 'format', 'short')), 'raw', struct('fmt', 'short', 'buffer_size_sec', [], 'tmin', 0, 'tmax', 99 / 250)
    'save crop of a gzipped file', gz, @(f) zor_raw_save(zor_raw_open(gz), [f '.gz'], 10, 900, [], 'format', 'short'), 'raw', struct('fmt', 'short', 'buffer_size_sec', [], 'tmin', 9 / 250, 'tmax', 899 / 250)
    'save split across parts', split, @(f) zor_raw_save(zor_raw_open(split), f, 2001, 29000, [], 'buffer_seconds', 0.1, 'split_size', 1500000), 'raw', struct('fmt', 'single', 'buffer_size_sec', 0.1, 'split_size', 1500000, 'tmin', 2, 'tmax', 28.999)
    'save pick by names, no date', nodate, @(f) zor_raw_save(zor_raw_open(nodate), f, 10, 200, {'EEG-LONG-CHANNEL-NAME-B', 'MEG 0111'}), 'raw', struct('fmt', 'single', 'buffer_size_sec', [], 'tmin', 9 / 250, 'tmax', 199 / 250, 'picks', [5 0])
    'save the whole info', full, @(f) zor_raw_save(zor_raw_open(full), f), 'raw', struct('fmt', 'single', 'buffer_size_sec', [])
    'save the whole info, a compensation channel dropped', full, @(f) zor_raw_save(zor_raw_open(full), f, [], [], keep), 'raw', struct('fmt', 'single', 'buffer_size_sec', [], 'picks', keep - 1)
    'evoked', ave, @(f) zor_write_evoked(f, zor_read_evoked(ave)), 'evoked', struct()
    'evoked, nave of halves', ave, @(f) zor_write_evoked(f, with_nave(zor_read_evoked(ave), navs)), 'evoked', struct('nave', navs)
    'evoked with the whole info', full_ave, @(f) zor_write_evoked(f, zor_read_evoked(full_ave)), 'evoked', struct()
    'epochs with the whole info', full_epo, @(f) zor_write_epochs(f, zor_read_epochs(full_epo)), 'epochs', struct('fmt', 'single')
    'epochs single, split', epo, @(f) zor_write_epochs(f, zor_read_epochs(epo), 'split_size', epo_split), 'epochs', struct('fmt', 'single', 'split_size', epo_split)
    'epochs double', dbl, @(f) zor_write_epochs(f, zor_read_epochs(dbl), 'format', 'double'), 'epochs', struct('fmt', 'double')
    'epochs gzipped', dbl, @(f) zor_write_epochs([f '.gz'], zor_read_epochs(dbl), 'format', 'double'), 'epochs', struct('fmt', 'double')
    'events', tb_fixture('tb_events-eve.fif'), @(f) zor_write_events(f, zor_read_events(tb_fixture('tb_events-eve.fif'))), 'events', struct()
    'events of epochs', epo, @(f) zor_write_events(f, zor_read_events(epo)), 'events', struct()
    'full covariance', tb_fixture('tb_full-cov.fif'), @(f) zor_write_cov(f, zor_read_cov(tb_fixture('tb_full-cov.fif'))), 'cov', struct()
    'diagonal covariance', tb_fixture('tb_diag-cov.fif'), @(f) zor_write_cov(f, zor_read_cov(tb_fixture('tb_diag-cov.fif'))), 'cov', struct()
    'transform', tb_fixture('tb_head-trans.fif'), @(f) zor_write_trans(f, zor_read_trans(tb_fixture('tb_head-trans.fif'))), 'trans', struct()
    'projectors', tb_fixture('tb_ssp-proj.fif'), @(f) zor_write_proj(f, zor_read_proj(tb_fixture('tb_ssp-proj.fif'))), 'proj', struct()
    'covariance gzipped', tb_fixture('tb_full-cov.fif'), @(f) zor_write_cov([f '.gz'], zor_read_cov(tb_fixture('tb_full-cov.fif'))), 'cov', struct()
    'transform gzipped', tb_fixture('tb_head-trans.fif'), @(f) zor_write_trans([f '.gz'], zor_read_trans(tb_fixture('tb_head-trans.fif'))), 'trans', struct()
    'projectors gzipped', tb_fixture('tb_ssp-proj.fif'), @(f) zor_write_proj([f '.gz'], zor_read_proj(tb_fixture('tb_ssp-proj.fif'))), 'proj', struct()
  };
  % tmin turned into the first sample as MNE turns it: tmin * sfreq (here
  % 500 Hz) rounded, halves to the even number.
  for t = [-0.005 -0.001 0.001 0.003 0.009 -0.009 0.0123 -0.1]
    cases(end + 1, :) = {sprintf('epochs, tmin %g s', t), dbl, ...
                         @(f) zor_write_epochs(f, with_tmin(zor_read_epochs(dbl), t), 'format', 'double'), ...
                         'epochs', struct('fmt', 'double', 'tmin', t)}; %#ok<AGROW>
  end
  suffix = struct('raw', '_raw.fif', 'evoked', '-ave.fif', 'epochs', '-epo.fif', 'events', '-eve.fif', ...
                  'cov', '-cov.fif', 'trans', '-trans.fif', 'proj', '-proj.fif');
  jobs = cell(1, size(cases, 1));
  for i = 1:size(cases, 1)
    [what, src, writer, kind, opts] = cases{i, :};
    ours = at(sprintf('ours%d%s', i, suffix.(kind)));
    theirs = at(sprintf('mne%d%s', i, suffix.(kind)));
    writer(ours);
    if ~exist(ours, 'file')     % the gzipped rows add .gz to the name
      ours = [ours '.gz'];
      theirs = [theirs '.gz'];
    end
    assert(exist(ours, 'file') == 2, '%s: nothing written', what);
    ignore = ignored();
    jobs{i} = struct('kind', kind, 'source', src, 'ours', ours, 'mne', theirs, 'options', opts, ...
                     'ignore', {ignore});
  end
  diffs = mne_roundtrip(jobs, tmp);
  bad = {};
  for i = 1:numel(diffs)
    if ~isempty(diffs{i})
      bad{end + 1} = sprintf('%s: %s', cases{i, 1}, strjoin(cellstr(diffs{i}), '; ')); %#ok<AGROW>
    end
  end
  assert(isempty(bad), 'MNE reads our files otherwise than its own:\n%s', strjoin(bad, '\n'));

  % Skips that do not fall on the buffers written keep their samples, with
  % a warning that names the file.
  out = at('unaligned_raw.fif');
  tb_warns(@() write_whole(out, skip, 'short', 0.28), 'zor:skipsNotAligned', ...
           {'zor_write_raw: unaligned_raw.fif: data skips do not fall on the boundaries of buffers of 70 samples'});
  raw = zor_raw_open(out);
  assert(isequal(zor_raw_read(raw), zor_raw_read(zor_raw_open(skip))), 'unaligned skips: samples');

  % Our readers read our files as they read MNE's.
  for i = 1:numel(jobs)
    j = jobs{i};
    [a, b] = deal(read_back(j.kind, j.ours), read_back(j.kind, j.mne));
    assert(isequaln(a, b), '%s: our readers read our file otherwise than MNE''s', cases{i, 1});
  end
end

function write_whole(file, src, fmt, seconds, varargin)
  % zor_write_raw of the whole content of the recording SRC.
  raw = zor_raw_open(src);
  zor_write_raw(file, raw.info, zor_raw_read(raw), 'first_samp', raw.first_samp, 'format', fmt, ...
                'buffer_seconds', seconds, 'annotations', raw.annotations, varargin{:});
end

function ev = with_nave(ev, navs)
  % The evoked sets EV with the nave values NAVS.
  assert(numel(ev) == numel(navs), 'navs: %d values for %d sets', numel(navs), numel(ev));
  for k = 1:numel(ev)
    ev(k).nave = navs(k);
  end
end

function ep = with_tmin(ep, t)
  % The epochs EP moved in time to begin at T seconds, as MNE's
  % shift_time(t, relative=False) moves them.
  ep.tmin = t;
  ep.times = t + (0:numel(ep.times) - 1) / ep.info.sfreq;
end

function v = read_back(kind, file)
  % What our reader of KIND reads from FILE, without what each writer makes
  % anew (the file id) and the full paths of the parts.
  switch kind
    case 'raw'
      raw = zor_raw_open(file);
      v = {strip_info(raw.info), raw.first_samp, raw.n_times, raw.annotations, zor_raw_read(raw), numel(raw.files)};
    case 'evoked'
      e = zor_read_evoked(file);
      for k = 1:numel(e)
        e(k).info = strip_info(e(k).info);
      end
      v = e;
    case 'epochs'
      v = zor_read_epochs(file);
      v.info = strip_info(v.info);
      v.files = numel(v.files);
    case 'events'
      v = zor_read_events(file);
    case 'cov'
      v = zor_read_cov(file);
    case 'trans'
      v = zor_read_trans(file);
    case 'proj'
      v = zor_read_proj(file);
  end
end

function quietly(fn)
  % Runs FN and fails if it gave any warning.
  lastwarn('');
  fn();
  [msg, id] = lastwarn();
  assert(isempty(msg), 'an unexpected warning %s: %s', id, msg);
end

function names = ignored()
  % The info field left out: file_id, which each writer makes anew.
  names = {'file_id'};
end

function info = strip_info(info)
  for f = ignored()
    if isfield(info, f{1})
      info = rmfield(info, f{1});
    end
  end
end

function diffs = mne_roundtrip(jobs, tmp)
  % Runs tests/fixtures/mne_roundtrip.py once over every job.
  diffs = tb_mne_json('mne_roundtrip.py', jobs, tmp);
  if ~iscell(diffs)
    diffs = num2cell(diffs);
  end
  assert(numel(diffs) == numel(jobs), 'mne_roundtrip.py judged %d of %d cases', numel(diffs), numel(jobs));
end
