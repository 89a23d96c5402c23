function a = info_annotations(f, info, first_samp)
% INFO_ANNOTATIONS  The stored annotations of F (the first annotation
%   block): onsets, ends and descriptions as stored, and their time origin.
%   Durations are the stored ends less the onsets, computed in the stored
%   precision (single for float tags) as MNE computes them. Colons in
%   descriptions are stored as {COLON}. Without a measurement date the
%   onsets count from the first sample, so first_samp / sfreq comes off.
K = base_kinds();
a = struct('onset', zeros(0, 1), 'duration', zeros(0, 1), 'description', {cell(0, 1)}, ...
           'orig_time', []);
b = tree_blocks(f, K.block.mne_annotations);
if isempty(b)
  return;
end
% Of a tag given twice the last one counts.
tags = tree_in(f, b(1));
last = @(kind) tree_pick(f, tags, kind, 'last');
on = last(K.tag.annotation_onset);
off = last(K.tag.annotation_end);
desc = last(K.tag.comment);
orig = last(K.tag.meas_date);
onset = fiff_stored(f, on);
ends = fiff_stored(f, off);
names = tag_split(tag_string(f, desc));
if numel(onset) ~= numel(ends) || numel(onset) ~= numel(names)
  base_fail('badStructure', f.file, 'the annotations hold %d onsets, %d ends and %d descriptions', ...
            numel(onset), numel(ends), numel(names));
end
a.onset = double(onset(:));
a.duration = double(ends(:) - onset(:));
a.description = strrep(names(:), '{COLON}', ':');
if ~isempty(orig)
  % (seconds, microseconds); older files store one value of seconds.
  t = tag_value(f, orig, []);
  if numel(t) >= 2
    a.orig_time = t(1:2);
  elseif numel(t) == 1
    a.orig_time = [floor(t) round((t - floor(t)) * 1e6)];
  end
end
if isempty(info.meas_date)
  a.onset = a.onset - first_samp / info.sfreq;
end
end

function v = fiff_stored(f, i)
% The values of tag i in their stored class (single for floats).
if isempty(i)
  v = zeros(1, 0);
  return;
end
K = base_kinds();
if f.type(i) == K.type.float
  v = tag_swap(file_payload(f, i), 'single');
else
  v = tag_value(f, i, []);
end
end
