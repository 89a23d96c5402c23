function zor_demo(file)
  % Reads a FIFF file into a byte image, checks it with zor_core, lists its
  % tags and summarises what a MEG user looks for first: the channels (name,
  % kind, coil type, unit scale), the raw data buffers and their sample
  % format, the samples per channel and the first samples of a few channels,
  % all decoded through the module.
  fid = fopen(file, 'r');
  if fid < 0
    error('zor_demo:open', 'cannot open %s', file);
  end
  B = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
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
