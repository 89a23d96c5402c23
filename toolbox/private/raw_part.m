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
%   skip), buffer type and bytes per value, and the samples the file holds
%   (fewer in a buffer cut by the end of the file); the engine builds the
%   table (fiff_engine 'info', part 'raw'), and reads from the same block
%   tree the next part (p.next, as a full path, '' for the last part) and
%   the stored annotations (p.annotations, those of the first part only).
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
% The buffer table, built by the engine in one pass over the raw block's
% tags (a recording may have millions of buffers), with the next part of a
% split file (the full path of the part its reference names, '' for the
% last) and the stored annotations.
try
  p = fiff_engine('info', f, 'raw', f.cut, info.nchan);
catch err
  base_engine_error(err, f.file);
end
% Cut short: a tag or header cut by the end of the file, or blocks left open.
p.cut_short = f.cut > 0 || f.tail > 0 || any(f.blk.open);
p.missing = check_missing(f);           % in words, for the warning
p.ends_open = any(f.blk.open);         % later buffers may be lost
p.info = info;
p.file = f.file;
p.mem = f.mem;
% The annotations of the first part count. Without a measurement date
% their onsets count from the first sample: its time comes off.
if first_part
  if isempty(info.meas_date)
    p.annotations.onset = p.annotations.onset - p.first_samp / info.sfreq;
  end
else
  p.annotations = [];
end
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
