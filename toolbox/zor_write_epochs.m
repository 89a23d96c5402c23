function zor_write_epochs(filename, epochs, varargin)
% ZOR_WRITE_EPOCHS  Write epochs as a FIFF epochs file.
%   zor_write_epochs(filename, epochs, ...) writes EPOCHS as
%   zor_read_epochs returns it (data nchan x ntimes x n_epochs in SI units,
%   events, event_names, event_codes, tmin, times, baseline, info) as
%   mne.Epochs.save writes an -epo.fif file: the data stored as the values
%   times 1 / cal of each channel, the events with their names, the first
%   and last sample (the first tmin * sfreq rounded as MNE rounds it,
%   halves to the even number), the baseline, a selection 0..n-1 and an
%   empty drop log (or the fields selection, drop_log (cell of cells of
%   text) and raw_sfreq when the struct has them).
%   Options (name-value pairs):
%     'format'      'single' (default, as MNE) or 'double'
%     'split_size'  the largest part in bytes (2^31); the epochs are shared
%                   out over the fewest parts that fit, as MNE shares them,
%                   and later parts are named name-1.fif, name-2.fif, ...
%     'overwrite'   replace an existing file (false)
%     'sync'        sync every part to the disk before it takes its name,
%                   and the folder after (true), so that a power loss
%                   leaves each name whole, old or new; false skips the
%                   syncs (for scratch files)
%   A .gz name is written gzipped. Every part is written under a temporary
%   name and renamed into place when all are complete, the first last.
%   A crash (a power loss) in the middle of the renames of a split file
%   can leave it part old, part new, each part whole (see ZOR_WRITE_RAW).
%   Errors: zor:badArgument (naming the field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     ep = zor_read_epochs('sample-epo.fif');
%     keep = ep.events(:, 3) == 1;
%     ep.data = ep.data(:, :, keep); ep.events = ep.events(keep, :);
%     zor_write_epochs('cond1-epo.fif', ep);
%
%   See also ZOR_READ_EPOCHS, ZOR_WRITE_EVOKED.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_epochs(filename, epochs, ...)');
end
write_open(filename, true, true);
o = write_opts(filename, struct('format', 'single', 'split_size', 2^31, 'overwrite', false), varargin);
need = {'data', 'events', 'tmin', 'times', 'info'};
if ~isstruct(epochs) || numel(epochs) ~= 1 || ~all(isfield(epochs, need))
  base_fail('badArgument', filename, 'epochs must be a struct as zor_read_epochs returns it (%s)', strjoin(need, ', '));
end
K = base_kinds();
switch o.format
  case 'single'
    type = K.type.float;
  case 'double'
    type = K.type.double;
  otherwise
    base_fail('badArgument', filename, 'format must be ''single'' or ''double''');
end
[~, width] = tag_elem_type(type);
z = o.split_size;
if ~isnumeric(z) || ~isscalar(z) || z ~= round(z) || z <= 0 || z > 2^31
  base_fail('badArgument', filename, 'split_size must be a whole number of bytes up to 2^31');
end
info = write_check_info(epochs.info, filename);
D = epochs.data;
nt = numel(epochs.times);
if ~isnumeric(D) || ~isreal(D) || size(D, 1) ~= info.nchan || size(D, 2) ~= nt || ndims(D) > 3
  base_fail('badArgument', filename, 'epochs.data must be a real nchan (%d) x ntimes (%d) x n_epochs array', ...
            info.nchan, nt);
end
ne = size(D, 3);
ev = epochs.events;
if ~isnumeric(ev) || ~isequal(size(ev), [ne 3]) || any(ev(:) ~= round(ev(:)))
  base_fail('badArgument', filename, 'epochs.events must be an n_epochs (%d) x 3 matrix of whole numbers', ne);
end
names = write_field(epochs, 'event_names', {});
codes = write_field(epochs, 'event_codes', []);
if ~iscellstr(names) || numel(names) ~= numel(codes)
  base_fail('badArgument', filename, 'epochs.event_names and epochs.event_codes must be of one length');
end
if ~isnumeric(epochs.tmin) || ~isscalar(epochs.tmin) || ~isfinite(epochs.tmin)
  base_fail('badArgument', filename, 'epochs.tmin must be a finite number');
end
sel = write_field(epochs, 'selection', 0:ne - 1);
if ~isnumeric(sel) || numel(sel) ~= ne
  base_fail('badArgument', filename, 'epochs.selection must hold one number an epoch');
end
drop = write_field(epochs, 'drop_log', repmat({{}}, 1, ne));
raw_sfreq = write_field(epochs, 'raw_sfreq', info.sfreq);
baseline = write_field(epochs, 'baseline', []);
idstr = '';
for k = 1:numel(names)
  idstr = [idstr sprintf('%s:%d', names{k}, codes(k))]; %#ok<AGROW>
  if k < numel(names)
    idstr = [idstr ';']; %#ok<AGROW>
  end
end
minfo = write_meas_info(info, [], true, filename);
% The number of parts as MNE counts it: the data, events and selection
% shared out, and a fixed overhead in each part (here with the info's own
% size in bytes, where MNE estimates the size of its info object).
total = numel(D) * width + numel(ev) * 4 + ne * 4;
over = 32 + 132 + numel(minfo) + numel(idstr) + 72 + 56 + 40 * ~isempty(baseline) + 40 ...
       + numel(fiff_drop_json(drop)) + 16 + 8 * (ne - 1) + 16 + 2^20;
if ne > 0 && z < floor(total / ne) + over
  base_fail('badArgument', filename, 'split_size %d is too small: at least %d bytes are needed', z, floor(total / ne) + over);
end
nparts = max(floor((total - 1) / (z - over)) + 1, 1);
if nparts > 100
  base_fail('badArgument', filename, 'split_size %d would make %d parts', z, nparts);
end
% Epochs shared as numpy's array_split shares them: the first
% mod(ne, nparts) parts get one more.
counts = floor(ne / nparts) * ones(1, nparts);
counts(1:mod(ne, nparts)) = counts(1:mod(ne, nparts)) + 1;
edges = [0 cumsum(counts)];
[folder, base, ext] = fileparts(filename);
pnames = cell(1, nparts);
pnames{1} = filename;
for p = 2:nparts
  pnames{p} = fullfile(folder, sprintf('%s-%d%s', base, p - 1, ext));
end
for p = 1:nparts
  write_open(pnames{p}, o.overwrite, true);
end
meas_id = [];
if isfield(info, 'meas_id') && ~isempty(info.meas_id)
  meas_id = info.meas_id;
end
decal = 1 ./ reshape([info.chs.cal], [], 1);
% The first sample as MNE stores it: tmin * sfreq rounded, halves to the
% even number (Python's round), so tmin -0.005 s at 500 Hz stores -2.
first = raw_round_even(epochs.tmin * info.sfreq);
c = struct('edges', edges, 'meas_id', meas_id, 'ev', ev, 'minfo', minfo, 'idstr', idstr, 'first', first, ...
           'nt', nt, 'raw_sfreq', raw_sfreq, 'baseline', baseline, 'info', info, 'width', width, ...
           'type', type, 'D', D, 'decal', decal, 'drop', {drop}, 'ne', ne, 'sel', sel, 'K', K);
c.pnames = pnames;
write_parts(pnames, o, meas_id, [K.block.mne_epochs, K.block.processed_data, K.block.meas], ...
            @(w, p) fiff_epochs_part(w, p, c));
end

function w = fiff_epochs_part(w, p, c)
% Part p: the file head, the info, the epochs block's tags and its data
% matrix, the drop log and the selection of its epochs.
K = c.K;
info = c.info;
nt = c.nt;
idx = c.edges(p) + 1:c.edges(p + 1);
head = [write_tag(K.tag.file_id, K.type.id_struct, write_new_id()), ...
        write_tag(K.tag.dir_pointer, K.type.int, -1), ...
        write_tag(K.tag.free_list, K.type.int, -1), ...
        write_tag(K.tag.block_start, K.type.int, K.block.meas), ...
        write_tag(K.tag.block_id, K.type.id_struct, write_new_id())];
if ~isempty(c.meas_id)
  head = [head, write_tag(K.tag.parent_block_id, K.type.id_struct, c.meas_id)];
end
e = c.ev(idx, :)';
head = [head, c.minfo, ...
        write_tag(K.tag.block_start, K.type.int, K.block.processed_data), ...
        write_tag(K.tag.block_start, K.type.int, K.block.mne_epochs), ...
        write_block(K.block.mne_events, [write_tag(K.tag.mne_event_list, K.type.int, e(:)'), ...
                                            write_tag(K.tag.comment, K.type.string, c.idstr)]), ...
        write_tag(K.tag.first_sample, K.type.int, c.first), ...
        write_tag(K.tag.last_sample, K.type.int, c.first + nt - 1), ...
        write_tag(K.tag.mne_epochs_raw_sfreq, K.type.float, c.raw_sfreq)];
if ~isempty(c.baseline)
  head = [head, write_tag(K.tag.mne_baseline_min, K.type.float, c.baseline(1)), ...
          write_tag(K.tag.mne_baseline_max, K.type.float, c.baseline(2))];
end
m = numel(idx);
nbytes = nt * info.nchan * m * c.width + 16;
mtype = bitor(K.type.matrix, c.type);
w = write_bytes(w, [head, write_be_bytes([K.tag.epoch; mtype; nbytes; 0], 'int32')']);
% The matrix (epochs x channels x times, row-major), each value times
% 1 / cal, encoded by the engine a few epochs at a time (about 16 MB of
% bytes a call) and written with one fwrite a call.
per = max(1, floor(2^24 / (nt * info.nchan * c.width)));
for a = 1:per:m
  b = min(m, a + per - 1);
  try
    if isfloat(c.D)
      bytes = fiff_engine('encode_epochs', c.D, idx(a), b - a + 1, c.decal, c.type);
    else
      bytes = fiff_engine('encode_epochs', double(c.D(:, :, idx(a:b))), 1, b - a + 1, c.decal, c.type);
    end
  catch err
    base_engine_error(err, c.pnames{p});
  end
  w = write_bytes(w, bytes);
end
pdrop = c.drop;
pdrop(setdiff(1:c.ne, idx)) = {{'IGNORED'}};
w = write_bytes(w, [write_be_bytes([nt; info.nchan; m; 3], 'int32')', ...
                    write_tag(K.tag.mne_epochs_drop_log, K.type.string, fiff_drop_json(pdrop)), ...
                    write_tag(K.tag.mne_epochs_selection, K.type.int, c.sel(idx))]);
end

function s = fiff_drop_json(drop)
% The drop log as Python's json.dumps writes it: [[], ["IGNORED"], ...].
items = cell(1, numel(drop));
for k = 1:numel(drop)
  d = drop{k};
  if isempty(d)
    items{k} = '[]';
  else
    q = cellfun(@(t) ['"' strrep(strrep(t, '\', '\\'), '"', '\"') '"'], d, 'UniformOutput', false);
    items{k} = ['[' strjoin(q, ', ') ']'];
  end
end
s = ['[' strjoin(items, ', ') ']'];
end
