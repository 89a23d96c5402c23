function bytes = write_annotations(a, orig_time)
% WRITE_ANNOTATIONS  The annotation block of A (onset, duration,
%   description, as zor_raw_open returns them; onsets as stored) as MNE
%   writes it: onsets and ends as floats, the descriptions as one
%   colon-separated list with their own colons as {COLON}, the time
%   origin ORIG_TIME ([seconds microseconds], [] for none) as doubles, and
%   the channel names a.ch_names (where given and not all empty) as the
%   JSON list of lists MNE stores, under the drop-log kind of epochs.
%   No annotations give no block (empty bytes).
K = base_kinds();
if isempty(a) || isempty(a.onset)
  bytes = zeros(1, 0, 'uint8');
  return;
end
onset = double(a.onset(:))';
ends = double(a.duration(:))' + onset;
desc = strrep(reshape(a.description, 1, []), ':', '{COLON}');
names = write_names(desc);
inner = [write_tag(K.tag.mne_baseline_min, K.type.float, onset), ...
         write_tag(K.tag.mne_baseline_max, K.type.float, ends), ...
         write_tag(K.tag.comment, K.type.string, names)];
if ~isempty(orig_time)
  inner = [inner, write_tag(K.tag.meas_date, K.type.double, orig_time(1:2))];
end
if isfield(a, 'ch_names') && any(~cellfun(@isempty, a.ch_names))
  inner = [inner, write_tag(K.tag.mne_epochs_drop_log, K.type.string, fiff_json_lists(a.ch_names))];
end
bytes = write_block(K.block.mne_annotations, inner);
end

function s = fiff_json_lists(lists)
% The JSON text of a list of lists of names, as Python's json.dumps writes
% it: ", " between items, the characters that need it escaped, and every
% character past ASCII as \u and its code (the text is latin1, one byte a
% character, so the tag stays ASCII as MNE's does).
items = cell(1, numel(lists));
for k = 1:numel(lists)
  names = cellfun(@(t) base_json_text(double(t)), lists{k}, 'UniformOutput', false);
  items{k} = ['[' strjoin(names, ', ') ']'];
end
s = ['[' strjoin(items, ', ') ']'];
end
