function [data, times] = zor_raw_read(raw, first, last, picks)
% ZOR_RAW_READ  Read calibrated samples of a recording opened by ZOR_RAW_OPEN.
%   [data, times] = zor_raw_read(raw, first, last, picks) reads samples
%   FIRST to LAST (1-based, counted from the recording's first sample, both
%   included: FIFF sample s, in the numbering of raw.first_samp and of
%   events, is sample s - raw.first_samp + 1 here; see Contents) of the
%   channels PICKS (1-based indices, repeats allowed, or a cell of channel
%   names) as a numel(picks) x (last - first + 1) double
%   matrix in SI units: each stored value times range * cal of its channel,
%   exactly as mne.io.Raw.get_data(picks, start=first-1, stop=last) gives
%   them (of a recording opened with 'proj' or 'grade', the samples so
%   corrected, as get_data gives them after MNE's apply_proj or
%   apply_gradient_compensation: see ZOR_RAW_OPEN). times is the 1 x n row of those samples' times, k / sfreq with k
%   counted from 0 at the first sample (MNE's raw.times).
%   Defaults: the whole recording and all channels; an empty argument means
%   its default; zor_raw_read(raw, first) reads to the end. Only the
%   buffers that hold the asked samples are read; skipped samples read as
%   zeros; reads run across buffers, skips and split parts.
%   Stricter than MNE: first < 1, last > n_times, first > last, a pick
%   outside 1..nchan or not a whole number, and an unknown channel name are
%   errors (zor:badArgument, zor:unknownChannel), as is a read of samples a
%   truncated file no longer holds (zor:truncated).
%
%   Example:
%     raw = zor_raw_open('sample_raw.fif');
%     meg = find([raw.info.chs.kind] == 1);
%     x = zor_raw_read(raw, 1001, 2000, meg);   % 1000 samples of the MEG channels
%     % From 0.2 s before the first event to 0.5 s after it: the event's
%     % FIFF sample number made one of this range's.
%     ev = zor_find_events(raw);
%     s = ev(1, 1) - raw.first_samp + 1;
%     [x, t] = zor_raw_read(raw, s - round(0.2 * raw.sfreq), s + round(0.5 * raw.sfreq), meg);
%
%   See also ZOR_RAW_OPEN, ZOR_FIND_EVENTS.
% A read in a loop pays for few interpreted checks: the engine checks its
% arguments itself (whole numbers, the sample range, the picks), and only
% when it refuses them are they checked here again, to name the fault as
% the toolbox does (fiff_read_checks). What the engine cannot know is
% checked first: the recording, and the range against its length.
% The common call, a range of all channels in plain numbers, takes a short
% path of a few statements; anything it does not take (other classes,
% arrays, picks, a range the engine refuses, a fault) goes the full way,
% which names the fault.
if nargin == 3
  try
    if first >= 1 && first <= last && last <= raw.n_available
      t = raw.fiff;
      data = fiff_engine('read', t.engine{:}, [], t.cals, first - 1, last, t.sources{:});
      if nargout > 1
        times = (first - 1:last - 1) / raw.sfreq;
      end
      return;
    end
  catch %#ok<CTCH>
  end
end
try
  n = raw.n_times;
  t = raw.fiff;
  args = t.engine;
catch
  base_fail('badArgument', '', 'the first argument must be a recording opened by zor_raw_open');
end
if nargin < 2 || isempty(first)
  first = 1;
end
if nargin < 3 || isempty(last)
  last = n;
end
if ~isnumeric(first) || ~isnumeric(last) || last > n || first < 1 || first > last
  fiff_read_checks(first, last, n);
end
if nargin < 4 || isempty(picks)
  picks = [];                 % all channels, in order
  cals = t.cals;
else
  picks = fiff_picks(picks, raw.info.ch_names);
  cals = t.cals(picks);
end
if last > raw.n_available
  base_fail('truncated', raw.files{end}, 'samples %d to %d are asked, but the recording was cut short after sample %d', ...
            first, last, raw.n_available);
end
% The engine reads the buffers that hold the samples and calibrates them
% in one pass (see raw_segment, which other readers call).
try
  data = fiff_engine('read', args{:}, picks, cals, first - 1, last, t.sources{:});
catch err
  if ~strcmp(err.identifier, 'zor:badArgument')
    base_engine_error(err, raw.files{1}, raw.files);
  end
  % Refused arguments: the toolbox's own checks name them; numbers of
  % other classes that pass them are read as doubles.
  fiff_read_checks(first, last, n);
  try
    data = fiff_engine('read', args{:}, picks, cals, double(first) - 1, double(last), t.sources{:});
  catch err
    base_engine_error(err, raw.files{1}, raw.files);
  end
end
if nargout > 1
  times = (double(first) - 1:double(last) - 1) / raw.sfreq;
end
end

function fiff_read_checks(first, last, n)
% The sample range as the toolbox checks it, with its messages.
if ~(isnumeric(first) && isscalar(first) && isreal(first) && first == round(first)) || ...
    ~(isnumeric(last) && isscalar(last) && isreal(last) && last == round(last))
  base_fail('badArgument', '', 'first and last must be whole numbers');
end
if first < 1 || last > n || first > last
  base_fail('badArgument', '', 'samples %d to %d are outside the recording (1 to %d) or in the wrong order', ...
            first, last, n);
end
end

function idx = fiff_picks(picks, names)
% Channel indices from indices or names.
nchan = numel(names);
if ischar(picks)
  picks = {picks};
end
if iscell(picks)
  [hit, idx] = ismember(picks, names);
  if ~all(hit)
    miss = picks(~hit);
    base_fail('unknownChannel', '', 'no channel named ''%s''', miss{1});
  end
  idx = reshape(idx, 1, []);
  return;
end
if ~isnumeric(picks) || ~isreal(picks) || any(picks(:) ~= round(picks(:))) || ...
    any(picks(:) < 1) || any(picks(:) > nchan)
  base_fail('badArgument', '', 'picks must be channel numbers from 1 to %d (or names)', nchan);
end
idx = reshape(double(picks), 1, []);
end
