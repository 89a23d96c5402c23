function f = fiff_scan(f, fid, lean)
% FIFF_SCAN  List every tag of the file of F and keep the bytes readers need.
%   The file is read in windows. Each window is listed by zor_core(7), which
%   walks the tags back to back. Tags that lie whole in a window are kept in
%   f.B, except, in a file too large to hold, the payloads of data buffers
%   and of very large tags. When the window ends inside such a tag the scan
%   records the header and hops over the payload: from then on it reads the
%   headers of the equal buffers that follow with one strided read, and one
%   header at a time for other large tags, so the samples of a recording are
%   never read. A file held in memory, or small enough, is one window kept
%   whole, unless LEAN asks for the large-file rules.
%
%   A tag whose payload runs past the end of the file is listed and marked
%   in f.cut; a header cut short at the end is counted in f.tail. Sizes
%   below zero make no sense in a tag stream and end the scan with an error.
small = 64 * 2^20;      % files up to this size are read whole
first_window = 2^18;    % window sizes grow from this, by 4, up to the cap
window_cap = 16 * 2^20;
big = 4 * 2^20;         % larger tags are left on disk in a large file
hop_min = 2^16;         % data buffers at least this large are hopped over

len = f.len;
whole = ~isempty(f.mem) || (len <= small && ~(nargin > 2 && lean));
heads = {};             % per window: {kind, type, size, next, fpos, bpos} rows
pieces = {};            % kept bytes, in order
kept = 0;               % bytes kept so far (the next bpos)
cut = false;
f.tail = 0;
pos = 0;
window = first_window;
hop = false;
while pos < len
  if hop
    % Buffers of one size follow each other: read their headers with one
    % strided read and take the run of them that matches the last one.
    stride = 16 + last_size;
    m = max(1, floor((len - pos) / stride));
    h = fiff_headers(fid, pos, m, stride);
    m = floor(numel(h) / 16);
    if m == 0
      f.tail = len - pos;
      break;
    end
    v = reshape(double(zor_core(3, h, 4 * m)), 4, m);
    same = v(1, :) == last_kind & v(2, :) == last_type & v(3, :) == last_size;
    run = find(~same, 1) - 1;
    if isempty(run)
      run = m;
    end
    if run > 0
      heads{end + 1} = {v(1, 1:run), v(2, 1:run), v(3, 1:run), v(4, 1:run), ...
                        pos + stride * (0:run - 1), -ones(1, run)};
      pos = pos + stride * run;
      cut = pos > len;
      continue;
    end
    if v(3, 1) < 0
      fiff_fail('badStructure', f.file, 'the tag at byte %d has a negative size (%d)', pos, v(3, 1));
    end
    if fiff_left_on_disk(v(1, 1), v(3, 1), hop_min, big)
      heads{end + 1} = {v(1, 1), v(2, 1), v(3, 1), v(4, 1), pos, -1};
      [last_kind, last_type, last_size] = deal(v(1, 1), v(2, 1), v(3, 1));
      pos = pos + 16 + v(3, 1);
      cut = pos > len;
      continue;
    end
    hop = false;
    window = first_window;
  end
  if whole
    n = len;
    win = fiff_bytes(f, fid, 0, len);
  else
    n = min(window, len - pos);
    win = fiff_bytes(f, fid, pos, n);
    n = numel(win);
  end
  [k, t, s, x] = zor_core(7, win, n);
  s = double(s);
  adv = 16 + s;
  p = [0 cumsum(adv)];
  if numel(s) > 10000
    % Beyond 10000 tags the listing has exactly one column per tag.
    count = numel(s);
  else
    % The walk's own rule for how many columns it filled: it lists a tag
    % while a whole header lies before the end, and stops after a tag that
    % reaches the end or goes backwards.
    stop = find(adv <= 0 | p(2:end) >= n, 1);
    nohead = find(p(1:end-1) + 16 > n, 1) - 1;
    count = min([stop nohead numel(s)]);
    if isempty(count)
      count = 0;
    end
    s = s(1:count);
    p = p(1:count + 1);
    adv = adv(1:count);
    k = k(1:count);
    t = t(1:count);
    x = x(1:count);
  end
  neg = find(s < 0, 1);
  if ~isempty(neg)
    fiff_fail('badStructure', f.file, 'the tag at byte %d has a negative size (%d)', pos + p(neg), s(neg));
  end
  atend = pos + n >= len;
  last_whole = count;
  if count > 0 && p(count + 1) > n
    last_whole = count - 1;       % the last listed tag runs past the window
  end
  k = double(k);
  fpos = pos + p(1:count);
  % Which of the whole tags keep their payload.
  keep = true(1, last_whole);
  if ~whole
    keep = ~fiff_left_on_disk(k(1:last_whole), s(1:last_whole), 0, big);
  end
  bpos = -ones(1, count);
  if all(keep)
    stored = p(last_whole + 1);
    pieces{end + 1} = win(1:stored);
    bpos(1:last_whole) = kept + p(1:last_whole);
  elseif any(keep)
    % Keep the headers and payloads of the kept tags only, run by run.
    kk = [false keep false];
    starts = find(kk(2:end-1) & ~kk(1:end-2));
    ends = find(kk(2:end-1) & ~kk(3:end));
    if numel(starts) <= 64
      runs = cell(1, numel(starts));
      for r = 1:numel(starts)
        runs{r} = win(p(starts(r)) + 1:p(ends(r) + 1));
      end
      pieces{end + 1} = [runs{:}];
    else
      % Many runs: a byte mask that rises at each start and falls after.
      mark = zeros(1, p(last_whole + 1) + 1);
      mark(p(starts) + 1) = 1;
      mark(p(ends + 1) + 1) = -1;
      pieces{end + 1} = win(logical(cumsum(mark(1:end-1))));
    end
    lens = adv(keep);
    bpos(keep) = kept + [0 cumsum(lens(1:end-1))];
    stored = sum(lens);
  else
    stored = 0;
  end
  kept = kept + stored;
  if last_whole < count
    % The last listed tag does not fit in this window.
    if atend
      heads{end + 1} = {k, double(t), s, double(x), fpos, bpos};
      cut = true;
      pos = len;
      break;
    end
    if fiff_left_on_disk(k(count), s(count), hop_min, big)
      heads{end + 1} = {k, double(t), s, double(x), fpos, bpos};
      pos = pos + p(count + 1);
      cut = pos > len;   % the tag hopped over runs past the end
      hop = true;
      [last_kind, last_type, last_size] = deal(k(count), double(t(count)), s(count));
      continue;
    end
    % A tag to keep: the next window starts with it and holds it whole.
    w = 1:last_whole;
    heads{end + 1} = {k(w), double(t(w)), s(w), double(x(w)), fpos(w), bpos(w)};
    pos = pos + p(count);
    window = max(min(4 * window, window_cap), 16 + s(count));
    continue;
  end
  heads{end + 1} = {k, double(t), s, double(x), fpos, bpos};
  pos = pos + p(count + 1);
  if atend
    f.tail = len - pos;   % the bytes of a header cut short, if any
    break;
  end
  window = min(4 * window, window_cap);
end
H = reshape([heads{:}], 6, []);
names = {'kind', 'type', 'size', 'next', 'fpos', 'bpos'};
for r = 1:6
  f.(names{r}) = [zeros(1, 0) H{r, :}];
end
f.cut = 0;
if cut
  f.cut = numel(f.kind);
end
f.B = [pieces{:}];
if isempty(f.B)
  f.B = zeros(1, 0, 'uint8');
end
end

function h = fiff_headers(fid, pos, m, stride)
% The 16-byte headers at pos, pos + stride, ... (m of them, fewer at the
% end of the file), back to back in one uint8 row. (A file held in memory
% is scanned whole and never hopped over.)
fseek(fid, pos, 'bof');
h = fread(fid, 16 * m, '16*uint8=>uint8', stride - 16)';
end

function yes = fiff_left_on_disk(kind, size, hop_min, big)
% Tags whose payload a large file leaves on disk: data buffers of at least
% hop_min bytes, and any tag larger than big.
yes = (kind == 300 & size >= hop_min) | size > big;
end
