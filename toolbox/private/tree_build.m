function f = tree_build(f)
% TREE_BUILD  The block tree of the tags of F.
%   A block opens with a block-start tag (kind 104, an int32 block kind) and
%   closes with the next block-end tag (kind 105) at the same depth; blocks
%   nest. Computed for all tags at once: the depth after each tag is a
%   running sum, and at each depth starts and ends alternate, so the k-th
%   start at a depth pairs with the k-th end there. Blocks still open at the
%   end of the file end with its last tag (f.blk.open marks them).
%
%   f.blk.kind, .first, .last, .parent, .level, .open: one column per block,
%   in file order of their starts; f.owner(i) is the innermost block holding
%   tag i (a start or end tag belongs to its own block), 0 for none.
n = numel(f.kind);
K = base_kinds();
starts = find(f.kind == K.tag.block_start);
ends = find(f.kind == K.tag.block_end);
nb = numel(starts);
% The depth after each start and end tag: a running sum over those tags
% alone (the depth changes nowhere else).
[at, o] = sort([starts ends]);
step = [ones(1, nb), -ones(1, numel(ends))];
depth = cumsum(step(o));
bad = find(depth < 0, 1);
if ~isempty(bad)
  base_fail('badStructure', f.file, 'a block ends at byte %d where none is open', f.fpos(at(bad)));
end
is_start = step(o) > 0;
blk.kind = zeros(1, nb);
if nb > 0
  sz = f.size(starts);
  wrong = find(sz < 4 | f.bpos(starts) < 0, 1);
  if ~isempty(wrong)
    base_fail('badStructure', f.file, 'the block start at byte %d has no block kind', f.fpos(starts(wrong)));
  end
  blk.kind = tag_first_int(f, starts);
end
blk.first = starts;
blk.level = reshape(depth(is_start), size(starts));
blk.last = n * ones(1, nb);
blk.open = true(1, nb);
blk.parent = zeros(1, nb);
elevel = reshape(depth(~is_start), size(ends)) + 1;
for L = 1:max([blk.level 0])
  atL = find(blk.level == L);
  e = ends(elevel == L);
  blk.last(atL(1:numel(e))) = e;
  blk.open(atL(1:numel(e))) = false;
  if L > 1
    % The parent is the last block one level up started before it.
    mark = zeros(1, nb);
    up = find(blk.level == L - 1);
    mark(up) = up;
    last_up = cummax_row(mark);
    blk.parent(atL) = last_up(atL);
  end
end
% The owner of each tag, as runs: from a block's start tag on its tags are
% its own, and after its end tag they are its parent's again (a start on
% the tag after an end wins); one running sum of the changes fills them.
closed = find(~blk.open);
pos = [blk.last(closed) + 1, starts];
val = [blk.parent(closed), 1:nb];
[~, o] = sort(2 * pos + [zeros(1, numel(closed)), ones(1, nb)]);
pos = pos(o);
val = val(o);
keep = [pos(1:end - 1) ~= pos(2:end), true(1, ~isempty(pos))] & pos <= n;
pos = pos(keep);
val = val(keep);
change = zeros(1, n);
change(pos) = diff([0 val]);
f.owner = cumsum(change);
f.blk = blk;
end

function m = cummax_row(x)
% Running maximum along a row (cummax is missing from older hosts).
persistent have               % looked up once: exist costs a path search
if isempty(have)
  have = exist('cummax', 'builtin') || exist('cummax', 'file');
end
if have
  m = cummax(x);
  return;
end
m = x;
for i = 2:numel(m)
  if m(i) < m(i - 1)
    m(i) = m(i - 1);
  end
end
end
