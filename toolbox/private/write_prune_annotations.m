function a = write_prune_annotations(a, ch_names)
% WRITE_PRUNE_ANNOTATIONS  Annotations A (as zor_raw_open gives them) for
%   a file of the channels CH_NAMES, as MNE prunes them when it picks
%   channels: a channel-specific annotation keeps the channels the file
%   has, and one left with none is dropped (MNE refuses to read a file
%   whose annotations name a channel it lacks).
if ~isstruct(a) || ~isfield(a, 'ch_names') || isempty(a.ch_names)
  return;
end
keep = true(numel(a.ch_names), 1);
for k = 1:numel(a.ch_names)
  c = a.ch_names{k};
  if ~isempty(c)
    c = c(ismember(c, ch_names));
    a.ch_names{k} = c;
    keep(k) = ~isempty(c);
  end
end
if ~all(keep)
  for f = {'onset', 'duration', 'description', 'ch_names'}
    a.(f{1}) = a.(f{1})(keep);
  end
end
end
