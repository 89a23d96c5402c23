function comps = info_comps(f, mi, chs, mapping)
% INFO_COMPS  The compensation matrices inside info block mi of F, as
%   MNE reads them: one per compensation-data block (at any depth), each a
%   struct with
%     ctfkind          the stored kind (CTF's code for grade 1, 2 or 3)
%     kind             1, 2 or 3 for CTF's three codes, else ctfkind
%     save_calibrated  whether the stored matrix is calibrated already
%     rowcals, colcals 1 x nrow and 1 x ncol factors applied on reading
%     data             struct nrow, ncol, row_names, col_names (cells of
%                      whole channel names), data (nrow x ncol)
%   A matrix stored uncalibrated is calibrated with the channels CHS: each
%   row multiplied by range * cal of its channel and each column divided by
%   range * cal of its own, so that it applies to data in SI units. Names
%   stored cut are mapped back through MAPPING (see info_chs) first.
K = base_kinds();
comps = struct('ctfkind', {}, 'kind', {}, 'save_calibrated', {}, 'rowcals', {}, 'colcals', {}, ...
               'data', {});
blocks = tree_blocks(f, K.block.mne_ctf_comp_data, mi);
if isempty(blocks)
  return;
end
names = {chs.ch_name};
factor = [chs.range] .* [chs.cal];
% CTF's codes for the first, second and third gradient compensation.
persistent ctf_codes
if isempty(ctf_codes)
  ctf_codes = hex2dec({'47314252', '47324252', '47334252'})';
end
for b = blocks
  tags = tree_in(f, b);
  kt = tree_pick(f, tags, K.tag.mne_ctf_comp_kind, 'first');
  if isempty(kt)
    base_fail('badStructure', f.file, 'a compensation block at byte %d lacks its kind', f.fpos(f.blk.first(b)));
  end
  ctfkind = tag_value(f, kt, []);
  if isempty(ctfkind)
    base_fail('badStructure', f.file, 'the compensation kind at byte %d holds no number', f.fpos(kt));
  end
  ctfkind = ctfkind(1);
  kind = find(ctf_codes == ctfkind, 1);
  if isempty(kind)
    kind = ctfkind;
  end
  calibrated = tag_value(f, tree_pick(f, tags, K.tag.mne_ctf_comp_calibrated, 'first'), 0);
  calibrated = ~isempty(calibrated) && calibrated(1) ~= 0;
  mat = fiff_comp_matrix(f, b, K);
  comps(end + 1) = struct('ctfkind', ctfkind, 'kind', kind, 'save_calibrated', calibrated, ...
                          'rowcals', [], 'colcals', [], 'data', mat);
end
% The names of every matrix mapped back, and the channels of those to
% calibrate looked up, in one pass each over all of them.
lists = [arrayfun(@(c) c.data.row_names, comps, 'UniformOutput', false)
         arrayfun(@(c) c.data.col_names, comps, 'UniformOutput', false)];
lens = cellfun(@numel, lists);
all_names = info_rename([lists{:}], mapping);
lists = reshape(mat2cell(all_names, 1, lens(:)'), size(lists));
todo = find(~[comps.save_calibrated]);
for c = todo
  m = comps(c).data;
  if lens(1, c) ~= m.nrow || lens(2, c) ~= m.ncol
    base_fail('badStructure', f.file, ...
              'a compensation matrix of %d x %d has %d row and %d column names; its calibration needs one each', ...
              m.nrow, m.ncol, lens(1, c), lens(2, c));
  end
end
at = [];
if ~isempty(todo)
  at = fiff_comp_channels(f, [lists{:, todo}], names);
end
pos = 0;
for c = 1:numel(comps)
  m = comps(c).data;
  m.row_names = lists{1, c};
  m.col_names = lists{2, c};
  if comps(c).save_calibrated
    rowcals = ones(1, m.nrow);
    colcals = ones(1, m.ncol);
  else
    rowcals = factor(at(pos + (1:m.nrow)));
    colcals = 1 ./ factor(at(pos + m.nrow + (1:m.ncol)));
    pos = pos + m.nrow + m.ncol;
    m.data = bsxfun(@times, bsxfun(@times, rowcals(:), m.data), colcals);
  end
  comps(c).rowcals = rowcals;
  comps(c).colcals = colcals;
  comps(c).data = m;
end
end

function mat = fiff_comp_matrix(f, b, K)
% The named matrix of compensation block b: the block itself when it is a
% named-matrix block, else its first named-matrix child that holds the
% compensation data.
kind = K.tag.mne_ctf_comp_data;
node = [];
if f.blk.kind(b) == K.block.mne_named_matrix
  if ~isempty(tree_in(f, b, kind))
    node = b;
  end
else
  for c = find(f.blk.parent == b & f.blk.kind == K.block.mne_named_matrix)
    if ~isempty(tree_in(f, c, kind))
      node = c;
      break;
    end
  end
end
if isempty(node)
  base_fail('badStructure', f.file, 'a compensation block at byte %d holds no compensation matrix', ...
            f.fpos(f.blk.first(b)));
end
tags = tree_in(f, node);
first = @(kind) tree_pick(f, tags, kind, 'first');
data = tag_by_type(f, first(kind));
if ~isnumeric(data) || issparse(data) || ndims(data) ~= 2 || size(data, 1) ~= numel(data) / max(size(data, 2), 1)
  base_fail('badStructure', f.file, 'the compensation matrix at byte %d is not a 2-D matrix', f.fpos(first(kind)));
end
[nrow, ncol] = size(data);
dims = {K.tag.mne_nrow, nrow, 'rows'; K.tag.mne_ncol, ncol, 'columns'};
for r = 1:2
  n = tag_value(f, first(dims{r, 1}), []);
  if ~isempty(n) && n(1) ~= dims{r, 2}
    base_fail('badStructure', f.file, 'a compensation matrix of %d %s says it has %d', ...
              dims{r, 2}, dims{r, 3}, n(1));
  end
end
mat = struct('nrow', nrow, 'ncol', ncol, ...
             'row_names', {fiff_comp_names(f, first(K.tag.mne_row_names))}, ...
             'col_names', {fiff_comp_names(f, first(K.tag.mne_col_names))}, 'data', data);
end

function names = fiff_comp_names(f, i)
% A stored name list; none when the tag is missing (an empty tag is one
% empty name, as a split of '' gives).
if isempty(i)
  names = cell(1, 0);
else
  names = tag_split(tag_string(f, i));
  if isempty(names)
    names = {''};
  end
end
end

function at = fiff_comp_channels(f, wanted, names)
% The channel of each name in WANTED; every one must name exactly one
% channel of the file.
[hit, at] = ismember(wanted, names);
count = zeros(size(wanted));
[u, ~, j] = unique(names);
n = accumarray(j(:), 1);
[in_u, where] = ismember(wanted, u);
count(in_u) = n(where(in_u));
bad = find(~hit | count ~= 1, 1);
if ~isempty(bad)
  base_fail('badStructure', f.file, 'compensation channel %s appears %d times among the channels, not once', ...
            wanted{bad}, count(bad));
end
end
