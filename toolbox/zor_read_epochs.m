function epochs = zor_read_epochs(filename)
% ZOR_READ_EPOCHS  The epochs of a FIFF epochs file, with all its split parts.
%   epochs = zor_read_epochs(filename) reads an epochs file (also gzipped)
%   as mne.read_epochs(filename, proj=False) reads it, data included. A file
%   split into parts names its next part; the parts are followed from the
%   one given, each found next to the one before. Fields (numbers double):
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
%   (a part named by the one before is missing). Negative event samples are
%   renumbered 1..n with a warning zor:badEvents, as MNE does.
%
%   Example:
%     ep = zor_read_epochs('sample-epo.fif');
%     erp = mean(ep.data(:, :, ep.events(:, 3) == 1), 3);
%
%   See also ZOR_READ_EVOKED, ZOR_READ_EVENTS, ZOR_READ_INFO.
try
  % The headers of every part first, so the data land in one array.
  parts = {};
  files = {};
  next = filename;
  while ~isempty(next)
    f = file_open(next, true);      % the data matrix, when large, stays on disk
    if any(strcmp(files, f.file))
      base_fail('badStructure', f.file, 'the chain of split parts comes back to this file');
    end
    check_complete(f);
    files{end + 1} = f.file; %#ok<AGROW>
    parts{end + 1} = fiff_epochs_part(f); %#ok<AGROW>
    next = raw_next_part(f);
  end
  epochs = fiff_join_parts(parts, files);
  nc = numel(epochs.info.ch_names);
  nt = numel(epochs.times);
  n = size(epochs.events, 1);
  % Each part's data through the toolbox's engine, in one call: the stored
  % epochs x channels x samples values (float or double) turned into
  % channels x samples x epochs, each value widened to double and times its
  % channel's cal, as MNE computes them; from the file, the kept bytes or
  % the decompressed file.
  data = cell(1, numel(parts));
  for p = 1:numel(parts)
    q = parts{p};
    try
      if q.f.bpos(q.i) >= 0
        data{p} = fiff_engine('epochs', q.f.file, q.f.bpos(q.i) + 16, nc, nt, q.n, q.elem, q.cal, q.f.B);
      elseif ~isempty(q.f.mem)
        data{p} = fiff_engine('epochs', q.f.file, q.f.fpos(q.i) + 16, nc, nt, q.n, q.elem, q.cal, q.f.mem);
      else
        data{p} = fiff_engine('epochs', q.f.file, q.f.fpos(q.i) + 16, nc, nt, q.n, q.elem, q.cal);
      end
    catch err
      base_engine_error(err, q.f.file);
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
catch err
  base_guard(err, filename);
end
end

function part = fiff_epochs_part(f)
% The headers of one part: info, events and their names, times and where
% the data matrix lies.
K = base_kinds();
meas = tree_blocks(f, K.block.meas);
blk = tree_blocks(f, K.block.mne_epochs);
if isempty(blk)
  blk = tree_blocks(f, K.block.epochs_old);
end
if numel(meas) ~= 1 || isempty(blk) || isempty(tree_blocks(f, K.block.processed_data, meas))
  base_fail('wrongKind', f.file, 'the file holds %s, not epochs', check_holds(f));
end
part.f = f;
part.info = info_meas(f, true);
[part.events, part.names, part.codes] = fiff_events_of(f);
% Of a tag given twice the last one counts; the baseline bounds have an
% older form, and whichever comes last counts.
tags = tree_in(f, blk(1));
last = @(kinds) tree_pick(f, tags, kinds, 'last');
if isempty(last(K.tag.first_sample)) || isempty(last(K.tag.last_sample))
  base_fail('badStructure', f.file, 'the epochs block lacks its first or last sample');
end
part.first = tag_number(f, last(K.tag.first_sample), 'first sample');
part.last = tag_number(f, last(K.tag.last_sample), 'last sample');
bmin = tag_number(f, last([K.tag.mne_baseline_min K.tag.baseline_min_old]), 'baseline start', []);
bmax = tag_number(f, last([K.tag.mne_baseline_max K.tag.baseline_max_old]), 'baseline end', []);
part.baseline = [];
if ~isempty(bmin) || ~isempty(bmax)
  part.baseline = [bmin bmax];
end
i = last(K.tag.epoch);
if isempty(i)
  base_fail('badStructure', f.file, 'the epochs block holds no data');
end
[dims, part.elem] = fiff_epoch_dims(f, i);
nc = part.info.nchan;
ns = part.last - part.first + 1;
n = size(part.events, 1);
if ~isequal(dims, [n nc ns])
  base_fail('badStructure', f.file, 'the epochs data are %s, not %d epochs x %d channels x %d samples', ...
            mat2str(dims), n, nc, ns);
end
part.n = n;
part.i = i;
part.cal = [part.info.chs.cal];
if any(part.events(:, 1) < 0)
  base_warn('badEvents', f.file, 'negative event samples, renumbered 1..%d', n);
  part.events(:, 1) = (1:n)';
end
end

function [dims, et] = fiff_epoch_dims(f, i)
% The stored shape of the epochs matrix, read from its trailer only (the
% elements stay where they are), and its element type (float or double).
K = base_kinds();
t = f.type(i);
[coding, et] = tag_matrix_type(t);
if ~strcmp(coding, 'dense') || ~tree_member(et, [K.type.float K.type.double])
  base_fail('badStructure', f.file, 'the epochs data at byte %d are of type %d, not a float or double matrix', ...
            f.fpos(i), t);
end
[~, width] = tag_elem_type(et);
sz = f.size(i);
if sz < 16
  base_fail('badStructure', f.file, 'the epochs data at byte %d are too short for a matrix', f.fpos(i));
end
tail = file_payload(f, i, sz - 16, 16);
v = double(tag_swap(tail, 'int32'));
if v(4) ~= 3
  base_fail('badStructure', f.file, 'the epochs data at byte %d are a %d-D matrix, not 3-D', f.fpos(i), v(4));
end
dims = fliplr(v(1:3));
if any(dims < 0) || prod(dims) * width + 16 ~= sz
  base_fail('badStructure', f.file, 'the epochs matrix claims %s elements, which is not its payload of %d bytes', ...
            mat2str(dims), sz);
end
end

function [events, names, codes] = fiff_events_of(f)
% The event list of the first event block and MNE's event_id: the stored
% "name:code;..." mapping, or the names of per-event comments, or else the
% codes themselves as names.
K = base_kinds();
blk = tree_blocks(f, K.block.mne_events);
if isempty(blk)
  base_fail('badStructure', f.file, 'no event block');
end
tags = tree_in(f, blk(1));
i = tree_pick(f, tags, K.tag.mne_event_list, 'first');
if isempty(i)
  base_fail('badStructure', f.file, 'the event block holds no event list');
end
events = fiff_event_list(f, i);
names = {};
codes = [];
m = tree_pick(f, tags, [K.tag.comment K.tag.mne_event_comments], 'first');
if isempty(m)
  codes = unique(events(:, 3))';
  names = arrayfun(@(c) sprintf('%d', c), codes, 'UniformOutput', false);
elseif f.kind(m) == K.tag.comment
  text = tag_string(f, m);
  cut = [0 find(text == ';') numel(text) + 1];   % split on bytes: the text is Latin-1
  items = arrayfun(@(a, b) text(a + 1:b - 1), cut(1:end - 1), cut(2:end), 'UniformOutput', false);
  names = cell(1, numel(items));
  codes = zeros(1, numel(items));
  for j = 1:numel(items)
    c = find(items{j} == ':', 1, 'last');
    v = [];
    if ~isempty(c)
      v = str2double(items{j}(c + 1:end));
    end
    if isempty(v) || ~isfinite(v) || v ~= fix(v)
      base_fail('badStructure', f.file, 'the event name "%s" has no code', items{j});
    end
    names{j} = items{j}(1:c - 1);
    codes(j) = v;
  end
  [names, codes] = fiff_unique_names(names, codes);
else
  text = char(file_payload(f, m));
  z = find(text == char(0));
  if numel(z) ~= size(events, 1)
    base_fail('badStructure', f.file, '%d event comments for %d events', numel(z), size(events, 1));
  end
  starts = [1 z(1:end - 1) + 1];
  names = arrayfun(@(a, b) text(a:b - 1), starts, z, 'UniformOutput', false);
  [names, codes] = fiff_unique_names(names, events(:, 3)');
end
end

function [names, codes] = fiff_unique_names(names, codes)
% A name given twice keeps its first place and its last code (a dict).
[u, firstat] = unique(names, 'first');
[~, lastat] = unique(names, 'last');
[~, order] = sort(firstat);
names = u(order);
codes = codes(lastat(order));
names = reshape(names, 1, []);
codes = reshape(codes, 1, []);
end

function ev = fiff_event_list(f, i)
% An event list: int32 values, three a row.
v = tag_value(f, i, []);
if mod(numel(v), 3) ~= 0
  base_fail('badStructure', f.file, 'the event list holds %d values, not rows of 3', numel(v));
end
ev = reshape(v, 3, [])';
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
