function zor_demo(file, outdir)
  % The demo: what a FIFF file holds, first as the module decodes it (the
  % file check, the tag listing, the channels, the raw data buffers and
  % their first samples), then through the toolbox readers: the measurement
  % info, the recording's range, annotations and events, a raw-browser
  % picture of the first seconds of a dozen channels across the types
  % (raw_<name>.png in OUTDIR, see DEMO_TRACES_PNG), and a cropped copy
  % written by zor_raw_save (crop_<name>_raw.fif in OUTDIR) that MNE-Python
  % reads back and compares with the original (demo_mne_check.py). Files
  % of other kinds get the summary of their own reader (and evoked and BEM
  % files a plot), or the tag summary alone. The plots need gnuplot and
  % Ghostscript (see DEMO_FIGURE): without them the demo stops.
  if nargin < 2
    outdir = fullfile(fileparts(mfilename('fullpath')), '..', 'build', 'render');
  end
  B = read_bytes(file);
  buffer_type = module_summary(file, B);
  toolbox_summary(file, outdir, buffer_type);
end

function B = read_bytes(file)
  % The bytes of the file, decompressed first when it is gzipped.
  fid = fopen(file, 'r');
  if fid < 0
    error('zor_demo:open', 'cannot open %s', file);
  end
  B = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
  if numel(B) >= 2 && B(1) == 31 && B(2) == 139
    tmp = tempname();
    mkdir(tmp);
    cleanup = onCleanup(@() rmdir(tmp, 's'));
    [~, base, ext] = fileparts(file);
    copyfile(file, fullfile(tmp, [base ext '.gz']));
    out = gunzip(fullfile(tmp, [base ext '.gz']), fullfile(tmp, 'out'));
    fid = fopen(out{1}, 'r');
    B = fread(fid, Inf, 'uint8=>uint8')';
    fclose(fid);
    fprintf('(gzipped: %d bytes decompressed)\n', numel(B));
  end
end

function buffer_type = module_summary(file, B)
  % Prints what the module decodes; returns the tag type of most of the
  % raw data buffers (0 without any).
  fprintf('%s: %d bytes\n', file, numel(B));
  if zor_core(1, B) ~= 1
    error('zor_demo:notFiff', '%s is not a FIFF file: it does not start with a file-identification tag', file);
  end
  [kind, type, size, next] = zor_core(7, B, numel(B));
  % The listing holds one column per tag; zeros follow the last tag. Tags lie
  % back to back: each position is the last one plus 16 plus the size.
  count = find(kind ~= 0 | type ~= 0 | size ~= 0, 1, 'last');
  if isempty(count)
    count = 0;
  end
  kind = double(kind(1:count));
  type = double(type(1:count));
  size = double(size(1:count));
  pos = [0 cumsum(16 + size(1:end-1))];
  fprintf('FIFF file with %d tags\n', count);
  if count <= 60
    fprintf('%10s  %6s %-22s %10s %9s\n', 'position', 'kind', '', 'type', 'size');
    for k = 1:count
      fprintf('%10d  %6d %-22s %10d %9d\n', pos(k), kind(k), fiff_kind_name(kind(k)), type(k), size(k));
    end
  else
    % Many tags: one line per tag kind.
    fprintf('%6s %-22s %6s %12s\n', 'kind', '', 'tags', 'bytes');
    for k = unique(kind)
      sel = kind == k;
      fprintf('%6d %-22s %6d %12d\n', k, fiff_kind_name(k), sum(sel), sum(size(sel)));
    end
  end
  walked = 0;
  if count > 0
    walked = pos(end) + 16 + size(end);
  end
  if walked ~= numel(B)
    fprintf('(the walk stopped at byte %d of %d: a corrupt or truncated tag)\n', walked, numel(B));
  end

  % Channels.
  ch = pos(kind == fiff_kind_name('ch_info'));
  nchan = numel(ch);
  fprintf('\n%d channels\n', nchan);
  chkind = [];
  calrange = [];
  ok = true;
  if nchan > 0
    try
      [~, ~, chkind, cal, coil, ~, unit, names] = zor_core(8, B, ch);
      scale = zor_core(9, double([chkind; coil]));
      calrange = double(cal(2, :)) .* double(cal(1, :));
      fprintf('%4s  %-8s %-11s %5s %12s %8s %6s %8s\n', '', 'name', 'kind', 'coil', 'cal', 'range', 'unit', 'scale');
      for i = 1:nchan
        fprintf('%4d  %-8s %-11s %5d %12.4g %8.3g %6d %8.0e\n', i, channel_name(names(:, i)), ...
               kind_word(chkind(i)), coil(i), cal(2, i), cal(1, i), unit(1, i), scale(i));
      end
    catch err
      report(err, 'the channel records');
      ok = false;
    end
  end

  % Raw data buffers: 16-bit (tag types short and dau_pack16), 32-bit
  % integer (int) or float, each with the module command that decodes it.
  buf = find(kind == fiff_kind_name('data_buffer'));
  buffer_type = 0;
  if ~isempty(buf)
    buffer_type = mode(type(buf));
  end
  fprintf('\n%d raw data buffers\n', numel(buf));
  T = struct('short', 2, 'int', 3, 'float', 4, 'dau_pack16', 16);     % FIFF tag types
  formats = {T.short, 11, 'int16'; T.dau_pack16, 11, 'int16 (dau_pack16)'; T.int, 12, 'int32'; T.float, 13, 'float32'};
  for f = 1:numel(formats(:, 1))
    sel = buf(type(buf) == formats{f, 1});
    if isempty(sel)
      continue;
    end
    try
      raw = zor_core(formats{f, 2}, B, pos(sel));
    catch err
      report(err, sprintf('the %s buffers', formats{f, 3}));
      continue;
    end
    fprintf('  %d buffers of %s samples, %d samples in all', numel(sel), formats{f, 3}, numel(raw));
    if nchan == 0 || mod(numel(raw), nchan) ~= 0
      fprintf(' (not a whole number of samples for %d channels)\n', nchan);
      continue;
    end
    fprintf(', %d samples per channel\n', numel(raw) / nchan);
    samples = reshape(raw, nchan, []);
    shown = min(nchan, 4);
    cols = min(numel(samples(1, :)), 5);
    fprintf('  first samples (stored value, then times cal x range):\n');
    for i = 1:shown
      fprintf('    %-8s', channel_name_or_number(ok, i, names));
      fprintf(' %8d', round(double(samples(i, 1:cols))));
      if ok
        fprintf('   |');
        fprintf(' %9.3g', double(samples(i, 1:cols)) * calrange(i));
      end
      fprintf('\n');
    end
  end
  if count > 0 && isempty(buf)
    fprintf('  (no raw data buffers: not a raw data file, or cut before them)\n');
  end
end

function toolbox_summary(file, outdir, buffer_type)
  % The file through the toolbox: a raw recording, else a reader of
  % another kind of file, else nothing more than the tags above.
  fprintf('\n== through the toolbox\n');
  try
    raw = zor_raw_open(file);
  catch err
    if ~strncmp(err.identifier, 'zor:', 4)
      rethrow(err);
    end
    for other = {'zor_demo_anatomy', 'zor_demo_analysis'}   % a forward file holds a transform too
      if exist(other{1}, 'file') && feval(other{1}, file, outdir)
        return;
      end
    end
    fprintf('not read as a recording: %s\n', err.message);
    return;
  end
  info = raw.info;
  fprintf('measurement info: %d channels at %g Hz, filters %g to %g Hz\n', info.nchan, ...
         info.sfreq, info.highpass, info.lowpass);
  if ~isempty(info.meas_date)
    fprintf('  measured %s UTC (+%06d us)\n', ...
           datestr(info.meas_date(1) / 86400 + datenum(1970, 1, 1), 'yyyy-mm-dd HH:MM:SS'), info.meas_date(2));
  end
  if ~isempty(info.description) || ~isempty(info.experimenter)
    fprintf('  description "%s", experimenter "%s"\n', info.description, info.experimenter);
  end
  kinds = [info.chs.kind];
  for k = unique(kinds)
    sel = find(kinds == k);
    fprintf('  %-11s %4d channels: %s\n', kind_word(k), numel(sel), ...
           strjoin(info.ch_names(sel(1:min(4, end))), ', '));
  end
  if ~isempty(info.bads)
    fprintf('  bad channels: %s\n', strjoin(info.bads, ', '));
  end
  fprintf('  %d digitized points, %d projectors, device-to-head transform %s\n', numel(info.dig), ...
         numel(info.projs), ternary(isempty(info.dev_head_t), 'absent', 'present'));
  % Two numberings of samples: FIFF's (first_samp, last_samp, events),
  % from the start of the acquisition, and the toolbox's read ranges
  % (zor_raw_read, zor_raw_save), from 1 at the recording's first sample.
  fprintf('recording: FIFF samples %d to %d (first_samp to last_samp; %d samples, %.3f s) in %d file(s)\n', ...
         raw.first_samp, raw.last_samp, raw.n_times, raw.n_times / raw.sfreq, numel(raw.files));
  a = raw.annotations;
  fprintf('  %d annotations', numel(a.onset));
  if ~isempty(a.onset)
    fprintf(' (onsets in s from FIFF sample 0)');
  end
  for i = 1:min(5, numel(a.onset))
    fprintf('%s %s at %.3f s (%.3f s)', ternary(i == 1, ':', ','), a.description{i}, a.onset(i), a.duration(i));
  end
  fprintf('\n');
  ev = zeros(0, 3);
  if ~any(kinds == fiff_kind_name('STIM', 'channel'))
    fprintf('  no stimulus channel, so no events\n');
  else
    try
      ev = zor_find_events(raw);
      fprintf('  %d events on the stimulus channels', size(ev, 1));
      if ~isempty(ev)
        fprintf(', values %s; the first at FIFF sample %d (sample %d of the recording, counted from 1)', ...
                mat2str(unique(ev(:, 3))'), ev(1, 1), ev(1, 1) - raw.first_samp + 1);
      end
      fprintf('\n');
    catch err
      if ~strncmp(err.identifier, 'zor:', 4)
        rethrow(err);
      end
      fprintf('  events: %s\n', err.message);
    end
  end
  raw_browser_png(file, raw, outdir, ev);
  copy_and_check(file, raw, outdir, buffer_type);
end

function raw_browser_png(file, raw, outdir, ev)
  % The raw-browser picture: the first seconds (up to 10) of a dozen
  % channels, taken in turn from each channel type, grouped by type in
  % the usual order (MEG first).
  n = min(raw.n_available, round(10 * raw.sfreq));
  if n < 2
    return;
  end
  info = raw.info;
  [type, unit, factor, color, rank] = demo_channel_type(info.chs);
  [~, first] = unique(type);
  [~, order] = sortrows([rank(first(:))' first(:)]);
  types = type(first(order));
  members = cellfun(@(t) find(strcmp(type, t)), types, 'UniformOutput', false);
  taken = zeros(1, numel(types));
  while sum(taken) < min(12, info.nchan)
    for k = 1:numel(types)
      if taken(k) < numel(members{k}) && sum(taken) < 12
        taken(k) = taken(k) + 1;
      end
    end
  end
  picks = [];
  for k = 1:numel(types)
    picks = [picks members{k}(1:taken(k))];
  end
  [data, times] = zor_raw_read(raw, 1, n, picks);
  view.data = data;
  view.times = times;
  view.sfreq = raw.sfreq;
  view.names = info.ch_names(picks);
  view.type = type(picks);
  view.unit = unit(picks);
  view.factor = factor(picks);
  view.color = color(picks, :);
  view.bad = ismember(view.names, info.bads);
  t0 = raw.first_samp / raw.sfreq;
  view.events = [(ev(:, 1) - raw.first_samp) / raw.sfreq, ev(:, 3)];
  view.events = view.events(view.events(:, 1) < n / raw.sfreq, :);
  a = raw.annotations;
  a.onset = a.onset - t0;
  keep = a.onset < n / raw.sfreq & a.onset + a.duration >= 0;
  view.annotations = struct('onset', a.onset(keep), 'duration', a.duration(keep), ...
                            'description', {a.description(keep)});
  [~, base, ext] = fileparts(file);
  view.title = sprintf('%s%s: %d of %d channels, the first %.3g s (from FIFF sample %d)', base, ext, ...
                       numel(picks), info.nchan, n / raw.sfreq, raw.first_samp);
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end
  png = fullfile(outdir, ['raw_' regexprep(base, '[^A-Za-z0-9_-]', '_') '.png']);
  scales = demo_traces_png(png, view);
  fprintf('wrote %s: the first %.3g s of %d channels, %d events and %d annotations marked\n', png, ...
         n / raw.sfreq, numel(picks), size(view.events, 1), numel(view.annotations.onset));
  fprintf('  scales (half a lane): %s\n', strjoin(scales, ', '));
end

function copy_and_check(file, raw, outdir, buffer_type)
  % A cropped copy of the recording (the middle half, at most 10 s, every
  % channel) written by zor_raw_save in the file's own sample format, then
  % read back by MNE-Python and compared with its reading of the original.
  formats = {2, 'short'; 16, 'short'; 3, 'int'; 4, 'single'; 5, 'double'};   % by tag type
  r = find([formats{:, 1}] == buffer_type, 1);
  if isempty(r) || raw.n_available < 4
    return;
  end
  first = floor(raw.n_available / 4) + 1;
  last = min(ceil(3 * raw.n_available / 4), first + round(10 * raw.sfreq) - 1);
  [~, base] = fileparts(file);
  base = regexprep(regexprep(base, '(_raw|-raw)?(\.fif)?$', ''), '[^A-Za-z0-9_-]', '_');
  copy = fullfile(outdir, ['crop_' base '_raw.fif']);
  try
    zor_raw_save(raw, copy, first, last, [], 'format', formats{r, 2}, 'overwrite', true);
  catch err
    if ~strncmp(err.identifier, 'zor:', 4)
      rethrow(err);
    end
    fprintf('the toolbox cannot write a copy of it: %s\n', err.message);
    return;
  end
  fprintf(['wrote %s with zor_raw_save: samples %d to %d of the recording, counted from 1 ' ...
           '(FIFF samples %d to %d; %.3g s), format %s\n'], copy, first, last, raw.first_samp + first - 1, ...
          raw.first_samp + last - 1, (last - first + 1) / raw.sfreq, formats{r, 2});
  check = fullfile(fileparts(mfilename('fullpath')), 'demo_mne_check.py');
  [status, out] = system(sprintf('/usr/bin/python3 %s %s %s %d %d 2>&1', shell_quote(check), ...
                                 shell_quote(raw.files{1}), shell_quote(copy), first - 1, last));
  fprintf('%s', out);
  % 0: they agree; 3: they do not (said above); 4: MNE cannot read the
  % original (said above); 2: no MNE-Python.
  if status == 2 || status == 127
    error('zor_demo:mne', ['the demo reads its copy back with MNE-Python, from the Debian ' ...
          'package python3-mne (installed by scripts/setup.sh), which is missing: %s'], strtrim(out));
  elseif ~any(status == [0 3 4])
    error('zor_demo:mne', 'the check of the copy with MNE-Python failed: %s', strtrim(out));
  end
end

function q = shell_quote(s)
  % S in single quotes for the shell, each quote inside written '\''.
  q = ['''' strrep(s, '''', '''\''''') ''''];
end

function v = ternary(c, a, b)
  if c
    v = a;
  else
    v = b;
  end
end

function report(err, what)
  if strncmp(err.identifier, 'zor_core:', 9)
    fprintf('  cannot decode %s: the file is corrupt or truncated here\n    (%s)\n', what, err.message);
  else
    rethrow(err);
  end
end

function s = channel_name(bytes)
  b = typecast(bytes(:)', 'uint8');
  z = find(b == 0, 1);
  if ~isempty(z)
    b = b(1:z-1);
  end
  b(b < 32 | b > 126) = '?';
  s = char(b);
end

function s = channel_name_or_number(ok, i, names)
  if ok
    s = channel_name(names(:, i));
  else
    s = sprintf('ch %d', i);
  end
end

function w = kind_word(k)
  % A channel kind by name, or by number when MNE does not name it.
  w = fiff_kind_name(k, 'channel');
  if isempty(w)
    w = sprintf('%d', k);
  end
end
