function write_raw_file(filename, info, source, n, o)
% WRITE_RAW_FILE  Write a raw recording of N samples as MNE's
%   raw.save writes it, safely (every part under a temporary name, renamed
%   into place when all are complete, the first part last).
%   source(a, b) gives samples a..b (1-based) of every channel of INFO as
%   an nchan x (b - a + 1) double matrix in SI units; it is called for a
%   chunk of whole buffers at a time, so a recording is never held whole.
%   o holds: first_samp (of the written file), fm (WRITE_RAW_FORMAT),
%   buffer_size (samples), split_size (bytes), annotations (checked),
%   overwrite, sync (see WRITE_COMMIT), and skip_first: the first sample number against which the
%   onsets of 'BAD_ACQ_SKIP' annotations are counted, with start (0-based
%   sample of that recording where the written range begins; errors name
%   samples counted from 1 at that recording's first sample).
%   Buffers that lie wholly inside such annotations are written as data
%   skips when every skip starts and ends on a buffer boundary, as MNE does.
K = base_kinds();
NEXT_MARGIN = 2^20;   % the room MNE keeps at the end of a part for its closing tags
fm = o.fm;
nchan = info.nchan;
L = o.buffer_size;
% Stored channel records: the ranges of float formats are reset to 1, and
% the stored value of a sample is its SI value over cal * range.
% The channels get scan numbers 1..nchan, as MNE gives them before it
% writes the info (the extended channel blocks carry them too).
scan = num2cell(1:nchan);
[info.chs.scanno] = scan{:};
if fm.reset
  [info.chs.range] = deal(1);
end
cals = reshape([info.chs.cal] .* [info.chs.range], [], 1);
if any(cals == 0) || any(~isfinite(cals))
  k = find(cals == 0 | ~isfinite(cals), 1);
  base_fail('badArgument', filename, 'info.chs(%d): cal * range is %g; samples cannot be stored', k, cals(k));
end
% The buffer plan: starts (0-based, in written samples) and lengths.
starts = 0:L:n - 1;
lens = min(L, n - starts);
skipped = fiff_skipped(o, starts, lens, info.sfreq, filename);
% Part names and their fixed bytes.
meas_id = [];
if isfield(info, 'meas_id') && ~isempty(info.meas_id)
  meas_id = info.meas_id;
end
[folder, base, ext] = fileparts(filename);
annot = write_annotations(o.annotations, o.orig_time, filename);
minfo = write_meas_info(info, fm.type, fm.reset, filename);
idb = write_tag(K.tag.block_id, K.type.id_struct, write_new_id());
meas_start = [write_tag(K.tag.block_start, K.type.int, K.block.meas), idb];
if ~isempty(meas_id)
  meas_start = [meas_start, write_tag(K.tag.parent_block_id, K.type.id_struct, meas_id)];
end
file_head = [write_tag(K.tag.file_id, K.type.id_struct, write_new_id()), ...
             write_tag(K.tag.dir_pointer, K.type.int, -1), ...
             write_tag(K.tag.free_list, K.type.int, -1)];
bufbytes = 16 + nchan * lens * fm.width;
items = bufbytes;
items(skipped) = 0;
% Walk the parts: each holds the buffers from j0 on until the split rule
% (MNE's) says the next buffer would not fit.
parts = struct('name', {}, 'head', {}, 'j0', {}, 'j1', {});
j0 = 1;
nb = numel(starts);
names = {filename};
while j0 <= nb
  idx = numel(parts);
  if idx > 0
    names{idx + 1} = fullfile(folder, sprintf('%s-%d%s', base, idx, ext));
  end
  head = [file_head, meas_start, minfo, annot, write_tag(K.tag.block_start, K.type.int, K.block.raw_data)];
  fs = o.first_samp + starts(j0);
  if fs ~= 0
    head = [head, write_tag(K.tag.first_sample, K.type.int, fs)];
  end
  if idx > 0
    head = [head, write_ref(1, names{idx}, meas_id, idx - 1)];
  end
  if numel(head) > o.split_size
    base_fail('badArgument', filename, ['the file is larger than split_size (%d bytes) after its ' ...
              'measurement info (%d bytes)'], o.split_size, numel(head));
  end
  % Skip tags: one before each written buffer that follows skipped ones
  % within this part.
  rest = j0:nb;
  run = fiff_skip_runs(skipped(rest));
  sizes = items(rest) + 20 * (run > 0 & ~skipped(rest));
  pos = numel(head) + cumsum(sizes);
  written = find(~skipped(rest));
  if ~isempty(written)
    w1 = written(1);
    if pos(w1) - o.split_size + NEXT_MARGIN > 0
      base_fail('badArgument', filename, ['a buffer (%d bytes) does not fit in split_size (%d bytes) ' ...
                'after the measurement info (%d bytes) and %d bytes kept for the closing tags: ' ...
                'use a smaller buffer_seconds or a larger split_size'], sizes(w1), o.split_size, ...
                numel(head), NEXT_MARGIN);
    end
  end
  more = starts(rest) + L < n;
  cut = find(~skipped(rest) & pos >= o.split_size - sizes - NEXT_MARGIN & more, 1);
  if isempty(cut)
    j1 = nb;
  else
    j1 = rest(cut);
  end
  parts(end + 1) = struct('name', names{idx + 1}, 'head', head, 'j0', j0, 'j1', j1); %#ok<AGROW>
  j0 = j1 + 1;
end
for p = 1:numel(parts)
  write_open(parts(p).name, o.overwrite, true);
end
% Write every part, then rename them into place.
write_parts({parts.name}, o, meas_id, [K.block.raw_data, K.block.meas], ...
            @(w, p) fiff_write_part(w, parts(p), source, starts, lens, skipped, cals, fm, info, o));
end

function w = fiff_write_part(w, part, source, starts, lens, skipped, cals, fm, info, o)
% One part: its head (the file head, the info, the raw block's start) and
% its buffers.
w = write_bytes(w, part.head);
w = fiff_write_buffers(w, source, part.j0:part.j1, starts, lens, skipped, cals, fm, info, o);
end

function w = fiff_write_buffers(w, source, js, starts, lens, skipped, cals, fm, info, o)
% The buffers js of the plan, in chunks of whole buffers: each chunk's
% samples read once, encoded by the engine and written in one fwrite.
K = base_kinds();
nchan = info.nchan;
% Values in a chunk: about 8 MB of doubles (three 1 s buffers of 316
% channels at 1 kHz). Smaller chunks pay the per-call costs (the source's
% array, the engine's call and its fresh output) too often; larger ones
% gain little and hold more. The count of chunks depends on the samples,
% not on the number of buffers.
target = 2^20;
if isfield(o, 'chunk_values')
  target = o.chunk_values;
end
per = max(1, floor(target / (nchan * max(lens))));
% Chunks: runs of written buffers of one length, cut at skips and every
% PER buffers; a chunk comes after its skip tag when skipped buffers are
% right before it. Found without a loop over the buffers.
js = reshape(js, 1, []);
n = numel(js);
wr = ~skipped(js);
runs = fiff_skip_runs(~wr);
len = lens(js);
brk = [true, diff(len) ~= 0] | [true, ~wr(1:end - 1)] | ~wr;
g = cumsum(brk);
gstart = find(brk);
pos = (1:n) - gstart(g);
first = wr & (brk | mod(pos, per) == 0);
bound = find(first | ~wr);
[~, at] = ismember(find(first), bound);
ends = [bound(2:end) - 1, n];
heads = bound(at);
lasts = ends(at);
for q = 1:numel(heads)
  k = heads(q);
  e = lasts(q);
  if runs(k) > 0
    w = write_bytes(w, write_tag(K.tag.data_skip, K.type.int, runs(k)));
  end
  j = js(k);
  a = starts(j) + 1;
  b = starts(js(e)) + lens(j);
  v = source(a, b);
  if ~isequal(size(v), [nchan, b - a + 1])
    base_fail('badArgument', w.file, 'the data of samples %d to %d are %d x %d, not %d x %d', ...
              a, b, size(v, 1), size(v, 2), nchan, b - a + 1);
  end
  % Divided, converted, range-checked and swapped in one native pass.
  w = write_buffers(w, v, lens(j), cals, fm, info.ch_names, o.start + a);
end
end

function r = fiff_skip_runs(s)
% For each entry, the number of skipped entries right before it: its
% index less one, less the index of the last entry before it that is not
% skipped.
n = numel(s);
idx = 1:n;
lastns = cummax(idx .* ~reshape(s, 1, []));
r = zeros(1, n);
r(2:n) = (idx(2:n) - 1) - lastns(1:n - 1);
end

function skipped = fiff_skipped(o, starts, lens, sfreq, filename)
% The buffers inside 'BAD_ACQ_SKIP' annotations, when all such
% annotations fall on buffer boundaries (else none, as in MNE, which then
% writes the samples).
skipped = false(size(starts));
a = o.annotations;
if isempty(a.onset)
  return;
end
sel = strncmpi(a.description, 'BAD_ACQ_SKIP', 12);
if ~any(sel)
  return;
end
% Onsets and ends in samples as MNE takes them (numpy's round: halves to
% the even number).
t0 = o.skip_first / sfreq;
on = raw_round_even((a.onset(sel) - t0) * sfreq)' - o.start;
off = raw_round_even((a.onset(sel) - t0 + a.duration(sel)) * sfreq)' - o.start;
firsts = starts;
lasts = starts + lens;
% Only the skips over the samples written count, clipped to them (a crop
% cuts them as it cuts any annotation).
inside = off > 0 & on < lasts(end);
on = max(on(inside), 0);
off = min(off(inside), lasts(end));
if ~(all(ismember(on, firsts)) && all(ismember(off, lasts)))
  base_warn('skipsNotAligned', filename, ['data skips do not fall on the boundaries of buffers of %d ' ...
          'samples; their samples are written as they are'], max(lens));
  return;
end
for q = 1:numel(on)
  skipped = skipped | (firsts >= on(q) & lasts <= off(q));
end
end
