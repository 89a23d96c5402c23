function p = raw_part(f, first_part)
% RAW_PART  The buffer table of one raw file (one part of a recording).
%   The raw-data block (kind 102; else 112, continuous data; else 119, IAS
%   raw data) holds an optional first-sample tag, an optional initial data
%   skip, then data buffers, each stored as samples x channels, row-major
%   (all channels of a sample together). A skip of n stands for n times the
%   length of the buffer after it; the initial skip moves the first sample
%   instead, and a skip with no buffer after it counts for nothing.
%   p.seg_* describe the segments (buffers and skips) in sample order:
%   first sample number, length, file position of the payload (-1 for a
%   skip), buffer type and bytes per value.
%   Only the first part's measurement info is read whole (p.info); of a
%   later part's only its channel count, which raw_join compares
%   (nothing else of a later part's info reaches the recording).
% A cut inside the measurement info (or any tag but a data buffer) is fatal;
% a recording that stops inside its buffers or between tags is read as far
% as it goes.
K = base_kinds();
if f.cut > 0 && f.kind(f.cut) ~= K.tag.data_buffer
  base_fail('truncated', f.file, 'the file ends inside the tag of kind %d at byte %d', ...
            f.kind(f.cut), f.fpos(f.cut));
end
if first_part
  [info, mi] = info_meas(f, true);
else
  [info, mi] = fiff_part_info(f);
end
if f.blk.open(mi)
  base_fail('truncated', f.file, 'the file ends inside the measurement info');
end
raw_block = [];
for kind = [K.block.raw_data K.block.continuous_data K.block.ias_raw_data]
  raw_block = tree_blocks(f, kind);
  if ~isempty(raw_block)
    break;
  end
end
if isempty(raw_block)
  base_fail('wrongKind', f.file, 'no raw data block: the file is not a raw recording');
end
if numel(raw_block) > 1
  base_fail('badStructure', f.file, 'more than one raw data block');
end
nchan = info.nchan;
tags = tree_in(f, raw_block);
first_samp = 0;
at = 1;
if ~isempty(tags) && f.kind(tags(1)) == K.tag.first_sample
  first_samp = tag_number(f, tags(1), 'first sample');
  at = 2;
end
first_skip = 0;
if numel(tags) >= at && f.kind(tags(at)) == K.tag.data_skip
  first_skip = tag_number(f, tags(at), 'initial data skip');
  at = at + 1;
end
tags = tags(at:end);
bufs = tags(f.kind(tags) == K.tag.data_buffer);
skips = tags(f.kind(tags) == K.tag.data_skip);
% Bytes per value of each buffer type; other types (complex ones, say)
% are refused.
% (tag_elem_type's widths looked up once, as tag_value keeps them.)
persistent widths
if isempty(widths)
  [~, widths] = tag_elem_type(0:255);
end
types = f.type(bufs);
width = zeros(size(types));
inside = types >= 0 & types < numel(widths);
width(inside) = widths(types(inside) + 1);
width(~tree_member(types, [K.type.short K.type.dau_pack16 K.type.int K.type.float K.type.double])) = 0;
odd = find(width == 0, 1);
if ~isempty(odd)
  base_fail('unsupportedType', f.file, 'the data buffer at byte %d has type %d, which is not int16, int32, float or double', ...
            f.fpos(bufs(odd)), types(odd));
end
nsamp = floor(f.size(bufs) ./ (width * nchan));
% Pending skips: each skip counts for the buffer after it (the last skip
% before a buffer wins).
skip_n = zeros(size(bufs));
if ~isempty(skips)
  v = max(fiff_first_ints(f, skips), 0);
  % The first buffer after each skip, by a search in the sorted tag
  % indices (no buffers x skips table: a recording may have millions of
  % buffers): bin j holds the skips between buffers j - 1 and j.
  [~, next] = histc(skips, [-Inf bufs Inf]);
  after = next <= numel(bufs);
  skip_n(next(after)) = v(after);
  skip_n = skip_n .* nsamp;
end
if first_skip > 0 && ~isempty(bufs)
  first_samp = first_samp + nsamp(1) * first_skip;
end
% Segments in order: [skip] buffer [skip] buffer ...
nb = numel(bufs);
if ~any(skip_n)
  % No skips (most recordings): the segments are the buffers, taken as
  % they are (interleaving rows costs milliseconds at 300,000 buffers).
  p.seg_n = nsamp;
  p.seg_pos = f.fpos(bufs) + 16;
  p.seg_type = types;
  p.seg_width = width;
else
  seg_n = reshape([skip_n; nsamp], 1, []);
  seg_pos = reshape([-ones(1, nb); f.fpos(bufs) + 16], 1, []);
  seg_type = reshape([zeros(1, nb); types], 1, []);
  seg_width = reshape([zeros(1, nb); width], 1, []);
  keep = seg_n > 0 | seg_pos >= 0;
  keep(1:2:end) = skip_n > 0;
  p.seg_n = seg_n(keep);
  p.seg_pos = seg_pos(keep);
  p.seg_type = seg_type(keep);
  p.seg_width = seg_width(keep);
end
p.seg_first = first_samp + [0 cumsum(p.seg_n(1:end-1))];
p.first_samp = first_samp;
p.last_samp = first_samp + sum(p.seg_n) - 1;
if isempty(bufs)
  base_fail('wrongKind', f.file, 'the raw data block holds no data buffers');
end
% Samples actually in the file: a buffer cut by the end of the file keeps
% its whole samples; nothing after it is there.
p.seg_have = p.seg_n;
p.available = sum(p.seg_n);
if f.cut > 0
  c = find(bufs == f.cut, 1);
  if ~isempty(c)
    k = find(p.seg_pos == f.fpos(f.cut) + 16, 1);
    p.seg_have(k) = floor((f.len - f.fpos(f.cut) - 16) / (width(c) * nchan));
    p.available = sum(p.seg_n(1:k - 1)) + p.seg_have(k);
  end
end
% Cut short: a tag or header cut by the end of the file, or blocks left open.
p.cut_short = f.cut > 0 || f.tail > 0 || any(f.blk.open);
p.missing = check_missing(f);           % in words, for the warning
p.ends_open = any(f.blk.open);         % later buffers may be lost
p.info = info;
p.file = f.file;
p.mem = f.mem;
p.next = '';
if any(f.blk.kind == K.block.ref)    % only a reference block names a next part
  p.next = raw_next_part(f);
end
p.annotations = [];
if first_part
  p.annotations = info_annotations(f, info, first_samp);
end
end

function v = fiff_first_ints(f, idx)
check_need(f, idx, 4, 'data skip');
v = tag_first_int(f, idx);
end

function [info, mi] = fiff_part_info(f)
% A later part's info: its channel count, after the checks of info_meas
% that decide whether the part can be read at all (one measurement block
% holding one info block, the channel count and the sampling rate there,
% one channel record a channel), made by the engine.
try
  [info, mi] = fiff_engine('info', f, 'nchan');
catch err
  base_engine_error(err, f.file);
end
end
