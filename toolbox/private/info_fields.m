function [s, found, pick, count] = info_fields(f, blocks, table, rule)
% INFO_FIELDS  The tags that each block of BLOCKS of F holds itself,
%   read into a struct by a table of {tag kind, field name, 'scalar',
%   'value' or 'tag'} rows: s is 1 x numel(blocks) (a 0 x 0 struct array
%   with the table's fields for no blocks). Every field of the table is
%   present: the value of the last tag of its kind in the block (as
%   TAG_BY_TYPE decodes it; 'scalar' keeps the first number; 'tag'
%   gives the tag's index, left for the caller to decode), or [] when the
%   block holds none. With RULE 'first' (tree_pick's rule; 'last' by
%   default) the first tag of each kind counts. found(j) is the number of
%   fields read from block j;
%   pick(r, j) is the tag that gave field r of block j (0 for none) and
%   count(r, j) the number of tags of its kind the block holds.
%   With BLOCKS and TABLE cells of as many block lists and tables, s and
%   found are cells of the answers for each pair, all read in one pass.
%   Plain int, float and double tags and strings kept in memory (nearly
%   every tag of an info record) are decoded together, one byte swap per
%   element type for all the blocks; other tags one by one.
if nargin < 4
  rule = 'last';
end
if iscell(blocks)
  [s, found] = fiff_info_groups(f, blocks, table, rule);
  return;
end
names = table(:, 2)';
if isempty(blocks)
  n = size(table, 1);
  s = info_empty(names);
  found = zeros(1, 0);
  pick = zeros(n, 0);
  count = zeros(n, 0);
  return;
end
[vals, has, pick, count] = fiff_cells(f, reshape(blocks, 1, []), table, rule, [], []);
s = reshape(cell2struct(vals, names, 1), 1, []);
found = sum(has, 1);
end

function [s, found] = fiff_info_groups(f, blocks, tables, rule)
% Several block lists, each with its table, read in one pass: the tables
% stacked, a row applying only to the blocks of its own list.
ng = numel(blocks);
s = cell(1, ng);
found = cell(1, ng);
lists = cellfun(@(b) reshape(b, 1, []), blocks, 'UniformOutput', false);
nbs = cellfun('prodofsize', lists);
rows = cellfun('size', tables, 1);
rg = repelem(1:ng, rows);
bg = repelem(1:ng, nbs);
all_blocks = [lists{:}];
if ~isempty(all_blocks)
  [vals, has] = fiff_cells(f, all_blocks, vertcat(tables{:}), rule, rg, bg);
end
r0 = cumsum([0 rows]);
b0 = cumsum([0 nbs]);
for g = 1:ng
  names = tables{g}(:, 2)';
  if nbs(g) == 0
    s{g} = info_empty(names);
    found{g} = zeros(1, 0);
  else
    s{g} = reshape(cell2struct(vals(r0(g) + 1:r0(g + 1), b0(g) + 1:b0(g + 1)), names, 1), 1, []);
    found{g} = sum(has(r0(g) + 1:r0(g + 1), b0(g) + 1:b0(g + 1)), 1);
  end
end
end

function [vals, has, pick, count] = fiff_cells(f, blocks, table, rule, rg, bg)
% The values of the table's rows (a cell, rows x blocks) for BLOCKS, with
% the tags that gave them; with groups rg (of the rows) and bg (of the
% blocks), a row reads only blocks of its group.
K = base_kinds();
n = size(table, 1);
nb = numel(blocks);
% The tags each block holds itself (those it owns between its start and
% its end), all blocks at once, and the last of each kind in each block
% (tree_pick's rule 'last', for many blocks in one pass).
lens = f.blk.last(blocks) - f.blk.first(blocks) + 1;
[idx, heads] = fiff_ranges(f.blk.first(blocks), lens);
bid = zeros(1, numel(idx));
bid(heads) = diff([0 find(lens > 0)]);
bid = cumsum(bid);
own = f.owner(idx) == blocks(bid);
idx = idx(own);
bid = bid(own);
row = zeros(size(idx));
k = f.kind(idx);
if isempty(rg)
  for r = 1:n
    row(k == table{r, 1}) = r;
  end
else
  tag_group = bg(bid);
  for r = 1:n
    row(k == table{r, 1} & tag_group == rg(r)) = r;
  end
end
sel = row > 0;
% The cell (row, block) of each tag of the table: sorted by cell (a stable
% sort), the last of each run is the last tag of its kind in its block.
[at, o] = sort(row(sel) + n * (bid(sel) - 1));
tag = idx(sel);
ends = [at(1:end - 1) ~= at(2:end), true(1, ~isempty(at))];
pick = zeros(n, nb);
if strcmp(rule, 'first')
  heads = [true(1, ~isempty(at)), at(2:end) ~= at(1:end - 1)];
  pick(at(heads)) = tag(o(heads));
else
  pick(at(ends)) = tag(o(ends));
end
if nargout > 3
  count = zeros(n, nb);
  count(at(ends)) = diff([0 find(ends)]);
end
has = pick > 0;
vals = cell(n, nb);
at = pick(has);
types = zeros(n, nb);
fast = f.bpos(at) >= 0 & f.fpos(at) + 16 + f.size(at) <= f.len;
types(has) = f.type(at) .* fast;
tags = strcmp(table(:, 3), 'tag');
tags = has & tags(:, ones(1, nb));
types(tags) = 0;
vals(tags) = num2cell(pick(tags));
groups = {K.type.int, 'int32', 4; K.type.float, 'single', 4; K.type.double, 'double', 8; ...
          K.type.string, 'uint8', 1};
% A 'scalar' field keeps the first number of its tag.
scalar = strcmp(table(:, 3), 'scalar');
scalar = scalar(:, ones(1, nb));
for g = 1:size(groups, 1)
  cells = find(types == groups{g, 1});
  if isempty(cells)
    continue;
  end
  i = reshape(pick(cells), 1, []);
  counts = floor(f.size(i) / groups{g, 3});
  bytes = f.B(fiff_ranges(f.bpos(i) + 17, counts * groups{g, 3}));
  if groups{g, 1} == K.type.string
    vals(cells) = mat2cell(char(reshape(bytes, 1, [])), 1, counts);
    continue;
  end
  v = reshape(double(tag_swap(bytes, groups{g, 2})), 1, []);
  one = reshape(scalar(cells), 1, []) & counts > 0;
  if all(one)
    vals(cells) = num2cell(v(cumsum([1 counts(1:end - 1)])));
  elseif any(one)
    heads = cumsum([1 counts(1:end - 1)]);
    vals(cells(one)) = num2cell(v(heads(one)));
    vals(cells(~one)) = mat2cell(v(fiff_ranges(heads(~one), counts(~one))), 1, counts(~one));
  else
    vals(cells) = mat2cell(v, 1, counts);
  end
end
done = tree_member(types, [groups{:, 1}]);
[vals, dense] = fiff_dense(f, pick, types, scalar, vals);
% Ids of 20 bytes or more (five int32: version, machine id, seconds,
% microseconds), all at once, as tag_id reads them.
ids = find(types == K.type.id_struct);
ids = ids(f.size(pick(ids)) >= 20);
if ~isempty(ids)
  w = reshape(double(tag_swap(f.B(bsxfun(@plus, reshape(f.bpos(pick(ids)), 1, []) + 17, (0:19)')), ...
                               'int32')), 5, []);
  vals(ids) = num2cell(cell2struct([num2cell(w(1, :)); num2cell(w(2:3, :)', 2)'; num2cell(w(4, :)); ...
                                    num2cell(w(5, :))], {'version', 'machid', 'secs', 'usecs'}, 1));
  done(ids) = true;
end
slow = find(has & ~done & ~dense & ~tags);
for c = reshape(slow, 1, [])
  v = tag_by_type(f, pick(c));
  if scalar(c) && isnumeric(v) && numel(v) > 1
    v = v(1);
  end
  vals{c} = v;
end
end

function [vals, done] = fiff_dense(f, pick, types, scalar, vals)
% Dense int, float and double matrices of one or two dimensions kept in
% memory, all decoded together as tag_by_type decodes them one by one
% (a row for one dimension, the stored rows x columns for two). A matrix
% whose trailer does not fit its payload is left (done false) to the
% one-by-one reading, which reports it.
K = base_kinds();
groups = {K.type.matrix + K.type.int, 'int32', 4; K.type.matrix + K.type.float, 'single', 4; ...
          K.type.matrix + K.type.double, 'double', 8};
done = false(size(pick));
cells = find(tree_member(types, [groups{:, 1}]));
if isempty(cells)
  return;
end
i = reshape(pick(cells), 1, []);
sz = f.size(i);
cells = cells(sz >= 12);
i = i(sz >= 12);
sz = sz(sz >= 12);
% The last three int32 of each payload: d(2) d(1) 2 for two dimensions,
% d(1) 1 for one.
tail = reshape(double(tag_swap(f.B(fiff_ranges(f.bpos(i) + 5 + sz, 12 * ones(size(i)))), 'int32')), 3, []);
nd = tail(3, :);
w = zeros(size(i));
for g = 1:size(groups, 1)
  w(f.type(i) == groups{g, 1}) = groups{g, 3};
end
two = nd == 2 & tail(1, :) >= 0 & tail(2, :) >= 0 & tail(1, :) .* tail(2, :) .* w + 12 == sz;
one = nd == 1 & tail(2, :) >= 0 & tail(2, :) .* w + 8 == sz;
counts = two .* tail(1, :) .* tail(2, :) + one .* tail(2, :);
pos = f.bpos(i);
for j = find(two | one)
  t = f.type(i(j));
  if two(j) && counts(j) > 0 && t ~= groups{3, 1}
    m = zor_core(20, f.B, pos(j)).';      % a kept int or float matrix, decoded by the module
  else
    g = find([groups{:, 1}] == t);
    m = double(tag_swap(f.B(pos(j) + 17:pos(j) + 16 + counts(j) * groups{g, 3}), groups{g, 2}));
    if two(j)
      m = reshape(m, tail(1, j), tail(2, j)).';
    end
  end
  if scalar(cells(j)) && numel(m) > 1
    m = m(1);
  end
  vals{cells(j)} = m;
  done(cells(j)) = true;
end
end

function [idx, heads] = fiff_ranges(starts, lens)
% The indices starts(1) + (0:lens(1) - 1), starts(2) + ..., as one row;
% heads(j) is where the j-th range of nonzero length begins in it.
keep = lens > 0;
starts = starts(keep);
lens = lens(keep);
if isempty(lens)
  idx = zeros(1, 0);
  heads = zeros(1, 0);
  return;
end
step = ones(1, sum(lens));
heads = cumsum([1 lens(1:end - 1)]);
step(heads) = [starts(1), starts(2:end) - (starts(1:end - 1) + lens(1:end - 1) - 1)];
idx = cumsum(step);
end
