function zor_write_evoked(filename, evoked, varargin)
% ZOR_WRITE_EVOKED  Write evoked data sets (averages) as a FIFF file.
%   zor_write_evoked(filename, evoked, ...) writes the struct array EVOKED
%   as zor_read_evoked returns it (each set: comment, nave, aspect_kind,
%   first, last, times, data (nchan x n, SI units), baseline, maxshield,
%   info) as mne.write_evokeds writes a -ave.fif file: the measurement
%   info of the first set, then each set, its data stored as floats of the
%   values times 1 / cal of each channel. nave is stored as a whole number
%   rounded as MNE rounds it (halves to the even number: 2.5 is stored 2). Every set must have the channels of the first.
%   Options: 'overwrite' (false). A .gz name is written gzipped; the file
%   appears under its name only when complete.
%   Option 'sync' (true): the file is synced to the disk before it takes
%   its name, and the folder after, so that a power loss leaves the old
%   file or the new one, whole; false skips the syncs (for scratch files).
%   Errors: zor:badArgument (naming the set and field), zor:fileExists,
%   zor:writeFailed.
%
%   Example:
%     ev = zor_read_evoked('sample-ave.fif');
%     zor_write_evoked('first-ave.fif', ev(1));
%
%   See also ZOR_READ_EVOKED, ZOR_WRITE_EPOCHS.
if nargin < 2
  base_fail('badArgument', '', 'call as zor_write_evoked(filename, evoked, ...)');
end
write_open(filename, true, true);
o = write_opts(filename, struct('overwrite', false), varargin);
need = {'nave', 'first', 'last', 'times', 'data', 'info'};
if ~isstruct(evoked) || isempty(evoked) || ~all(isfield(evoked, need))
  base_fail('badArgument', filename, 'evoked must be a struct array as zor_read_evoked returns it (%s)', ...
            strjoin(need, ', '));
end
info = write_check_info(evoked(1).info, filename);
K = base_kinds();
AVERAGE = 100;   % the aspect kind of an average
sets = cell(1, numel(evoked));
for k = 1:numel(evoked)
  e = evoked(k);
  if k > 1 && ~(numel(e.info.ch_names) == numel(evoked(1).info.ch_names) && ...
                all(strcmp(reshape(e.info.ch_names, 1, []), reshape(evoked(1).info.ch_names, 1, []))))
    base_fail('badArgument', filename, 'evoked(%d).info has other channels than evoked(1).info', k);
  end
  n = numel(e.times);
  if ~isnumeric(e.data) || ~isreal(e.data) || ~isequal(size(e.data), [info.nchan n])
    base_fail('badArgument', filename, 'evoked(%d).data must be a real %d x %d matrix (channels x times)', ...
              k, info.nchan, n);
  end
  if ~isnumeric(e.first) || ~isnumeric(e.last) || ~isscalar(e.first) || ~isscalar(e.last) || ...
      e.last - e.first + 1 ~= n
    base_fail('badArgument', filename, 'evoked(%d).first and last must span its %d times', k, n);
  end
  if ~isnumeric(e.nave) || ~isscalar(e.nave) || ~isfinite(e.nave)
    base_fail('badArgument', filename, 'evoked(%d).nave must be a number', k);
  end
  % The set's tags up to its samples, made by the engine in one call.
  block = K.block.aspect;
  if isfield(e, 'maxshield') && ~isempty(e.maxshield) && e.maxshield
    block = K.block.ias_aspect;
  end
  T = K.tag;
  int = K.type.int;
  float = K.type.float;
  tag_list = {T.block_start, int, K.block.evoked};
  if isfield(e, 'comment') && ~isempty(e.comment)
    tag_list(end + 1, :) = {T.comment, K.type.string, e.comment};
  end
  tag_list = [tag_list; {T.first_time, float, e.times(1); T.no_samples, int, n; T.first_sample, int, e.first; ...
                 T.last_sample, int, e.last}];
  if isfield(e, 'baseline') && ~isempty(e.baseline)
    tag_list = [tag_list; {T.mne_baseline_min, float, e.baseline(1); T.mne_baseline_max, float, e.baseline(2)}];
  end
  aspect = AVERAGE;
  if isfield(e, 'aspect_kind') && ~isempty(e.aspect_kind)
    aspect = e.aspect_kind;
  end
  tag_list = [tag_list; {T.block_start, int, block; T.aspect_kind, int, aspect; T.nave, int, raw_round_even(e.nave)}];
  % The samples times 1 / cal as floats, channel after channel, encoded
  % by the engine (one rounding of each product, as numpy's) and written as
  % they are: the 16-byte header, the values, the dimension trailer.
  decal = 1 ./ reshape([e.info.chs.cal], [], 1);
  data = e.data;
  if ~isa(data, 'single')
    data = double(data);
  end
  values = fiff_engine('encode_epochs', data, 1, 1, decal, K.type.float);
  mtype = bitor(K.type.matrix, K.type.float);
  sets{k} = {[fiff_tags(tag_list), write_be_bytes([T.epoch; mtype; numel(values) + 12; 0], 'int32')'], ...
             values, ...
             [write_be_bytes([n; info.nchan; 2], 'int32')', ...
              fiff_tags({T.block_end, int, block; T.block_end, int, K.block.evoked})]};
end
head = [write_tag(K.tag.block_id, K.type.id_struct, write_new_id())];
if isfield(info, 'meas_id') && ~isempty(info.meas_id)
  head = [head, write_tag(K.tag.parent_block_id, K.type.id_struct, info.meas_id)];
end
sets = [sets{:}];
pieces = [{[write_tag(K.tag.block_start, K.type.int, K.block.meas), head, write_meas_info(info, [], true, filename), ...
            write_tag(K.tag.block_start, K.type.int, K.block.processed_data)]}, sets, ...
          {[write_tag(K.tag.block_end, K.type.int, K.block.processed_data), ...
            write_tag(K.tag.block_end, K.type.int, K.block.meas)]}];
write_small_file(filename, o, pieces);
end

function b = fiff_tags(tag_list)
% The tags of TAG_LIST ({kind, type, values} a row) as one uint8 row, made by
% the engine in one call (fiff_engine 'tags', as WRITE_TAG makes each).
vals = cell(1, size(tag_list, 1));
for r = 1:numel(vals)
  vals{r} = reshape(double(tag_list{r, 3}), 1, []);
end
b = fiff_engine('tags', [tag_list{:, 1}], [tag_list{:, 2}], cellfun('prodofsize', vals), [vals{:}]).';
end
