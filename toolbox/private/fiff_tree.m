function f = fiff_tree(f)
% FIFF_TREE  The block tree of the tags of F.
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
K = fiff_kinds();
isS = f.kind == K.tag.block_start;
isE = f.kind == K.tag.block_end;
depth = cumsum(double(isS) - double(isE));
bad = find(depth < 0, 1);
if ~isempty(bad)
  fiff_fail('badStructure', f.file, 'a block ends at byte %d where none is open', f.fpos(bad));
end
starts = find(isS);
nb = numel(starts);
blk.kind = zeros(1, nb);
if nb > 0
  sz = f.size(starts);
  wrong = find(sz < 4 | f.bpos(starts) < 0, 1);
  if ~isempty(wrong)
    fiff_fail('badStructure', f.file, 'the block start at byte %d has no block kind', f.fpos(starts(wrong)));
  end
  blk.kind = fiff_first_int(f, starts);
end
blk.first = starts;
blk.level = depth(starts);
blk.last = n * ones(1, nb);
blk.open = true(1, nb);
blk.parent = zeros(1, nb);
ends = find(isE);
elevel = depth(ends) + 1;
last_at = zeros(1, n);          % scratch: latest start at one level, per tag
owner_start = zeros(1, n);      % for each tag, the start tag of its block
tagdepth = depth;
tagdepth(isE) = depth(isE) + 1; % an end tag belongs to the block it ends
for L = 1:max([blk.level 0])
  atL = find(blk.level == L);
  e = ends(elevel == L);
  blk.last(atL(1:numel(e))) = e;
  blk.open(atL(1:numel(e))) = false;
  mark = zeros(1, n);
  mark(starts(atL)) = starts(atL);
  last_at = cummax_row(mark);
  here = tagdepth == L;
  owner_start(here) = last_at(here);
  if L > 1
    blk.parent(atL) = last_at_prev(starts(atL));
  end
  last_at_prev = last_at;
end
number = zeros(1, n);
number(starts) = 1:nb;
f.owner = zeros(1, n);
inblock = owner_start > 0;
f.owner(inblock) = number(owner_start(inblock));
blk.parent(blk.parent > 0) = number(blk.parent(blk.parent > 0));
f.blk = blk;
end

function m = cummax_row(x)
% Running maximum along a row (cummax is missing from older hosts).
if exist('cummax', 'builtin') || exist('cummax', 'file')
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
