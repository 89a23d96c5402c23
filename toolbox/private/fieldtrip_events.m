function event = fieldtrip_events(hdr)
% FIELDTRIP_EVENTS  FieldTrip's events of a file read by fieldtrip_header.
%   event = fieldtrip_events(hdr) gives a struct array (type, sample,
%   value, offset, duration) in sample order (a column for a raw
%   recording, else a row, as FieldTrip's own):
%   - raw: the up-going steps of every trigger channel (digital, analog or
%     other; without typed ones the channels 'STI 014', 'STI 015' and
%     'STI 016'), as FieldTrip detects them with its defaults: the step's
%     first sample (counted from 1 at the recording's first sample), type
%     the channel's name, value the new value; a digital channel with
%     negative values read as unsigned 16-bit; an analog channel with
%     values below 5 taken as 0; a channel whose values change at more
%     than 30 % of its samples a median 5 samples apart or less is noise
%     (ignored) or, when the skewness of its steps' sizes is above 5,
%     analog pulses (thresholded halfway between its extremes); and the
%     analog lines STI001 to STI008 together as 'Trigger' events (value
%     the code of the lines stepping up within a sample). Then one
%     'annotation' event an annotation: value its description, sample its
%     onset's, duration its length in samples.
%   - epochs: a 'trial' event an epoch (value the name of its event, or
%     its code when every name holds '_'; a name that reads as a number
%     becomes that number).
%   - evoked: an 'average' event a set (value its comment, offset its first
%     sample, duration its length).
orig = hdr.orig;
event = struct('type', {}, 'sample', {}, 'value', {}, 'offset', {}, 'duration', {});
switch orig.zor_kind
  case 'raw'
    event = fieldtrip_triggers(hdr);
    a = orig.annotations;
    for i = 1:numel(a.onset)
      event(end + 1) = struct('type', 'annotation', ...
        'sample', round(a.onset(i) * hdr.Fs - orig.first_samp) + 1, ...
        'value', a.description{i}, 'offset', [], 'duration', round(a.duration(i) * hdr.Fs)); %#ok<AGROW>
    end
  case 'epochs'
    names = orig.event_names;
    codes = orig.event_codes;
    bycode = all(cellfun(@(s) any(s == '_'), names));
    for i = 1:hdr.nTrials
      code = orig.events(i, 3);
      value = [];
      if bycode
        value = code;
      elseif any(codes == code)
        value = names{find(codes == code, 1)};
        if ~isnan(str2double(value))
          value = str2double(value);
        end
      end
      event(end + 1) = struct('type', 'trial', 'sample', (i - 1) * hdr.nSamples + 1, 'value', value, ...
        'offset', -hdr.nSamplesPre, 'duration', hdr.nSamples); %#ok<AGROW>
    end
  case 'evoked'
    ev = orig.evoked;
    starts = cumsum([1, [ev.last] - [ev.first] + 1]);
    for i = 1:numel(ev)
      event(end + 1) = struct('type', 'average', 'sample', starts(i), 'value', ev(i).comment, ...
        'offset', ev(i).first, 'duration', ev(i).last - ev(i).first + 1); %#ok<AGROW>
    end
end
if ~isempty(event)
  [~, order] = sort([event.sample]);
  event = event(order);
end
% FieldTrip's own reader gives a column of raw events, a row of others.
if strcmp(orig.zor_kind, 'raw')
  event = event(:);
else
  event = reshape(event, 1, []);
end
end

function event = fieldtrip_triggers(hdr)
% The steps of the trigger channels of a raw recording, gathered as
% columns and made a struct array once (a recording may hold thousands).
kinds = {'digital trigger', 'other trigger', 'analog trigger'};
groups = cell(1, 3);
for g = 1:3
  groups{g} = find(strcmp(hdr.chantype, kinds{g}))';
end
if all(cellfun(@isempty, groups))
  [~, groups{1}] = ismember({'STI 014', 'STI 015', 'STI 016'}, hdr.label);
  groups{1} = sort(groups{1}(groups{1} > 0));
end
types = {};
samples = [];
values = [];
for g = 1:3
  chans = groups{g};
  if isempty(chans)
    continue;
  end
  dat = zor_raw_read(hdr.orig, 1, hdr.nSamples, chans);
  analog = {};
  for i = 1:numel(chans)
    x = fieldtrip_clean(dat(i, :), hdr.label{chans(i)});
    if g == 1 && any(x < 0)
      x = double(typecast(int16(x), 'uint16'));
    elseif g == 3
      x(x < 5) = 0;        % the noise floor of Neuromag's analog triggers
    end
    up = find(diff([x(1) x]) > 0);
    types = [types, repmat(hdr.label(chans(i)), 1, numel(up))]; %#ok<AGROW>
    samples = [samples, up]; %#ok<AGROW>
    values = [values, x(up)]; %#ok<AGROW>
    analog{i} = up; %#ok<AGROW>
  end
  if g == 3
    [t, s, v] = fieldtrip_combined(hdr.label(chans), analog);
    types = [types, t]; %#ok<AGROW>
    samples = [samples, s]; %#ok<AGROW>
    values = [values, v]; %#ok<AGROW>
  end
end
n = numel(samples);
event = struct('type', reshape(types, 1, n), 'sample', num2cell(reshape(samples, 1, n)), ...
               'value', num2cell(reshape(values, 1, n)), 'offset', cell(1, n), 'duration', cell(1, n));
end

function [types, samples, values] = fieldtrip_combined(names, ups)
% Neuromag's analog trigger lines STI001 to STI008 read together as one
% 'Trigger' code, as FieldTrip does: the lines that step up at a sample or
% at most one sample after it (a shift of one sample is forgiven) make the
% bits of the code, STI001 the lowest.
lines = {'STI001', 'STI002', 'STI003', 'STI004', 'STI005', 'STI006', 'STI007', 'STI008'};
at = [];
bit = [];
for i = 1:numel(names)
  b = find(strcmp(lines, names{i}));
  if ~isempty(b)
    at = [at, ups{i}]; %#ok<AGROW>
    bit = [bit, repmat(b, 1, numel(ups{i}))]; %#ok<AGROW>
  end
end
types = {};
samples = [];
values = [];
all_ = unique(at);
i = 1;
while i <= numel(all_)
  j = i;
  while j + 1 <= numel(all_) && all_(j + 1) - all_(i) <= 1
    j = j + 1;
  end
  in = ismember(at, all_(i:j));
  types{end + 1} = 'Trigger'; %#ok<AGROW>
  samples(end + 1) = all_(i); %#ok<AGROW>
  values(end + 1) = sum(2 .^ (bit(in) - 1)); %#ok<AGROW>
  i = j + 1;
end
end

function x = fieldtrip_clean(x, name)
% A trigger channel that looks like noise or analog pulses, as FieldTrip
% judges it before detecting steps.
steps = find(diff(x) ~= 0);
if numel(steps) < 0.3 * numel(x) || median(diff(steps)) > 5
  return;
end
d = abs(diff(x));
m = d - mean(d);
skew = mean(m .^ 3) / mean(m .^ 2) ^ 1.5;
if skew > 5
  base_warn('noisyTrigger', '', 'trigger channel %s looks like analog pulses and is thresholded', name);
  x = double(x >= min(x) / 2 + max(x) / 2);
else
  base_warn('noisyTrigger', '', 'trigger channel %s looks like noise and is ignored', name);
  x(:) = 0;
end
end
