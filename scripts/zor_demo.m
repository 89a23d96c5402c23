function zor_demo(file, outdir)
  % The demo: what a FIFF file holds, first as the module decodes it (the
  % file check, the tag listing, the channels, the raw data buffers and
  % their first samples), then through the toolbox readers: the measurement
  % info, the recording's range, annotations and events, and a PNG of the
  % first seconds of a few channels of each type (a raw-browser view) in
  % OUTDIR. Files of other kinds get the summary of their own reader, or
  % the tag summary alone.
  if nargin < 2
    outdir = fullfile(fileparts(mfilename('fullpath')), '..', 'build', 'render');
  end
  B = read_bytes(file);
  module_summary(file, B);
  toolbox_summary(file, outdir);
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
    printf('(gzipped: %d bytes decompressed)\n', numel(B));
  end
end

function module_summary(file, B)
  printf('%s: %d bytes\n', file, numel(B));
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
  printf('FIFF file with %d tags\n', count);
  if count <= 60
    printf('%10s  %6s %-22s %10s %9s\n', 'position', 'kind', '', 'type', 'size');
    for k = 1:count
      printf('%10d  %6d %-22s %10d %9d\n', pos(k), kind(k), fiff_kind_name(kind(k)), type(k), size(k));
    end
  else
    % Many tags: one line per tag kind.
    printf('%6s %-22s %6s %12s\n', 'kind', '', 'tags', 'bytes');
    for k = unique(kind)
      sel = kind == k;
      printf('%6d %-22s %6d %12d\n', k, fiff_kind_name(k), sum(sel), sum(size(sel)));
    end
  end
  walked = 0;
  if count > 0
    walked = pos(end) + 16 + size(end);
  end
  if walked ~= numel(B)
    printf('(the walk stopped at byte %d of %d: a corrupt or truncated tag)\n', walked, numel(B));
  end

  % Channels.
  ch = pos(kind == 203);
  nchan = numel(ch);
  printf('\n%d channels\n', nchan);
  chkind = [];
  calrange = [];
  ok = true;
  if nchan > 0
    try
      [~, ~, chkind, cal, coil, ~, unit, names] = zor_core(8, B, ch);
      scale = zor_core(9, double([chkind; coil]));
      calrange = double(cal(2, :)) .* double(cal(1, :));
      printf('%4s  %-8s %-5s %5s %12s %8s %6s %8s\n', '', 'name', 'kind', 'coil', 'cal', 'range', 'unit', 'scale');
      for i = 1:nchan
        printf('%4d  %-8s %-5s %5d %12.4g %8.3g %6d %8.0e\n', i, channel_name(names(:, i)), ...
               kind_word(chkind(i)), coil(i), cal(2, i), cal(1, i), unit(1, i), scale(i));
      end
    catch err
      report(err, 'the channel records');
      ok = false;
    end
  end

  % Raw data buffers: 16-bit (types 2 and 16), 32-bit integer (3) or float (4).
  buf = find(kind == 300);
  printf('\n%d raw data buffers\n', numel(buf));
  formats = {2, 11, 'int16'; 16, 11, 'int16 (dau_pack16)'; 3, 12, 'int32'; 4, 13, 'float32'};
  for f = 1:rows(formats)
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
    printf('  %d buffers of %s samples, %d samples in all', numel(sel), formats{f, 3}, numel(raw));
    if nchan == 0 || mod(numel(raw), nchan) ~= 0
      printf(' (not a whole number of samples for %d channels)\n', nchan);
      continue;
    end
    printf(', %d samples per channel\n', numel(raw) / nchan);
    samples = reshape(raw, nchan, []);
    shown = min(nchan, 4);
    cols = min(columns(samples), 5);
    printf('  first samples (stored value, then times cal x range):\n');
    for i = 1:shown
      printf('    %-8s', channel_name_or_number(ok, i, names));
      printf(' %8d', round(double(samples(i, 1:cols))));
      if ok
        printf('   |');
        printf(' %9.3g', double(samples(i, 1:cols)) * calrange(i));
      end
      printf('\n');
    end
  end
  if count > 0 && isempty(buf)
    printf('  (no raw data buffers: not a raw data file, or cut before them)\n');
  end
end

function toolbox_summary(file, outdir)
  % The file through the toolbox: a raw recording, else a reader of
  % another kind of file, else nothing more than the tags above.
  printf('\n== through the toolbox\n');
  try
    raw = zor_raw_open(file);
  catch err
    if ~strncmp(err.identifier, 'zor:', 4)
      rethrow(err);
    end
    for other = {'zor_demo_analysis', 'zor_demo_anatomy'}
      if exist(other{1}, 'file') && feval(other{1}, file, outdir)
        return;
      end
    end
    printf('not read as a recording: %s\n', err.message);
    return;
  end
  info = raw.info;
  printf('measurement info: %d channels at %g Hz, filters %g to %g Hz\n', info.nchan, ...
         info.sfreq, info.highpass, info.lowpass);
  if ~isempty(info.meas_date)
    printf('  measured %s UTC (+%06d us)\n', ...
           datestr(info.meas_date(1) / 86400 + datenum(1970, 1, 1), 'yyyy-mm-dd HH:MM:SS'), info.meas_date(2));
  end
  if ~isempty(info.description) || ~isempty(info.experimenter)
    printf('  description "%s", experimenter "%s"\n', info.description, info.experimenter);
  end
  kinds = [info.chs.kind];
  for k = unique(kinds)
    sel = find(kinds == k);
    printf('  %-5s %4d channels: %s\n', kind_word(k), numel(sel), ...
           strjoin(info.ch_names(sel(1:min(4, end))), ', '));
  end
  if ~isempty(info.bads)
    printf('  bad channels: %s\n', strjoin(info.bads, ', '));
  end
  printf('  %d digitized points, %d projectors, device-to-head transform %s\n', numel(info.dig), ...
         numel(info.projs), ternary(isempty(info.dev_head_t), 'absent', 'present'));
  printf('recording: samples %d to %d (%d, %.3f s) in %d file(s)\n', raw.first_samp, raw.last_samp, ...
         raw.n_times, raw.n_times / raw.sfreq, numel(raw.files));
  a = raw.annotations;
  printf('  %d annotations', numel(a.onset));
  for i = 1:min(5, numel(a.onset))
    printf('%s %s at %.3f s (%.3f s)', ternary(i == 1, ':', ','), a.description{i}, a.onset(i), a.duration(i));
  end
  printf('\n');
  try
    ev = zor_find_events(raw);
    printf('  %d events on the stimulus channels', size(ev, 1));
    if ~isempty(ev)
      printf(', values %s', mat2str(unique(ev(:, 3))'));
    end
    printf('\n');
  catch err
    printf('  events: %s\n', err.message);
  end
  % The first seconds of up to three channels of each type.
  n = min(raw.n_available, round(5 * raw.sfreq));
  if n < 2
    return;
  end
  picks = [];
  for k = unique(kinds)
    sel = find(kinds == k);
    picks = [picks sel(1:min(3, end))];
  end
  data = zor_raw_read(raw, 1, n, picks);
  palette = [0.1 0.3 0.8; 0.1 0.6 0.2; 0.8 0.2 0.1; 0.5 0.2 0.6; 0.8 0.5 0.0; 0.2 0.2 0.2];
  [~, which_kind] = ismember(kinds(picks), unique(kinds));
  colors = palette(mod(which_kind - 1, size(palette, 1)) + 1, :);
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end
  [~, base] = fileparts(file);
  png = fullfile(outdir, ['raw_' regexprep(base, '[^A-Za-z0-9_-]', '_') '.png']);
  demo_traces_png(png, data, colors);
  printf('wrote %s: the first %.1f s of %s\n', png, n / raw.sfreq, strjoin(info.ch_names(picks), ', '));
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
    printf('  cannot decode %s: the file is corrupt or truncated here\n    (%s)\n', what, err.message);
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
  switch k
    case 1
      w = 'MEG';
    case 2
      w = 'EEG';
    case 3
      w = 'STIM';
    case 202
      w = 'EOG';
    case 402
      w = 'ECG';
    otherwise
      w = sprintf('%d', k);
  end
end
