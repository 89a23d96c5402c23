function [s, found, pick, count] = fiff_info_fields(f, blocks, table)
% FIFF_INFO_FIELDS  The tags that each block of BLOCKS of F holds itself,
%   read into a struct by a table of {tag kind, field name, 'scalar' or
%   'value'} rows: s is 1 x numel(blocks) (a 0 x 0 struct array with the
%   table's fields for no blocks). Every field of the table is present:
%   the value of the last tag of its kind in the block (as FIFF_INFO_VALUE
%   decodes it; 'scalar' keeps the first number), or [] when the block
%   holds none. found(j) is the number of fields read from block j;
%   pick(r, j) is the tag that gave field r of block j (0 for none) and
%   count(r, j) the number of tags of its kind the block holds.
%   Plain int, float and double tags and strings kept in memory (nearly
%   every tag of an info record) are decoded together, one byte swap per
%   element type for all the blocks; other tags one by one.
K = fiff_kinds();
n = size(table, 1);
nb = numel(blocks);
names = table(:, 2)';
if nb == 0
  s = fiff_info_empty(names);
  found = zeros(1, 0);
  pick = zeros(n, 0);
  count = zeros(n, 0);
  return;
end
% The tags each block holds itself (those it owns between its start and
% its end), all blocks at once, and the last of each kind in each block
% (fiff_pick's rule 'last', for many blocks in one pass).
blocks = reshape(blocks, 1, []);
lens = f.blk.last(blocks) - f.blk.first(blocks) + 1;
idx = fiff_ranges(f.blk.first(blocks), lens);
bid = repelem(1:nb, lens);
own = f.owner(idx) == blocks(bid);
idx = idx(own);
bid = bid(own);
row = zeros(size(idx));
k = f.kind(idx);
for r = 1:n
  row(k == table{r, 1}) = r;
end
sel = row > 0;
pick = accumarray([row(sel)', bid(sel)'], idx(sel)', [n nb], @max);
if nargout > 3
  count = accumarray([row(sel)', bid(sel)'], 1, [n nb]);
end
has = pick > 0;
vals = cell(n, nb);
at = pick(has);
types = zeros(n, nb);
fast = f.bpos(at) >= 0 & f.fpos(at) + 16 + f.size(at) <= f.len;
types(has) = f.type(at) .* fast;
groups = {K.type.int, 'int32', 4; K.type.float, 'single', 4; K.type.double, 'double', 8; ...
          K.type.string, 'uint8', 1};
for g = 1:size(groups, 1)
  cells = find(types == groups{g, 1});
  if isempty(cells)
    continue;
  end
  i = reshape(pick(cells), 1, []);
  counts = floor(f.size(i) / groups{g, 3});
  bytes = f.B(fiff_ranges(f.bpos(i) + 17, counts * groups{g, 3}));
  if groups{g, 1} == K.type.string
    v = char(reshape(bytes, 1, []));
  else
    v = double(fiff_swap(bytes, groups{g, 2}));
  end
  vals(cells) = mat2cell(reshape(v, 1, []), 1, counts);
end
slow = find(has & ~fiff_member(types, [groups{:, 1}]));
for c = reshape(slow, 1, [])
  vals{c} = fiff_info_value(f, pick(c));
end
scalar = strcmp(table(:, 3), 'scalar');
for c = reshape(find(has & scalar(:, ones(1, nb))), 1, [])
  v = vals{c};
  if isnumeric(v) && numel(v) > 1
    vals{c} = v(1);
  end
end
s = reshape(cell2struct(vals, names, 1), 1, []);
found = sum(has, 1);
end

function idx = fiff_ranges(starts, lens)
% The indices starts(1) + (0:lens(1) - 1), starts(2) + ..., as one row.
keep = lens > 0;
starts = starts(keep);
lens = lens(keep);
if isempty(lens)
  idx = zeros(1, 0);
  return;
end
step = ones(1, sum(lens));
heads = cumsum([1 lens(1:end - 1)]);
step(heads) = [starts(1), starts(2:end) - (starts(1:end - 1) + lens(1:end - 1) - 1)];
idx = cumsum(step);
end
