function bytes = write_annotations(a, orig_time)
% WRITE_ANNOTATIONS  The annotation block of A (onset, duration,
%   description, as zor_raw_open returns them; onsets as stored) as MNE
%   writes it: onsets and ends as floats, the descriptions as one
%   colon-separated list with their own colons as {COLON}, and the time
%   origin ORIG_TIME ([seconds microseconds], [] for none) as doubles.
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
bytes = write_block(K.block.mne_annotations, inner);
end
