function s = fiff_anat_holds(f)
% FIFF_ANAT_HOLDS  What the file of F holds, in words, for wrongKind errors:
%   the known kinds of its blocks, in order of first appearance.
names = {100, 'a measurement'; 102, 'raw data'; 104, 'evoked data'; 373, 'epochs'; ...
         310, 'BEM surfaces'; 351, 'source spaces'; 352, 'a forward solution'; ...
         355, 'a covariance matrix'; 356, 'an inverse operator'; 361, 'events'; ...
         374, 'an ICA decomposition'; 362, 'a morph map'};
seen = {};
[~, order] = unique(f.blk.kind, 'first');
for k = f.blk.kind(sort(order))
  r = find([names{:, 1}] == k, 1);
  if ~isempty(r)
    seen{end + 1} = names{r, 2};
  end
end
if isempty(seen) && any(f.kind == 222)
  seen = {'a coordinate transformation'};
end
if isempty(seen)
  s = 'no block of a known kind';
else
  s = strjoin(seen, ', ');
end
end
