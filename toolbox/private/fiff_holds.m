function what = fiff_holds(f)
% FIFF_HOLDS  What the file of F holds, in words, for the messages of
%   readers given a file of another kind: the first match in the order
%   below, which puts containers (a forward solution holds source spaces, an
%   epochs file a measurement info) before what they contain.
kinds = {352, 'a forward solution'; 356, 'an inverse operator'; 351, 'source spaces'; ...
         310, 'BEM surfaces'; 373, 'epochs'; 122, 'epochs'; 104, 'evoked data'; ...
         102, 'a raw recording'; 112, 'a raw recording'; 119, 'a raw recording'; ...
         355, 'a covariance matrix'; 361, 'an event list'; 101, 'a measurement info'; ...
         313, 'projectors'; 374, 'an ICA decomposition'; 362, 'a morph map'};
for r = 1:size(kinds, 1)
  if any(f.blk.kind == kinds{r, 1})
    what = kinds{r, 2};
    return;
  end
end
if any(f.kind == 222)
  what = 'a coordinate transformation';
elseif isempty(f.blk.kind)
  what = 'no blocks';
else
  what = sprintf('blocks of kind %s only', mat2str(unique(f.blk.kind)));
end
end
