function projs = fiff_projs(f, parent, mapping)
% FIFF_PROJS  The projectors of the first projector block inside PARENT.
%   Each item gives desc (its description, else its name), kind, active,
%   col_names and data (nvec x ncol). A vector matrix stored as ncol x nvec
%   is turned round, as MNE does. Column names stored cut are mapped back
%   through mapping (see fiff_chs).
if nargin < 3
  mapping = cell(2, 0);
end
projs = struct('desc', {}, 'kind', {}, 'active', {}, 'col_names', {}, 'data', {}, ...
               'explained_var', {});
blocks = fiff_blocks(f, 313, parent);
if isempty(blocks)
  return;
end
items = fiff_blocks(f, 314, blocks(1));
for b = items
  tags = fiff_in(f, b);
  k = f.kind(tags);
  one = @(kind) tags(find(k == kind, 1));
  desc = one(206);
  if isempty(desc)
    desc = one(233);
  end
  need = {desc, 'description'; one(3411), 'kind'; one(3414), 'number of vectors'; ...
          one(3417), 'channel list'; one(3415), 'vectors'};
  for r = 1:size(need, 1)
    if isempty(need{r, 1})
      fiff_fail('badStructure', f.file, 'a projector item lacks its %s', need{r, 2});
    end
  end
  kind = fiff_value(f, one(3411), []);
  nvec = fiff_value(f, one(3414), []);
  names = fiff_split(fiff_string(f, one(3417)));
  [M, dims] = fiff_matrix(f, one(3415));
  data = M';                            % nvec x ncol as stored
  if numel(dims) ~= 2
    fiff_fail('badStructure', f.file, 'projector vectors are not a 2-D matrix');
  end
  if dims(1) == numel(names) && dims(2) == nvec(1)
    data = M;
  end
  if size(data, 2) ~= numel(names)
    fiff_fail('badStructure', f.file, 'a projector has %d channel names for %d columns', ...
              numel(names), size(data, 2));
  end
  active = fiff_value(f, one(3560), 0);
  ev = fiff_value(f, one(3605), []);
  names = fiff_rename(names, mapping);
  projs(end + 1) = struct('desc', fiff_string(f, desc), 'kind', kind(1), 'active', active(1) ~= 0, ...
                          'col_names', {names}, 'data', data, 'explained_var', ev);
end
end
