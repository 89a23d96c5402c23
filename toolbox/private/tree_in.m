function idx = tree_in(f, b, kind)
% TREE_IN  The tags that block b of F holds itself (not its sub-blocks).
%   idx = tree_in(f, b) gives their indices in file order; tree_in(f, b,
%   kind) only those of the listed kinds. b = 0 stands for the top level.
%   The tags of a block are the stretches between its sub-blocks, so a
%   block that holds a million tags in a sub-block costs no more than one
%   that holds none.
n = numel(f.kind);
if b == 0
  lo = 1;
  hi = n;
  children = find(f.blk.parent == 0);
else
  lo = f.blk.first(b) + 1;
  hi = f.blk.last(b);
  if ~f.blk.open(b)
    hi = hi - 1;                     % its end tag
  end
  children = find(f.blk.parent == b);
end
from = [lo f.blk.last(children) + 1];
to = [f.blk.first(children) - 1 hi];
% The stretches from(k):to(k) joined without a loop: steps of one, with
% the jump to the next stretch at each stretch's head.
lens = to - from + 1;
keep = lens > 0;
from = from(keep);
lens = lens(keep);
if isempty(lens)
  idx = zeros(1, 0);
else
  step = ones(1, sum(lens));
  step(cumsum([1 lens(1:end - 1)])) = [from(1), from(2:end) - (from(1:end - 1) + lens(1:end - 1) - 1)];
  idx = cumsum(step);
end
if nargin > 2
  idx = idx(tree_member(f.kind(idx), kind));
end
end
