function data = fiff_raw_segment(raw, start, stop, picks)
% FIFF_RAW_SEGMENT  Calibrated samples start .. stop-1 (0-based, within the
%   recording) of channels picks.
%   The segments that overlap the range are read in runs: buffers that lie
%   back to back in one part are read with one file read of about a
%   megabyte at a time and decoded together by zor_core (11 int16, 12 int32,
%   13 float), which joins their payloads into one row: channel fastest,
%   then sample. Double buffers are converted in the host. Each run lands
%   in its columns of the result, times range * cal of each channel. A
%   buffer cut short by the end of the file is read alone, as far as its
%   whole samples go (callers read no further).
t = raw.fiff;
nchan = t.nchan;
cals = t.cals(picks);
data = [];
allch = isequal(picks, 1:nchan);
octave = exist('OCTAVE_VERSION', 'builtin') ~= 0;
seg_last = t.seg_first + t.seg_n;
use = find(seg_last > start & t.seg_first < stop & t.seg_pos >= 0 & t.seg_n > 0);
if isempty(use)
  data = zeros(numel(picks), stop - start);
  return;
end
% Runs of about a megabyte keep a long read in the caches; a read of up to
% 8 MB is one run, whose result is made in one go.
chunk = 2^20;
if sum(t.seg_n(use) .* t.seg_width(use)) * nchan <= 2^23
  chunk = Inf;
end
fid = -1;
part = 0;
closer = [];
k = 1;
while k <= numel(use)
  % A run: segments back to back in the file, of one type, up to ~chunk bytes.
  s = use(k);
  j = k;
  bytes = t.seg_n(s) * nchan * t.seg_width(s);
  while j < numel(use) && t.seg_have(s) == t.seg_n(s)
    u = use(j + 1);
    prev = use(j);
    if u ~= prev + 1 || t.seg_part(u) ~= t.seg_part(s) || t.seg_type(u) ~= t.seg_type(s) || ...
        t.seg_have(u) < t.seg_n(u) || ...
        t.seg_pos(u) ~= t.seg_pos(prev) + t.seg_n(prev) * nchan * t.seg_width(prev) + 16 || bytes >= chunk
      break;
    end
    j = j + 1;
    bytes = bytes + t.seg_n(u) * nchan * t.seg_width(u);
  end
  run = use(k:j);
  k = j + 1;
  if t.seg_part(s) ~= part
    part = t.seg_part(s);
    closer = [];
    mem = t.mem{part};
    if isempty(mem)
      fid = fopen(raw.files{part}, 'r');
      if fid < 0
        fiff_fail('fileNotFound', raw.files{part}, 'cannot be opened again for reading');
      end
      closer = onCleanup(@() fclose(fid));
    end
  end
  % The bytes from the first header to the end of the last payload.
  p0 = t.seg_pos(run(1)) - 16;
  sizes = t.seg_have(run) * nchan * t.seg_width(s);
  pos = [0 cumsum(16 + sizes(1:end-1))];
  total = pos(end) + 16 + sizes(end);
  if isempty(mem)
    % Read as 8-byte words, which the host reads twice as fast as bytes;
    % the module takes any numeric array as bytes. Where the file ends
    % inside the last word, read bytes instead.
    fseek(fid, p0, 'bof');
    img = fread(fid, ceil(total / 8), 'uint64=>uint64')';
    if 8 * numel(img) < total
      fseek(fid, p0, 'bof');
      img = fread(fid, total, 'uint8=>uint8')';
    end
  else
    img = mem(p0 + 1:min(p0 + total, numel(mem)));
  end
  got = numel(img);                 % bytes read
  if isa(img, 'uint64')
    got = 8 * got;
  end
  if got < total
    fiff_fail('truncated', raw.files{part}, 'the file ends inside the data buffer at byte %d', ...
              p0 + pos(find(pos + 16 + sizes > got, 1)));
  end
  type = t.seg_type(s);
  if t.seg_have(s) < t.seg_n(s)
    type = -type;     % the header's size is more than the file holds
  end
  switch type
    case {2, 16}
      X = zor_core(11, img, pos);
    case 3
      X = zor_core(12, img, pos);
    case 4
      X = zor_core(13, img, pos);
    otherwise
      % Doubles (no module command), or a cut buffer of any type: the
      % payloads converted in the host.
      classes = {2, 'int16'; 16, 'int16'; 3, 'int32'; 4, 'single'; 5, 'double'};
      cls = classes{[classes{:, 1}] == abs(type), 2};
      X = cell(1, numel(run));
      img = typecast(img, 'uint8');
      for r = 1:numel(run)
        X{r} = fiff_swap(img(pos(r) + 17:pos(r) + 16 + sizes(r)), cls);
      end
      X = [X{:}];
  end
  X = reshape(X, nchan, []);
  % The run's samples that fall in the range, and where they go.
  r0 = t.seg_first(run(1));
  a = max(start - r0, 0);
  b = min(stop - r0, size(X, 2));
  cols = r0 + a - start + (1:b - a);
  if allch && a == 0 && b == size(X, 2)
    Y = double(X);
  elseif allch
    Y = double(X(:, a + 1:b));
  else
    Y = double(X(picks, a + 1:b));
  end
  % Calibrated in place: Octave's op-assign form does not copy (the line is
  % a string so that MATLAB, which does y = y .* c in place itself, parses
  % the file).
  if octave
    eval('Y .*= cals;');
  else
    Y = Y .* cals;
  end
  if isempty(data) && numel(cols) == stop - start
    data = Y;         % one run covers the whole range
    continue;
  end
  if isempty(data)
    data = zeros(numel(picks), stop - start);
  end
  data(:, cols) = Y;
end
closer = [];
if isempty(data)
  data = zeros(numel(picks), stop - start);
end
end
