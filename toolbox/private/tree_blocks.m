function b = tree_blocks(f, kind, within)
% TREE_BLOCKS  The blocks of F of a kind, in file order.
%   b = tree_blocks(f, kind) finds them anywhere; tree_blocks(f, kind,
%   within) only inside block `within` (at any depth below it; 0 means the
%   whole file). KIND may list several kinds.
if isscalar(kind)
  b = find(f.blk.kind == kind);
else
  b = find(tree_member(f.blk.kind, kind));
end
if nargin > 2 && ~isempty(within) && within > 0
  b = b(f.blk.first(b) > f.blk.first(within) & f.blk.last(b) <= f.blk.last(within) & ...
        b ~= within);
end
end
