function events = zor_find_events(raw, stim_channel)
% ZOR_FIND_EVENTS  Events from the stimulus channels of a recording.
%   events = zor_find_events(raw, stim_channel) gives an n x 3 double matrix
%   [sample, value before, value after], one row per event onset, as
%   mne.find_events(raw, stim_channel) finds them with its defaults: the
%   channel is read whole (values truncated to whole numbers, negative ones
%   made positive), an onset is a step to a higher value, a step from a last
%   onset that never comes back down is dropped, and sample numbers are
%   FIFF's: the recording's first sample is raw.first_samp, not 1 as in
%   ZOR_RAW_READ, which reads event k's sample as ev(k, 1) - raw.first_samp
%   + 1.
%   STIM_CHANNEL is a name or a cell of names; by default 'STI101', else
%   'STI 014', else every stimulus channel (the events of all of them
%   together, each counted once, in sample order).
%   Of a recording cut short (see ZOR_RAW_OPEN) the samples still in the
%   files are searched; of one opened with corrections ('proj', 'grade'),
%   the corrected samples, as MNE searches them after apply_proj.
%   Like MNE it refuses two onsets closer than 2 samples on one channel
%   (zor:shortEvents) and a recording without the channels asked for
%   (zor:noStimChannel).
%
%   Example:
%     raw = zor_raw_open('sample_raw.fif');
%     ev = zor_find_events(raw);
%     onsets = (ev(:, 1) - raw.first_samp) / raw.sfreq;   % seconds from the start
%
%   See also ZOR_RAW_OPEN, ZOR_RAW_READ.
if nargin < 1 || ~isstruct(raw) || ~isfield(raw, 'fiff')
  base_fail('badArgument', '', 'the first argument must be a recording opened by zor_raw_open');
end
names = raw.info.ch_names;
if nargin < 2 || isempty(stim_channel)
  if any(strcmp(names, 'STI101'))
    stim_channel = {'STI101'};
  elseif any(strcmp(names, 'STI 014'))
    stim_channel = {'STI 014'};
  else
    K = base_kinds();
    stim_channel = names([raw.info.chs.kind] == K.ch.stim);
    if isempty(stim_channel)
      base_fail('noStimChannel', raw.files{1}, 'the recording has no stimulus channel');
    end
  end
end
if ischar(stim_channel)
  stim_channel = {stim_channel};
end
if ~iscell(stim_channel) || ~all(cellfun(@ischar, stim_channel))
  base_fail('badArgument', '', 'the stimulus channel must be a name or a cell of names');
end
picks = find(ismember(names, stim_channel));    % in channel order, unknown names ignored
if isempty(picks)
  base_fail('noStimChannel', raw.files{1}, 'no stimulus channel named %s', strjoin(stim_channel, ', '));
end
% A recording cut short is searched as far as its files still go.
data = zeros(numel(picks), 0);
if raw.n_available > 0
  data = zor_raw_read(raw, 1, raw.n_available, picks);
end
all_events = zeros(0, 3);
for c = 1:numel(picks)
  ev = fiff_channel_events(data(c, :), raw.first_samp);
  short = sum(diff(ev(:, 1)) < 2);
  if short > 0
    base_fail('shortEvents', raw.files{1}, 'channel %s has %d events shorter than 2 samples (onsets closer than that)', ...
              names{picks(c)}, short);
  end
  all_events = [all_events; ev]; %#ok<AGROW>
end
events = fiff_unique_events(all_events);
end

function ev = fiff_channel_events(x, first_samp)
% The onsets of one channel: steps where the value changes, an onset being
% a step up and an offset a step up or down to zero from a nonzero value;
% a step to zero is added after the end when the channel ends nonzero.
x = fix(x);
if min(x) < 0
  x = abs(x);
end
at = find(diff(x) ~= 0);
if isempty(at)
  ev = zeros(0, 3);
  return;
end
steps = [at(:) + first_samp, x(at)', x(at + 1)'];
if steps(end, 3) ~= 0
  steps(end + 1, :) = [numel(x) + first_samp, steps(end, 3), 0];
end
on = find(steps(:, 3) > steps(:, 2));
off = find((steps(:, 3) > steps(:, 2) | steps(:, 3) == 0) & steps(:, 2) > 0);
if isempty(on) || isempty(off)
  ev = zeros(0, 3);
  return;
end
if on(end) > off(end)
  on(end) = [];
end
ev = steps(on, :);
end

function ev = fiff_unique_events(ev)
% Events found on several channels count once; the rest in sample order.
% Rows that share a sample keep the order MNE gives them: by the bytes of
% their 64-bit integers, lowest byte first.
if isempty(ev)
  ev = zeros(0, 3);
  return;
end
bytes = reshape(typecast(reshape(int64(ev'), 1, []), 'uint8'), 24, [])';
[~, first] = unique(bytes, 'rows', 'first');
ev = ev(sort(first), :);
bytes = bytes(sort(first), :);
[~, order] = sortrows([ev(:, 1) double(bytes)]);
ev = ev(order, :);
end
