function test_tb_write_encode()
  % The stored samples of zor_write_raw and zor_write_epochs, byte for byte,
  % against what the host itself makes of the same values (the quotient by
  % cal * range, fix for the integer formats, the host's single rounding,
  % big-endian): quotients at the int16 limits, negative fractions, -0,
  % float ties and a subnormal, NaN, Inf and a quotient beyond single's
  % range in the float formats, in buffers whose last one is shorter.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  raw = zor_raw_open(tb_fixture('tb_raw_short.fif'));
  info = raw.info;
  n = 1003;
  randn('state', 3);
  edge = [-0.5 0.5 -32768.9 32767.9 -1.9999 -0 1 + 2^-24 1 + 3 * 2^-24 5e-324 12345.5];
  q = max(min(randn(info.nchan, n) * 9000, 32767.9), -32768.9);
  q(:, 1:numel(edge)) = repmat(edge, info.nchan, 1);
  cal = [info.chs.cal]' .* [info.chs.range]';
  fmts = {'single', 'single', 4; 'double', 'double', 8; 'int', 'int32', 4; 'short', 'int16', 2};
  for k = 1:size(fmts, 1)
    [fmt, cls, width] = fmts{k, :};
    if width == 2 || strcmp(fmt, 'int')
      div = cal;
    else
      div = [info.chs.cal]';   % the float formats store their ranges as 1
    end
    x = q .* div;
    if width ~= 2 && ~strcmp(fmt, 'int')
      % The float formats store values that are not finite as they are, and
      % a quotient beyond single's range as Inf (the integer formats refuse
      % them: test_tb_write_errors).
      x(:, numel(edge) + (1:4)) = [NaN Inf -Inf 4e38] .* div;
    end
    file = fullfile(tmp, [fmt '_raw.fif']);
    zor_write_raw(file, info, x, 'format', fmt, 'buffer_seconds', 0.4, 'overwrite', true);
    v = x ./ div;
    if width == 2 || strcmp(fmt, 'int')
      v = fix(v);
    end
    want = be_bytes(cast(v, cls));
    [got, lens] = payloads(file, 300);
    assert(isequal(got, want), '%s: the stored samples differ from the host''s', fmt);
    assert(isequal(lens, [100 100 100 100 100 100 100 100 100 100 3] * info.nchan * width), ...
           '%s: buffer sizes', fmt);
  end

  % Epochs: the values times 1 / cal, epoch after epoch, channel after
  % channel, from double and single data.
  ep = zor_read_epochs(tb_fixture('tb_epochs-epo.fif'));
  ep.data = ep.data .* (1 + 1e-3 * randn(size(ep.data)));
  decal = 1 ./ [ep.info.chs.cal]';
  cases = {'single', 'double', @double; 'double', 'double', @double; 'single', 'single', @single};
  for k = 1:size(cases, 1)
    [fmt, cls, as] = cases{k, :};
    e = ep;
    e.data = as(ep.data);
    file = fullfile(tmp, sprintf('e%d-epo.fif', k));
    zor_write_epochs(file, e, 'format', fmt);
    want = be_bytes(cast(permute(double(e.data) .* decal, [2 1 3]), fmt));
    got = payloads(file, 302);
    got = got(1:numel(want));   % the matrix, before its dimensions
    assert(isequal(got, want), 'epochs %s from %s: the stored values differ from the host''s', fmt, cls);
  end
end

function b = be_bytes(v)
  % The values of V in column order, big-endian, as a uint8 column.
  w = numel(typecast(zeros(1, 1, class(v)), 'uint8'));
  b = reshape(flipud(reshape(typecast(v(:), 'uint8'), w, [])), [], 1);
end

function [bytes, sizes] = payloads(file, kind)
  % The payloads of the tags of KIND in FILE, joined, and their sizes.
  fid = fopen(file, 'r');
  all_ = fread(fid, Inf, 'uint8=>uint8');
  fclose(fid);
  bytes = zeros(0, 1, 'uint8');
  sizes = [];
  p = 0;
  while p + 16 <= numel(all_)
    h = double(typecast(reshape(flipud(reshape(all_(p + 1:p + 16), 4, 4)), [], 1), 'int32'));
    if h(1) == kind
      bytes = [bytes; all_(p + 17:p + 16 + h(3))]; %#ok<AGROW>
      sizes(end + 1) = h(3); %#ok<AGROW>
    end
    p = p + 16 + h(3);
  end
end
