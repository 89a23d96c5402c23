function [chs, mapping] = info_chs(f, mi, recs)
% INFO_CHS  The channels of info block mi of F, from channel records recs.
%   A record is 96 bytes: scan and logical number, kind (int32), range and
%   cal (float), coil type (int32), location (12 floats), unit and unit
%   multiplier (int32), and a 16-byte name ending at its first zero byte (a
%   name with no zero byte reads empty, as in MNE). The coordinate frame
%   follows from the kind. Names longer than 15 characters are stored cut,
%   with the whole name (and any other field) in one extended channel block
%   per channel, in channel order; mapping (2 x n cell, cut name over whole
%   name) maps names in other lists back.
K = base_kinds();
n = numel(recs);
mapping = cell(2, 0);
chs = struct('ch_name', {}, 'scanno', {}, 'logno', {}, 'kind', {}, 'range', {}, 'cal', {}, ...
             'coil_type', {}, 'loc', {}, 'unit', {}, 'unit_mul', {}, 'coord_frame', {});
if n == 0
  return;
end
check_need(f, recs, 96, 'channel information');
[scan, logno, kind, cal, coil, loc, unit] = zor_core(8, f.B, f.bpos(recs));
at = bsxfun(@plus, f.bpos(recs) + 17, (80:95)');
raw = reshape(f.B(at(:)), 16, n);
% Names end at their first zero byte: the bytes before it, all names in
% one row, cut into names by their lengths.
lens = sum(cumprod(double(raw ~= 0), 1), 1);
lens(lens == 16) = 0;
bytes = raw(bsxfun(@le, (1:16)', lens));
names = mat2cell(char(reshape(bytes, 1, [])), 1, lens);
names(lens == 0) = {''};
fields = struct('scanno', double(scan), 'logno', double(logno), 'kind', double(kind), ...
                'range', double(cal(1, :)), 'cal', double(cal(2, :)), 'coil_type', double(coil), ...
                'loc', double(loc), 'unit', double(unit(1, :)), 'unit_mul', double(unit(2, :)));
ext = tree_blocks(f, K.block.ch_info, mi);
if ~isempty(ext)
  if numel(ext) ~= n
    base_fail('badStructure', f.file, '%d extended channel blocks for %d channels', numel(ext), n);
  end
  [fields, names, mapping] = fiff_extended(f, ext, fields, names);
end
frame = zeros(1, n);
frame(tree_member(fields.kind, [K.ch.meg K.ch.ref_meg])) = K.coord.device;
frame(tree_member(fields.kind, [K.ch.eeg K.ch.seeg K.ch.dbs K.ch.ecog K.ch.fnirs])) = K.coord.head;
% The struct array from one cell of its fields, a row a field.
cells = [names
         num2cell([fields.scanno; fields.logno; fields.kind; fields.range; fields.cal; fields.coil_type])
         mat2cell(fields.loc, 12, ones(1, n))
         num2cell([fields.unit; fields.unit_mul; frame])];
chs = reshape(cell2struct(cells, {'ch_name', 'scanno', 'logno', 'kind', 'range', 'cal', 'coil_type', ...
                                  'loc', 'unit', 'unit_mul', 'coord_frame'}, 1), 1, []);
end

function [fields, names, mapping] = fiff_extended(f, ext, fields, names)
% Fields of the extended channel blocks replace those of the records. All
% blocks are read at once when each holds at most one tag of each kind,
% the numbers as int, float or double and the whole name as text (as
% writers store them); any other file takes the tag-by-tag reading, which
% gives the same values.
K = base_kinds();
T = K.tag;
table = {T.ch_dacq_name, 'name', 'value'; T.ch_scan_no, 'scanno', 'scalar'; ...
         T.ch_logical_no, 'logno', 'scalar'; T.ch_kind, 'kind', 'scalar'; T.ch_range, 'range', 'scalar'; ...
         T.ch_cal, 'cal', 'scalar'; T.ch_loc, 'loc', 'value'; T.ch_unit, 'unit', 'scalar'; ...
         T.ch_unit_mul, 'unit_mul', 'scalar'; T.ch_coil_type, 'coil_type', 'scalar'};
[s, ~, pick, count] = info_fields(f, ext, table);
has = pick > 0;
types = zeros(size(pick));
types(has) = f.type(pick(has));
plain = tree_member(types(2:end, :), [K.type.int K.type.float K.type.double]);
if any(count(:) > 1) || any(has(1, :) & types(1, :) ~= K.type.string) || any(any(has(2:end, :) & ~plain))
  [fields, names, mapping] = fiff_extended_tags(f, ext, fields, names);
  return;
end
got = has(1, :);
whole = {s(got).name};
mapping = [names(got); whole];
names(got) = whole;
for r = 2:size(table, 1)
  key = table{r, 2};
  got = has(r, :);
  if ~any(got)
    continue;
  end
  v = {s(got).(key)};
  if strcmp(key, 'loc')
    sizes = cellfun('prodofsize', v);
    bad = find(sizes ~= 12, 1);
    if ~isempty(bad)
      c = find(got);
      base_fail('badStructure', f.file, 'the extended location of channel %d holds %d values, not 12', ...
                c(bad), sizes(bad));
    end
    fields.loc(:, got) = reshape([v{:}], 12, []);
  else
    % An empty tag leaves the record's value.
    full = ~cellfun('isempty', v);
    c = find(got);
    fields.(key)(c(full)) = [v{full}];
  end
end
end

function [fields, names, mapping] = fiff_extended_tags(f, ext, fields, names)
% The extended channel blocks read tag by tag, in file order.
K = base_kinds();
keys = {K.tag.ch_scan_no, 'scanno'; K.tag.ch_logical_no, 'logno'; K.tag.ch_kind, 'kind'; ...
        K.tag.ch_range, 'range'; K.tag.ch_cal, 'cal'; K.tag.ch_loc, 'loc'; K.tag.ch_unit, 'unit'; ...
        K.tag.ch_unit_mul, 'unit_mul'; K.tag.ch_coil_type, 'coil_type'};
mapping = cell(2, 0);
for c = 1:numel(ext)
  tags = tree_in(f, ext(c));
  for i = tags
    kind = f.kind(i);
    if kind == K.tag.ch_dacq_name
      whole = tag_string(f, i);
      mapping(:, end + 1) = {names{c}; whole};
      names{c} = whole;
      continue;
    end
    r = find([keys{:, 1}] == kind, 1);
    if isempty(r)
      continue;
    end
    v = tag_value(f, i, []);
    key = keys{r, 2};
    if strcmp(key, 'loc')
      if numel(v) ~= 12
        base_fail('badStructure', f.file, 'the extended location of channel %d holds %d values, not 12', c, numel(v));
      end
      fields.loc(:, c) = v(:);
    elseif ~isempty(v)
      fields.(key)(c) = v(1);
    end
  end
end
end
