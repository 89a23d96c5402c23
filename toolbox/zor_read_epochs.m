function epochs = zor_read_epochs(filename, varargin)
% ZOR_READ_EPOCHS  The epochs of a FIFF epochs file, with all its split parts.
%   epochs = zor_read_epochs(filename) reads an epochs file (also gzipped)
%   as mne.read_epochs(filename, proj=False) reads it, data included. A file
%   split into parts names its next part; the parts are followed from the
%   one given, each found next to the one before: the stored values, as the
%   MATLAB tools give them.
%   epochs = zor_read_epochs(filename, 'proj', true) applies the projectors
%   as mne.read_epochs(filename) does (its default proj=True): every epoch
%   times I - U * U' (U the orthonormal basis of every projector's vectors
%   on the good channels, active ones included; bad channels pass
%   unchanged), applied by the engine as the epochs are read, and
%   info.projs marked active. The values equal MNE's to within rounding.
%   Fields (numbers double):
%     data         nchan x ntimes x n_epochs, SI units: data(:, :, k) is
%                  epoch k (MNE's get_data() with its axes moved to the
%                  layout of raw and evoked data)
%     events       n_epochs x 3: sample, previous value, event code
%     event_names  1 x m cell and
%     event_codes  1 x m row: MNE's event_id, in its order (names made of
%                  the codes when the file stores no names)
%     tmin         the time of the first sample of an epoch (s)
%     times        1 x ntimes (s)
%     baseline     [tmin tmax] of a baseline correction applied before the
%                  file was written, else []
%     files        1 x p cell: the full paths of the parts read, in order
%     info         the measurement info (of the first part), as
%                  zor_read_info returns it
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure (also parts that do not fit together), zor:wrongKind (a
%   file without epochs: the message says what it holds), zor:missingSplit
%   (a part named by the one before is missing), zor:badArgument (a bad
%   option); the warning zor:projReduced as MNE warns (a projection vector
%   that keeps less than 90 % of its length on the good channels). Negative
%   event samples are
%   renumbered 1..n with a warning zor:badEvents, as MNE does.
%
%   Example:
%     ep = zor_read_epochs('sample-epo.fif');
%     erp = mean(ep.data(:, :, ep.events(:, 3) == 1), 3);
%     ep = zor_read_epochs('sample-epo.fif', 'proj', true);   % MNE's default
%
%   See also ZOR_READ_EVOKED, ZOR_READ_EVENTS, ZOR_READ_INFO.

% The engine decodes each part's headers in one call (fiff_engine 'load':
% info, events, sample range, baseline, where the data matrix lies and the
% next part), the parts first, so that the data land in one array.
o = struct('proj', false);
if nargin > 1
  o = corr_opts(filename, o, varargin);
end
parts = {};
files = {};
next = filename;
while ~isempty(next)
  try
    [q, warned] = fiff_engine('load', 'epochs', next);
  catch err
    base_engine_error(err, next);
  end
  if any(strcmp(files, q.file))
    base_fail('badStructure', q.file, 'the chain of split parts comes back to this file');
  end
  base_engine_warn(warned, q.file);
  files{end + 1} = q.file; %#ok<AGROW>
  parts{end + 1} = q; %#ok<AGROW>
  next = q.next;
end
parts{1}.info = info_transforms(parts{1}.info, parts{1}.invert_dev_head, parts{1}.make_dev_ctf);
epochs = fiff_join_parts(parts, files);
nc = numel(epochs.info.ch_names);
nt = numel(epochs.times);
% The projectors (MNE's setup_proj with activation: every projector marked
% active, the projection applied where one touches a good channel).
mix = {};
if o.proj && ~isempty(epochs.info.projs)
  U = corr_projector(epochs.info, files{1});
  if ~isempty(U)
    mix = {corr_mix([], U, [])};
  end
  [epochs.info.projs.active] = deal(true);
end
% Each part's data through the toolbox's engine, in one call: the stored
% epochs x channels x samples values (float or double) turned into
% channels x samples x epochs, each value widened to double and times its
% channel's cal, as MNE computes them; from the file, or from the
% decompressed bytes of a gzipped one; with projectors, each epoch
% projected as it is read.
data = cell(1, numel(parts));
for p = 1:numel(parts)
  q = parts{p};
  try
    data{p} = fiff_engine('epochs', q.file, q.pos, nc, nt, q.n, q.elem, q.cal, q.mem, mix{:});
  catch err
    base_engine_error(err, q.file);
  end
end
if numel(data) == 1
  epochs.data = data{1};
else
  epochs.data = cat(3, data{:});
end
clear data;
epochs = orderfields(epochs, {'data', 'events', 'event_names', 'event_codes', 'tmin', ...
                              'times', 'baseline', 'files', 'info'});
end

function ep = fiff_join_parts(parts, files)
% The parts must agree in channels, rate, times and baseline; the events
% follow each other and the event names merge.
p1 = parts{1};
names = p1.names;
codes = p1.codes;
events = cell(numel(parts), 1);
for p = 1:numel(parts)
  q = parts{p};
  if p > 1
    if ~isequal(q.info.ch_names, p1.info.ch_names) || q.info.sfreq ~= p1.info.sfreq
      base_fail('badStructure', files{p}, 'this part has other channels or another rate than %s', files{1});
    end
    if q.first ~= p1.first || q.last ~= p1.last || ~isequal(q.baseline, p1.baseline)
      base_fail('badStructure', files{p}, 'this part has other times or another baseline than %s', files{1});
    end
    [hit, at] = ismember(q.names, names);
    if any(codes(at(hit)) ~= q.codes(hit))
      base_fail('badStructure', files{p}, 'an event name has another code here than in the parts before');
    end
    names = [names q.names(~hit)]; %#ok<AGROW>
    codes = [codes q.codes(~hit)]; %#ok<AGROW>
  end
  events{p} = q.events;
end
events = cat(1, events{:});
if numel(unique(events(:, 1))) ~= size(events, 1)
  base_fail('badStructure', files{1}, 'the event samples of the epochs are not unique');
end
sf = p1.info.sfreq;
start = raw_round_even(p1.first / sf * sf);
stop = raw_round_even(p1.last / sf * sf);
times = (start:stop) / sf;
if numel(times) ~= p1.last - p1.first + 1
  base_fail('badStructure', files{1}, 'samples %d to %d at %g Hz do not make %d times', ...
            p1.first, p1.last, sf, p1.last - p1.first + 1);
end
ep = struct('events', events, 'event_names', {names}, 'event_codes', codes, ...
            'tmin', times(1), 'times', times, 'baseline', p1.baseline, 'files', {files}, ...
            'info', p1.info);
end
