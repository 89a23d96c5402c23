function [EEG, com] = pop_zor_fif(filename)
% POP_ZOR_FIF  Import a FIFF file (raw, epochs or evoked) into EEGLAB through
%   the zor_core toolbox.
%   [EEG, com] = pop_zor_fif(filename) reads a FIFF file (also .fif.gz and
%   split recordings) and returns the EEGLAB dataset EEG, checked by
%   eeg_checkset, and com, the line for EEGLAB's history. Without an
%   argument it asks for the file (File > Import data > From a FIFF file,
%   the menu item that EEGPLUGIN_ZOR adds). The fields are those EEGLAB's
%   pop_fileio gives for the same file where its values are right:
%     nbchan, srate     channels and sampling rate
%     pnts, trials      samples an epoch and epochs (1 for a recording; a
%                       file of one epoch or one evoked set is continuous
%                       data to EEGLAB, which makes its xmin 0)
%     xmin              the time of an epoch's first sample (s; 0 for a
%                       recording)
%     data              nbchan x pnts x trials, single as EEGLAB keeps data
%                       (double when EEGLAB's option_single is off; read a
%                       block at a time into it, so that the whole data are
%                       never held in double as well): EEG channels in microvolts
%                       (pop_fileio converts them too), every other channel
%                       in its SI unit (T, T/m, V for EOG, ECG and EMG, ...),
%                       the values of mne.io.read_raw_fif(...).get_data()
%                       (or of mne.read_epochs / mne.read_evokeds with
%                       proj=False: no projector applied, no baseline)
%     chanlocs          labels (EEGLAB drops an 'EEG ' prefix, as it does
%                       for pop_fileio), type as FieldTrip names it
%                       ('megmag', 'megplanar', 'megaxial', 'eeg', 'eog',
%                       'ecg', 'emg', 'misc', 'digital trigger', ...) for
%                       every channel, and for MEG and EEG channels their
%                       positions in head coordinates in cm (chaninfo.unit):
%                       each channel's own position in the file (an MEG
%                       sensor's through the device-to-head transform), as
%                       MNE gives it; EEGLAB turns the FIFF head frame (nose
%                       along +Y) to its own (nose along +X)
%     event             type, latency (samples, 1 = the first), duration
%                       (samples), and epoch for epoched data:
%       a recording:    the events of mne.find_events with its defaults
%                       (see ZOR_FIND_EVENTS; type the new value of the
%                       stimulus channel, duration 0), and each annotation
%                       (type its description, latency its onset rounded
%                       to a sample as mne.events_from_annotations does,
%                       duration its length in samples); data skips are
%                       'BAD_ACQ_SKIP' annotations. A file without a
%                       stimulus channel has annotation events only; one
%                       whose stimulus channel has onsets closer than 2
%                       samples gives the warning zor:shortEvents and its
%                       annotations only
%       epochs:         one event an epoch at its time zero (its first or
%                       last sample for an epoch that does not hold time
%                       zero), type the event's name in the file's event_id
%                       ('aud/l'; the code as text where there is none),
%                       duration 0
%       evoked:         sets of one length: one epoch a set, an event at
%                       its time zero, type the set's comment; sets of
%                       different lengths: one after another as one
%                       recording (as pop_fileio gives them), an event at
%                       each set's time zero and a 'boundary' event where
%                       two sets meet
%   Where pop_fileio (through FieldTrip's FIFF reader) differs, on purpose,
%   this import gives MNE's values:
%     - EEG positions of files with more than 60 EEG channels (FieldTrip
%       takes the digitized points without the first: one channel late, the
%       last NaN); MEG positions (FieldTrip's are 0.3 mm out along the coil
%       normal, and none for a sensor without a coil orientation)
%     - EEG-only files (FieldTrip's units say microvolts for samples in
%       volts, so pop_fileio leaves them in volts)
%     - the events of epochs and evoked files (pop_fileio puts each 2 x the
%       samples before time zero early, and drops the first); annotations
%       (pop_fileio has none; with them EEGLAB makes every type text, '1');
%       an onset on several stimulus channels at one sample (pop_fileio
%       lists it once a channel, MNE once)
%     - types of channels without a position (pop_fileio leaves them empty)
%     - xmin of evoked sets (MNE's: the time of the first sample as the file
%       stores it, in float32; pop_fileio's: the first sample over srate)
%     - split recordings (pop_fileio reads the first part) and .fif.gz
%       files (pop_fileio fails)
%   Errors: zor:noToolbox (the zor_core toolbox is not on the path: the
%   message gives the line to type), zor:noEEGLAB (EEGLAB's functions are
%   not on the path), zor:badArgument (a file name that is not text), and
%   the toolbox readers' own (zor:fileNotFound, zor:notFiff, zor:wrongKind
%   for a file without raw, epochs or evoked data, ...), each message
%   starting with this function's and the file's name.
%   Equals: mne.io.read_raw_fif(filename).get_data() (and mne.read_epochs,
%   mne.read_evokeds) for the data, mne.find_events for the events.
%
%   Example:
%     eeglab('nogui');
%     [EEG, com] = pop_zor_fif('sample_raw.fif');
%     EEG = pop_select(EEG, 'chantype', {'eeg'});
%
%   See also EEGPLUGIN_ZOR, ZOR_RAW_OPEN, ZOR_READ_EPOCHS, ZOR_READ_EVOKED.
EEG = [];
com = '';
who = 'pop_zor_fif: ';
if nargin >= 1 && ischar(filename) && size(filename, 1) == 1 && ~isempty(filename)
  [~, name, ext] = fileparts(filename);
  who = ['pop_zor_fif: ' name ext ': '];
end
if exist('zor_raw_open', 'file') ~= 2
  error('zor:noToolbox', [who 'the zor_core toolbox is not on the path. ' ...
        'Type  pkg load zor_core  (Octave, with the package installed) or  ' ...
        'addpath(''/path/to/zor_core/toolbox'')  and call it again.']);
end
if exist('eeg_emptyset', 'file') ~= 2 || exist('eeg_checkset', 'file') ~= 2
  error('zor:noEEGLAB', [who 'EEGLAB''s functions are not on the path: ' ...
        'start EEGLAB first (eeglab, or eeglab(''nogui''))']);
end
if nargin < 1
  [name, folder] = uigetfile({'*.fif;*.fif.gz', 'FIFF files (*.fif, *.fif.gz)'}, ...
                             'Choose a FIFF file -- pop_zor_fif()');
  if isequal(name, 0)
    return;
  end
  filename = fullfile(folder, name);
end
if ~ischar(filename) || isempty(filename) || size(filename, 1) ~= 1
  error('zor:badArgument', 'pop_zor_fif: the file name must be a character row');
end

try
  [data, info, event, xmin, short] = read_any(filename, data_class());
catch err
  % The readers' faults, named as this function's (the message keeps the
  % file's name and what was wrong).
  if strncmp(err.identifier, 'zor:', 4)
    msg = regexprep(err.message, '^\w+:', 'pop_zor_fif:', 'once');
    if strcmp(err.identifier, 'zor:wrongKind')
      % The last reader tried names only its own kind.
      msg = strrep(msg, 'not evoked data', 'not raw, epochs or evoked data');
    end
    error(err.identifier, '%s', msg);
  end
  rethrow(err);
end
nchan = numel(info.ch_names);

EEG = eeg_emptyset();
EEG.setname = '';
EEG.comments = ['Original file: ' filename];
EEG.nbchan = nchan;
EEG.srate = info.sfreq;
EEG.data = data;
EEG.pnts = size(data, 2);
EEG.trials = size(data, 3);
EEG.xmin = xmin;
EEG.xmax = xmin + (EEG.pnts - 1) / EEG.srate;
EEG.chanlocs = channel_locations(info);
EEG.chaninfo.unit = 'cm';
EEG.chaninfo.nosedir = '+Y';    % FIFF's head frame: x to the right ear, y to the nose
if any(~cellfun('isempty', {EEG.chanlocs.X}))
  % (EEGLAB's conversion fails on a file without any position)
  EEG.chanlocs = convertlocs(EEG.chanlocs, 'cart2all');
end
EEG.urchanlocs = EEG.chanlocs;
EEG.event = event;
if short
  warning('zor:shortEvents', ['pop_zor_fif: %s: its stimulus channel has onsets closer ' ...
          'than 2 samples; the events come from its annotations only'], filename);
end
EEG = eeg_checkset(EEG, 'eventconsistency');
EEG = eeg_checkset(EEG, 'makeur');
EEG = eeg_checkset(EEG);
com = sprintf('EEG = pop_zor_fif(''%s'');', filename);
end

function [data, info, event, xmin, short] = read_any(filename, cls)
% A recording first, else epochs, else evoked sets: each reader refuses a
% file of another kind with zor:wrongKind. The data come as class CLS,
% their EEG channels in microvolts (see converted).
short = false;
raw = read_if_kind(@zor_raw_open, filename);
if ~isempty(raw)
  info = raw.info;
  if raw.n_available < raw.n_times
    zor_raw_read(raw);   % the reader's own error for a recording cut short
  end
  data = converted(@(a, b) zor_raw_read(raw, a, b), info, raw.n_times, cls);
  [event, short] = raw_events(raw);
  xmin = 0;
  return;
end
ep = read_if_kind(@zor_read_epochs, filename);
if ~isempty(ep)
  info = ep.info;
  [nchan, pnts, n] = size(ep.data);
  flat = reshape(ep.data, nchan, pnts * n);   % the same values, not a copy
  ep.data = [];
  data = reshape(converted(@(a, b) flat(:, a:b), info, pnts * n, cls), nchan, pnts, n);
  xmin = ep.tmin;
  types = cell(1, n);
  for i = 1:n
    hit = find(ep.event_codes == ep.events(i, 3), 1);
    if isempty(hit)
      types{i} = sprintf('%d', ep.events(i, 3));
    else
      types{i} = ep.event_names{hit};
    end
  end
  event = epoch_events(types, pnts, xmin, info.sfreq);
  return;
end
ev = zor_read_evoked(filename);
info = ev(1).info;
lens = arrayfun(@(e) numel(e.times), ev);
starts = arrayfun(@(e) e.times(1), ev);
offset = [0 cumsum(lens)];
% The sets one after another, each in its columns of the result.
data = zeros(numel(info.ch_names), offset(end), cls);
for i = 1:numel(ev)
  values = ev(i).data;
  data(:, offset(i) + 1:offset(i + 1)) = converted(@(a, b) values(:, a:b), info, lens(i), cls);
end
if all(lens == lens(1)) && all(abs(starts - starts(1)) * info.sfreq < 1e-3)
  % Sets of one length: one epoch a set.
  data = reshape(data, size(data, 1), lens(1), numel(ev));
  xmin = ev(1).times(1);
  event = epoch_events({ev.comment}, lens(1), xmin, info.sfreq);
  return;
end
% Sets of different lengths: one recording.
xmin = 0;
event = struct('type', {}, 'latency', {}, 'duration', {});
for i = 1:numel(ev)
  if i > 1
    event(end + 1) = struct('type', 'boundary', 'latency', offset(i) + 0.5, 'duration', 0); %#ok<AGROW>
  end
  zero = min(max(1 - round(ev(i).times(1) * info.sfreq), 1), lens(i));
  event(end + 1) = struct('type', ev(i).comment, 'latency', offset(i) + zero, 'duration', 0); %#ok<AGROW>
end
end

function data = converted(take, info, ncol, cls)
% The data of INFO's channels, columns 1 to NCOL, as class CLS, their EEG
% channels stored in volts given in microvolts as EEGLAB shows them (each
% value times 1e6 in double, then made CLS; every other value as it is).
% take(a, b) gives columns a to b in double; they are taken a block of
% about 2 MB at a time and put into the result made beforehand, so that
% the whole data are never held in double beside it (EEGLAB keeps them in
% single).
K = fiff_names();
nchan = numel(info.ch_names);
scale = ones(nchan, 1);
scale([info.chs.kind] == K.ch.eeg & [info.chs.unit] == K.unit.volt) = 1e6;
data = zeros(nchan, ncol, cls);
step = max(1, floor(2 ^ 18 / max(nchan, 1)));
for a = 1:step:ncol
  b = min(ncol, a + step - 1);
  data(:, a:b) = cast(bsxfun(@times, take(a, b), scale), cls);
end
end

function cls = data_class()
% The class EEGLAB keeps data in: single unless its option_single is off
% (eeg_checkset turns double data into single when it is on).
cls = 'single';
try
  eeglab_options;   % EEGLAB's options script: sets option_single among others
  if ~option_single
    cls = 'double';
  end
catch %#ok<CTCH>
end
end

function v = read_if_kind(reader, filename)
% What READER reads of the file, or [] when the file is of another kind.
try
  v = reader(filename);
catch err
  if ~strcmp(err.identifier, 'zor:wrongKind')
    rethrow(err);
  end
  v = [];
end
end

function [event, short] = raw_events(raw)
% The stimulus events (MNE's find_events) and the annotations, in the order
% of their latencies.
short = false;
try
  ev = zor_find_events(raw);
catch err
  switch err.identifier
    case 'zor:noStimChannel'
      ev = zeros(0, 3);
    case 'zor:shortEvents'
      ev = zeros(0, 3);
      short = true;
    otherwise
      rethrow(err);
  end
end
a = raw.annotations;
na = numel(a.onset);
types = [num2cell(ev(:, 3)'), reshape(a.description, 1, na)];
% An annotation's sample as mne.events_from_annotations finds it: its
% onset from the first sample, rounded.
lat = [ev(:, 1)' - raw.first_samp + 1, ...
       round(reshape(a.onset, 1, na) * raw.sfreq - raw.first_samp) + 1];
dur = [zeros(1, size(ev, 1)), reshape(a.duration, 1, na) * raw.sfreq];
[lat, order] = sort(lat);
event = struct('type', types(order), 'latency', num2cell(lat), 'duration', num2cell(dur(order)));
end

function event = epoch_events(types, pnts, tmin, sfreq)
% One event an epoch at its time zero (kept inside the epoch).
zero = min(max(1 - round(tmin * sfreq), 1), pnts);
n = numel(types);
event = struct('type', types, 'latency', num2cell((0:n - 1) * pnts + zero), ...
               'duration', num2cell(zeros(1, n)), 'epoch', num2cell(1:n));
end

function locs = channel_locations(info)
% Labels and types of every channel; positions (head frame, cm) of the MEG
% and EEG channels whose position is known (finite and not all zeros, as
% MNE takes a zero position as none).
K = fiff_names();
k = K.ch;
n = numel(info.chs);
locs = struct('labels', info.ch_names(:)', 'type', channel_types(info), ...
              'X', cell(1, n), 'Y', cell(1, n), 'Z', cell(1, n));
T = eye(4);
if isstruct(info.dev_head_t) && isfield(info.dev_head_t, 'trans')
  T = info.dev_head_t.trans;
end
for i = 1:n
  ch = info.chs(i);
  r = ch.loc(1:3);
  r = r(:);
  if ~all(isfinite(r)) || all(r == 0)
    continue;
  end
  if ch.kind == k.meg || ch.kind == k.ref_meg
    r = T(1:3, 1:3) * r + T(1:3, 4);
  elseif ch.kind ~= k.eeg
    continue;
  end
  locs(i).X = 100 * r(1);
  locs(i).Y = 100 * r(2);
  locs(i).Z = 100 * r(3);
end
end

function types = channel_types(info)
% FieldTrip's names of the channel types of a FIFF file (ft_chantype),
% from the channel kind, the MEG coil type and, for stimulus channels, the
% logical number (Neuromag's digital trigger STI101/102 or STI 014-016).
K = fiff_names();
k = K.ch;
kind = [info.chs.kind];
coil = [info.chs.coil_type];
logno = [info.chs.logno];
types = repmat({'unknown'}, 1, numel(kind));
names = {k.eeg, 'eeg'; k.mcg, 'mcg'; k.eog, 'eog'; k.emg, 'emg'; k.ecg, 'ecg'; ...
         k.misc, 'misc'; k.resp, 'respiration'; k.ref_meg, 'ref'; k.meg, 'meg'};
for j = 1:size(names, 1)
  types(kind == names{j, 1}) = names(j, 2);
end
meg = kind == k.meg;
types(meg & ismember(coil, [2 3012 3013 3014 3015])) = {'megplanar'};
types(meg & ismember(coil, [2000 3022 3023 3024 3025 4001 7002 7003 8001 8002 8101 8201])) = {'megmag'};
types(meg & ismember(coil, [4002 5001 6001 7001 7501 9001 9101 9102])) = {'megaxial'};
types(meg & ismember(coil, [4003 5002 6002 7004 7502 4004 4005 5003 5004 7503])) = {'ref'};
stim = kind == k.stim;
types(stim) = {'other trigger'};
if any(ismember(logno(stim), [101 102]))
  types(stim & logno <= 32) = {'analog trigger'};
  types(stim & ismember(logno, [101 102])) = {'digital trigger'};
elseif any(ismember(logno(stim), [14 15 16]))
  types(stim & logno <= 13) = {'analog trigger'};
  types(stim & ismember(logno, [14 15 16])) = {'digital trigger'};
end
end

function K = fiff_names()
% The FIFF channel kinds and the unit this import names (the toolbox's
% table, private/base_kinds.m, is private to the toolbox's own folder).
K.ch = struct('meg', 1, 'eeg', 2, 'stim', 3, 'mcg', 201, 'eog', 202, 'ref_meg', 301, ...
              'emg', 302, 'ecg', 402, 'misc', 502, 'resp', 602);
K.unit.volt = 107;
end
