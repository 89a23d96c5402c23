function raw = raw_join(parts)
% RAW_JOIN  One recording from its parts: the joined segment table,
%   the sample range and the annotations as MNE shows them.
%   Segment k covers recording samples seg_first(k) .. seg_first(k) +
%   seg_n(k) - 1, counted from 0 at the first sample of the first part.
p1 = parts{1};
info = p1.info;
sfreq = info.sfreq;
% The segment table's rows of each part: first, n, have, pos, type,
% width, part (the rows the engine reads), joined once; kept as rows (a
% 7-row matrix of them would cost a copy of the table at every open).
segs = cell(7, numel(parts));
offset = 0;
available = 0;
truncated = false;
skips = zeros(2, 0);          % skip segments: first sample number, length
for k = 1:numel(parts)
  p = parts{k};
  if p.info.nchan ~= info.nchan
    base_fail('badStructure', p.file, 'this part has %d channels, the first part %d', p.info.nchan, info.nchan);
  end
  if truncated
    base_fail('truncated', parts{k - 1}.file, 'a part cut short is followed by another part');
  end
  first = p.seg_first;
  if offset ~= p.first_samp
    first = first + (offset - p.first_samp);
  end
  segs(:, k) = {first; p.seg_n; p.seg_have; p.seg_pos; p.seg_type; p.seg_width; ...
                k * ones(1, numel(p.seg_n))};
  sk = p.seg_pos < 0;
  if any(sk)
    skips = [skips [p.seg_first(sk); p.seg_n(sk)]]; %#ok<AGROW>
  end
  n = p.last_samp - p.first_samp + 1;
  available = offset + p.available;
  truncated = p.cut_short;
  offset = offset + n;
end
names = {'seg_first', 'seg_n', 'seg_have', 'seg_pos', 'seg_type', 'seg_width', 'seg_part'};
for r = 1:7
  if numel(parts) == 1
    t.(names{r}) = segs{r, 1};
  else
    t.(names{r}) = [segs{r, :}];
  end
end
raw.info = info;
raw.first_samp = p1.first_samp;
raw.n_times = offset;
raw.last_samp = p1.first_samp + offset - 1;
raw.sfreq = sfreq;
raw.files = cell(1, numel(parts));
mems = cell(1, numel(parts));
for k = 1:numel(parts)
  raw.files{k} = parts{k}.file;
  mems{k} = parts{k}.mem;
end
raw.annotations = fiff_raw_annotations(p1.annotations, info, raw.first_samp, raw.n_times, skips);
raw.n_available = available;
raw.cut_short = truncated;
t.cals = reshape([info.chs.range] .* [info.chs.cal], [], 1);
t.nchan = info.nchan;
t.mem = mems;
t.missing = parts{end}.missing;     % what the end of the last file cuts off
t.ends_open = parts{end}.ends_open; % and whether it ends inside its blocks
% What the engine reads (zor_raw_read, raw_segment), as the lists
% its calls expand: the table's rows and the channel count, and each
% part's file with its bytes when held in memory ([] when on disk).
t.engine = {t.seg_first, t.seg_n, t.seg_have, t.seg_pos, t.seg_type, t.seg_width, t.seg_part, t.nchan};
t.sources = reshape([raw.files; mems], 1, []);
raw.fiff = t;
end

function out = fiff_raw_annotations(a, info, first_samp, n_times, skips)
% Annotations clipped to the recording, with onsets from the measurement
% date, as MNE sets them on a raw recording. Times go through whole
% microseconds as MNE's date arithmetic does: onsets always, durations
% where an annotation is clipped. Data skips add BAD_ACQ_SKIP.
sfreq = info.sfreq;
out = struct('onset', zeros(0, 1), 'duration', zeros(0, 1), 'description', {cell(0, 1)}, 'ch_names', {cell(0, 1)});
us = @(x) round(x * 1e6);
if ~isempty(a) && ~isempty(a.onset)
  first_time = first_samp / sfreq;
  span = (n_times - 1) / sfreq + 1 / sfreq;
  onset = a.onset;
  duration = a.duration;
  dur0 = duration;
  dur0(isnan(dur0)) = 0;
  if isempty(a.orig_time) || isempty(info.meas_date)
    % Onsets count from the first sample; the crop runs from 0.
    lo = 0;
    hi = us(span);
    shift = first_time;
  else
    % Both in microseconds from the annotations' own origin.
    gap = (info.meas_date(1) - a.orig_time(1)) * 1e6 + (info.meas_date(2) - a.orig_time(2));
    lo = gap + us(first_time);
    hi = lo + us(span);
    shift = -gap / 1e6;
  end
  on_us = us(onset);
  off_us = on_us + us(dur0);
  inside = ~(on_us > hi | off_us < lo);
  left = on_us < lo;
  right = off_us > hi;
  on_us(left) = lo;
  off_us(right) = hi;
  clipped = left | right;
  duration(clipped) = (off_us(clipped) - on_us(clipped)) / 1e6;
  out.onset = on_us(inside) / 1e6 + shift;
  out.duration = duration(inside);
  out.description = a.description(inside);
  out.ch_names = a.ch_names(inside);
end
if ~isempty(skips)
  out.onset = [out.onset; skips(1, :)' / sfreq];
  out.duration = [out.duration; skips(2, :)' / sfreq];
  out.description = [out.description; repmat({'BAD_ACQ_SKIP'}, size(skips, 2), 1)];
  out.ch_names = [out.ch_names; repmat({cell(1, 0)}, size(skips, 2), 1)];
end
% Sorted by onset, then duration, then the order they came in (none or
% one needs no sort).
if numel(out.onset) > 1
  [~, order] = sortrows([out.onset out.duration (1:numel(out.onset))']);
  out.onset = out.onset(order);
  out.duration = out.duration(order);
  out.description = out.description(order);
  out.ch_names = out.ch_names(order);
end
end
