function [info, mi] = fiff_meas_info(f, clean_bads)
% FIFF_MEAS_INFO  The measurement info of F, as mne.io.read_info reads it.
%   The file must hold exactly one measurement block (kind 100) with exactly
%   one measurement-info block (kind 101) inside. mi is that info block.
%   With clean_bads true (raw files) bad channels that are not channels of
%   the file are dropped, as MNE does for raw data.
if nargin < 2
  clean_bads = false;
end
meas = fiff_blocks(f, 100);
if numel(meas) ~= 1
  fiff_fail('wrongKind', f.file, 'expected one measurement block, found %d', numel(meas));
end
mi = fiff_blocks(f, 101, meas);
if numel(mi) ~= 1
  fiff_fail('wrongKind', f.file, 'expected one measurement-info block, found %d', numel(mi));
end
tags = fiff_in(f, mi);
k = f.kind(tags);
one = @(kind) tags(find(k == kind, 1, 'last'));
nchan = fiff_value(f, one(200), []);
sfreq = fiff_value(f, one(201), []);
if isempty(nchan) || isempty(sfreq)
  fiff_fail('badStructure', f.file, 'the measurement info lacks the number of channels or the sampling rate');
end
info.nchan = nchan(1);
info.sfreq = sfreq(1);
info.highpass = [fiff_value(f, one(223), NaN) NaN];   % NaN also for an empty tag
info.highpass = info.highpass(1);
if isnan(info.highpass)
  info.highpass = 0;
end
info.lowpass = [fiff_value(f, one(219), NaN) NaN];
info.lowpass = info.lowpass(1);
if isnan(info.lowpass)
  info.lowpass = info.sfreq / 2;
end
info.meas_date = fiff_meas_date(f, meas, mi, one(204));
info.description = fiff_string(f, one(206));
info.experimenter = fiff_string(f, one(212));
line_freq = fiff_value(f, one(235), []);
info.line_freq = line_freq;
[chs, mapping] = fiff_chs(f, mi, tags(k == 203));
if numel(chs) ~= info.nchan
  fiff_fail('badStructure', f.file, 'the measurement info holds %d channel records for %d channels', ...
            numel(chs), info.nchan);
end
info.ch_names = {chs.ch_name};
info.bads = fiff_rename(fiff_bads(f, mi), mapping);
if clean_bads
  info.bads = info.bads(ismember(info.bads, info.ch_names));
end
info.chs = chs;
info.dig = fiff_dig(f, mi);
info.dev_head_t = fiff_dev_head_t(f, mi, tags(k == 222));
info.projs = fiff_projs(f, mi, mapping);
end

function d = fiff_meas_date(f, meas, mi, datetag)
% The measurement date; without one MNE falls back to the date of the
% measurement id: the info block's parent id, its own id, the measurement
% block's id or parent id, or the file id, in that order. (0, 2^31 - 1) is
% the stored form of "no date".
if ~isempty(datetag)
  v = fiff_value(f, datetag, []);
  if numel(v) == 1
    v = [v 0];
  end
else
  % Each candidate as (block, tag kind), looked up only until one is found.
  v = [];
  cands = [mi 110; mi 103; meas 103; meas 110; 0 100];
  for c = 1:size(cands, 1)
    i = fiff_in(f, cands(c, 1), cands(c, 2));
    if ~isempty(i) && f.size(i(1)) >= 20
      w = double(fiff_swap(fiff_payload(f, i(1)), 'int32'));
      v = w(4:5);
      break;
    end
  end
end
if isempty(v) || isequal(v(1:2), [0 2^31 - 1])
  d = [];
else
  d = v(1:2);
end
end

function dig = fiff_dig(f, mi)
% Digitized points of the one Isotrak block; their frame is the block's
% coordinate-frame tag, else head coordinates.
dig = struct('kind', {}, 'ident', {}, 'r', {}, 'coord_frame', {});
iso = fiff_blocks(f, 107, mi);
if numel(iso) ~= 1
  return;
end
tags = fiff_in(f, iso);
pts = tags(f.kind(tags) == 213);
frame = 4;
ft = tags(f.kind(tags) == 3506);
if ~isempty(ft)
  frame = fiff_value(f, ft(end), 4);
  frame = frame(1);
end
if isempty(pts)
  return;
end
fiff_need(f, pts, 20, 'digitized point');
P = zor_core(15, f.B, f.bpos(pts));
r = mat2cell(P(3:5, :), 3, ones(1, numel(pts)));
dig = struct('kind', num2cell(P(1, :)), 'ident', num2cell(P(2, :)), 'r', r, ...
             'coord_frame', frame);
end

function t = fiff_dev_head_t(f, mi, trans)
% The device-to-head transform: a transform tag of the info block, or
% head-to-device inverted, else one of the HPI result block.
t = [];
for i = trans
  c = fiff_trans(f, i);
  if c.from == 1 && c.to == 4
    t = c;
  elseif c.from == 4 && c.to == 1
    t = struct('from', 1, 'to', 4, 'trans', inv(c.trans));
  end
end
if isempty(t)
  hpi = fiff_blocks(f, 109, mi);
  if numel(hpi) == 1
    for i = fiff_in(f, hpi, 222)
      c = fiff_trans(f, i);
      if c.from == 1 && c.to == 4
        t = c;
        break;
      end
    end
  end
end
end
