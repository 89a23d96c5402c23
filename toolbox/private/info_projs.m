function projs = info_projs(f, parent, mapping)
% INFO_PROJS  The projectors of the first projector block inside PARENT.
%   Each item gives desc (its description, else its name), kind, active,
%   col_names and data (nvec x ncol). A vector matrix stored as ncol x nvec
%   is turned round, as MNE does. Column names stored cut are mapped back
%   through mapping (see info_chs).
K = base_kinds();
if nargin < 3
  mapping = cell(2, 0);
end
projs = struct('desc', {}, 'kind', {}, 'active', {}, 'col_names', {}, 'data', {}, ...
               'explained_var', {});
blocks = tree_blocks(f, K.block.proj, parent);
if isempty(blocks)
  return;
end
items = tree_blocks(f, K.block.proj_item, blocks(1));
if isempty(items)
  return;
end
projs = fiff_proj_items(f, items, mapping, projs);
end

function projs = fiff_proj_items(f, items, mapping, projs)
% The items' tags all read at once (the first of each kind counts), then
% each item's vectors. When an item lacks a tag, holds a tag of another
% type than writers give it or a number that is not finite, the items are
% read one by one instead, which names the fault.
K = base_kinds();
T = K.tag;
table = {T.comment, 'comment', 'value'; T.name, 'name', 'value'; T.proj_item_kind, 'kind', 'scalar'; ...
         T.proj_item_nvec, 'nvec', 'scalar'; T.proj_item_ch_name_list, 'names', 'value'; ...
         T.proj_item_vectors, 'vectors', 'tag'; T.mne_proj_item_active, 'active', 'scalar'; ...
         T.mne_ica_pca_explained_var, 'ev', 'value'};
[s, ~, pick] = info_fields(f, items, table, 'first');
has = pick > 0;
types = zeros(size(pick));
types(has) = f.type(pick(has));
numbers = tree_member(types([3 4 7 8], :), [K.type.int K.type.float K.type.double]) | ~has([3 4 7 8], :);
text = types([1 2 5], :) == K.type.string | ~has([1 2 5], :);
ok = all(has(1, :) | has(2, :)) && all(all(has([3 4 5 6], :))) && all(numbers(:)) && all(text(:));
if ok
  kind = [s.kind];
  nvec = [s.nvec];
  active = {s.active};
  ok = numel(kind) == numel(s) && numel(nvec) == numel(s) && all(isfinite([kind nvec [active{:}]])) && ...
       all(cellfun('prodofsize', active(has(7, :))) > 0);
end
if ~ok
  projs = fiff_proj_tags(f, items, mapping, projs);
  return;
end
for j = 1:numel(items)
  names = tag_split(s(j).names);
  [M, dims] = tag_matrix(f, s(j).vectors);
  data = M';                            % nvec x ncol as stored
  if numel(dims) ~= 2
    base_fail('badStructure', f.file, 'projector vectors are not a 2-D matrix');
  end
  if dims(1) == numel(names) && dims(2) == nvec(j)
    data = M;
  end
  if size(data, 2) ~= numel(names)
    base_fail('badStructure', f.file, 'a projector has %d channel names for %d columns', ...
              numel(names), size(data, 2));
  end
  desc = s(j).comment;
  if ~has(1, j)
    desc = s(j).name;
  end
  act = 0;
  if has(7, j)
    act = s(j).active;
  end
  projs(end + 1) = struct('desc', desc, 'kind', kind(j), 'active', act ~= 0, ...
                          'col_names', {info_rename(names, mapping)}, 'data', data, 'explained_var', s(j).ev);
end
end

function projs = fiff_proj_tags(f, items, mapping, projs)
% The items read one by one.
K = base_kinds();
for b = items
  tags = tree_in(f, b);
  one = @(kind) tree_pick(f, tags, kind, 'first');
  desc = one(K.tag.comment);
  if isempty(desc)
    desc = one(K.tag.name);
  end
  need = {desc, 'description'; one(K.tag.proj_item_kind), 'kind'; one(K.tag.proj_item_nvec), 'number of vectors'; ...
          one(K.tag.proj_item_ch_name_list), 'channel list'; one(K.tag.proj_item_vectors), 'vectors'};
  for r = 1:size(need, 1)
    if isempty(need{r, 1})
      base_fail('badStructure', f.file, 'a projector item lacks its %s', need{r, 2});
    end
  end
  kind = tag_number(f, one(K.tag.proj_item_kind), 'projector kind');
  nvec = tag_number(f, one(K.tag.proj_item_nvec), 'number of vectors');
  names = tag_split(tag_string(f, one(K.tag.proj_item_ch_name_list)));
  [M, dims] = tag_matrix(f, one(K.tag.proj_item_vectors));
  data = M';                            % nvec x ncol as stored
  if numel(dims) ~= 2
    base_fail('badStructure', f.file, 'projector vectors are not a 2-D matrix');
  end
  if dims(1) == numel(names) && dims(2) == nvec
    data = M;
  end
  if size(data, 2) ~= numel(names)
    base_fail('badStructure', f.file, 'a projector has %d channel names for %d columns', ...
              numel(names), size(data, 2));
  end
  active = tag_number(f, one(K.tag.mne_proj_item_active), 'active flag', 0);
  ev = tag_value(f, one(K.tag.mne_ica_pca_explained_var), []);   % where MNE keeps it
  names = info_rename(names, mapping);
  projs(end + 1) = struct('desc', tag_string(f, desc), 'kind', kind, 'active', active ~= 0, ...
                          'col_names', {names}, 'data', data, 'explained_var', ev);
end
end
