function test_hostile_calls()
  % A table of hostile calls for every command through the real host: wrong
  % classes, missing and extra arguments, truncated and corrupted copies of a
  % real MNE-written file, NaN and infinite scalars, and every number of
  % requested outputs the command has. Each call must answer or raise an
  % error whose identifier starts with zor_core:. Afterwards the same session
  % must still decode the good file correctly.
  B = read_fixture('raw_short.fif');
  [k0, t0, s0, n0] = zor_core(7, B, length(B));
  ntags = rows(mne_view('raw_short.fif', 'tags').tags);
  pos = [0 cumsum(16 + double(s0(1:ntags-1)))];
  ch = pos(k0(1:ntags) == 203);       % channel-information tags
  buf = pos(k0(1:ntags) == 300);      % raw data buffers
  assert(numel(ch) > 0 && numel(buf) > 0);

  % Byte images: the good file, truncated copies, corrupted copies, other
  % classes holding the same bytes, and arrays that hold no bytes at all.
  cut = @(n) B(1:min(n, end));
  lying_size = @(b, at, v) setbytes(b, at + (9:12), typecast(swapbytes(int32(v)), 'uint8'));
  images = {B, cut(0), cut(3), cut(15), cut(16), cut(37), cut(100), cut(ch(1) + 50), ...
            cut(buf(1) + 20), B(1:end-1), B(1:floor(end/2)), ...
            lying_size(B, ch(1), 2^31 - 1), lying_size(B, ch(1), -16), ...
            lying_size(B, ch(1), -2^31), lying_size(B, buf(1), 2^31 - 17), ...
            lying_size(B, buf(1), 3), lying_size(B, 0, 2^31 - 1), ...
            setbytes(B, 1:4:numel(B), uint8(255)), setbytes(B, 17:numel(B), uint8(0)), ...
            double(cut(200)), char(cut(64)), int16(cut(64)), logical(cut(64)), ...
            reshape(cut(64), 8, 8), {B}, struct('B', B), complex(double(cut(32)), 1), ...
            sparse(double(cut(32))), @sin, int64(cut(16))};
  scalars = {NaN, Inf, -Inf, -1, 0, 0.5, 1e300, -1e300, 2^31, 2^32, -2^31 - 1, ...
             [], zeros(1, 0), 'a', int32(5), true, {1}, 1 + 2i, struct()};
  lists = {[], zeros(1, 0), zeros(0, 3), NaN, Inf, -Inf, -1, -0.5, 1e10, 2^31, ...
           length(B), length(B) - 1, length(B) - 16, 0.5, ch(1) + 0.999, ch, ch', ...
           [ch NaN], [buf(1) Inf], buf, [buf; buf], reshape([buf buf], 1, 1, []), ...
           'abc', int32(ch), single(ch), {ch}, complex(ch, 1)};

  % Command numbers: the probe bands, numbers in no band, every command, and
  % band edges. nout: the outputs each command assigns.
  per_command = [1 1 1 1 1 8 4 8 ones(1, 12) 2 1 1 1 1 2];
  commands = [0 0.02 0.03 0.04 0.05 0.06 0.5 1:26 22.5 27 NaN Inf -Inf 1.5 6.5 20.0000001];
  nout = [ones(1, 6) 0 per_command 0 0 0 0 1 1 4 2];
  assert(numel(nout), numel(commands));

  % Arrays for the image and volume commands (23 to 26).
  rgb = uint8(reshape(0:11, 2, 2, 3));
  vol = int16(zeros(4, 4, 6)); vol(:, :, 3) = 100;
  pts = reshape(1:12, 2, 2, 3);
  volume_calls = {
    {23, rgb, rgb, 0.5, 0.5, 1}, {23, rgb, rgb, 0, 0, 1}, {23, rgb, rgb, NaN, Inf, NaN}, ...
    {23, rgb, rgb, 1e300, -1e300, 1}, {23, rgb, uint8(1), 0.5, 0.5, 0}, ...
    {23, uint8(zeros(2, 2)), rgb, 0.5, 0.5, 0}, {23, double(rgb), rgb, 0.5, 0.5, 0}, ...
    {23, rgb, rgb, 0.5}, {23, uint8(zeros(0, 3, 3)), uint8([]), 1, 1, 1}, ...
    {23, zeros(2, 2, 3, 0, 'uint8'), rgb, 0.5, 0.5, 1}, {23, rgb, zeros(2, 2, 3, 0, 'uint8'), 1, 1, 1}, ...
    {25, zeros(2, 2, 3, 0), int32([1; 1; 1; 1]), 0.5, [1 2 3]}, ...
    {24, int32([1 2; 3 4]), [1 2], zeros(5, 2)}, {24, 1, 2}, {24, 'a', {}, []}, ...
    {25, pts, int32([1; 2; 0; -5]), 0.25, [0 0 4; 1 1 1]}, ...
    {25, pts, int32([3; 1; 1; 1]), 0.25, [0 0 4; 1 1 1]}, ...
    {25, pts, int32([1; 1]), 0.5, [0 0 4]}, {25, pts, int32(2^31 - 1 * [1; 1; 1; 1]), NaN, [1 2 3]}, ...
    {25, pts, [1; 2; 0; 0], 0.25, [0 0 4; 1 1 1]}, {25, pts(:, :, 1:2), int32([0; 0; 0; 0]), 1, zeros(0, 3)}, ...
    {25, pts, int32([1; 1; 1; 1]), Inf, zeros(1, 2)}, ...
    {26, vol, [1 1 1], 1:3, 1:3, 2, 100, [0 0 0], 0}, ...
    {26, vol, [1 1 1], 1:3, 1:3, NaN, NaN, [NaN 0 0], 0}, ...
    {26, vol, [1 1 1e-300], 1:3, 1:3, 2, 100, [0 0 0], 0}, ...
    {26, vol, [0 0 0], 1:3, 1:3, 2, 100, [0 0 0], 0}, ...
    {26, vol, [1 1 1], 1:3, 1:3, 0, 100, [0 0 0], 0}, ...
    {26, vol, [1 1 1], 1:3, 1:3, Inf, -Inf, [Inf 0 0], 0}, ...
    {26, vol, [1 1 1], 1:3, 1:3, 1e300, 100, [45 30 60], 0}, ...
    {26, vol, [1 1], 1:3, 1:3, 2, 100, [0 0 0], 0}, ...
    {26, vol, [1 1 1], ones(2, 2), 1:3, 2, 100, [0 0 0], 0}, ...
    {26, vol, [1 1 1], 1:3, 1:3, 2, 100, [0 0 0]}, ...
    {26, double(vol), [1 1 1], 1:3, 1:3, 2, 100, [0 0 0], 0}, ...
    {26, vol(:, :, 1), [1 1 1], 1:3, 1:3, 2, 100, [0 0 0], 0}, ...
    {26, int16([]), [1 1 1], [], [], 2, 100, [0 0 0], 0}};

  calls = {};
  most = [];
  for i = 1:numel(commands)
    c = commands(i);
    first = numel(calls) + 1;
    calls{end+1} = {c};
    for x = [images scalars]
      calls{end+1} = {c, x{1}};
    end
    for img = images([1 4 7 8 9 11 12 13 15 17 21 22])
      for x = [lists scalars]
        calls{end+1} = {c, img{1}, x{1}};
      end
    end
    for x = [scalars {ch, ones(1, 100)}]
      calls{end+1} = {c, B, buf, x{1}};
      calls{end+1} = {c, B, ch, x{1}, x{1}, x{1}, x{1}, x{1}, x{1}};
    end
    most(first:numel(calls)) = nout(i);
  end
  calls = [calls volume_calls];
  most(end+1:numel(calls)) = cellfun(@(a) per_command(a{1}), volume_calls);

  % Every call with each number of outputs its command assigns (0 to 8).
  answered = 0;
  refused = 0;
  ids = {};
  for i = 1:numel(calls)
    args = calls{i};
    for n = unique([0 most(i) mod(i, most(i) + 1)])
      [ok, id] = try_call(args, n);
      if ok
        answered = answered + 1;
      else
        refused = refused + 1;
        if ~strncmp(id, 'zor_core:', 9)
          error('call %d (%s) with %d outputs raised "%s"', i, describe(args), n, id);
        end
        if ~any(strcmp(ids, id))
          ids{end+1} = id;
        end
      end
    end
  end
  printf('    %d hostile calls: %d answered, %d refused (%s)\n', answered + refused, ...
         answered, refused, strjoin(sort(ids), ' '));
  assert(answered > 100 && refused > 100);

  % A few refusals that must happen whatever the command's details.
  for bad = {{7}, {1, {B}}, {7, B, 'x'}, {3, B, NaN}, {'7', B}, {[], B}}
    [ok, id] = try_call(bad{1}, 1);
    assert(~ok && strncmp(id, 'zor_core:', 9));
  end
  assert(zor_core(1, cut(15)), int32(0));          % too short to be FIFF: answered 0

  % The same session still decodes the good file correctly.
  assert(zor_core(1, B), int32(1));
  [k, t, s, n] = zor_core(7, B, length(B));
  assert(isequal(k, k0) && isequal(t, t0) && isequal(s, s0) && isequal(n, n0));
  mne = mne_view('raw_short.fif', 'tags').tags;
  assert(double([k(1:ntags); t(1:ntags); s(1:ntags)])', mne(:, 1:3));
  assert(pos', mne(:, 4));
  info = [];
  if built(8, B, ch)
    info = mne_view('raw_short.fif', 'info');
    [scan, logno, kind, cal, coil, loc, unit, name] = zor_core(8, B, ch);
    assert(double(scan), info.scanno);
    assert(double(logno), info.logno);
    assert(double(kind), info.kind);
    assert(double(coil), info.coil);
    assert(double(cal(1, :)), info.range, 1e-6 * max(abs(info.range)));
    assert(double(cal(2, :)), info.cal, 1e-6 * max(abs(info.cal)));
    assert(double(unit), [info.unit; info.unit_mul]);
    assert(double(typecast(name(:), 'uint8')), info.names(:));
  else
    printf('    command 8 not built yet: not checked after the table\n');
  end
  if built(11, B, buf)
    if isempty(info)
      info = mne_view('raw_short.fif', 'info');
    end
    raw = zor_core(11, B, buf);
    stored = info.stored;
    assert(double(reshape(raw, rows(stored), [])), stored, 1e-6 * max(abs(stored(:))));
  else
    printf('    command 11 not built yet: not checked after the table\n');
  end
end

function b = setbytes(b, at, v)
  at = at(at <= numel(b));
  if numel(v) > 1
    v = v(1:numel(at));
  end
  b(at) = v;
end

function [ok, id] = try_call(args, n)
  ok = true;
  id = '';
  try
    if n == 0
      zor_core(args{:});
    else
      out = cell(1, n);
      [out{1:n}] = zor_core(args{:});
    end
  catch err
    ok = false;
    id = err.identifier;
  end
end

function yes = built(command, B, list)
  % Whether the command has landed: its placeholder raises zor_core:notBuilt.
  yes = true;
  try
    zor_core(command, B, list);
  catch err
    if strcmp(err.identifier, 'zor_core:notBuilt')
      yes = false;
    else
      rethrow(err);
    end
  end
end

function s = describe(args)
  parts = cellfun(@(a) sprintf('%s %s', class(a), mat2str(size(a))), args, ...
                  'UniformOutput', false);
  s = strjoin(parts, ', ');
end
