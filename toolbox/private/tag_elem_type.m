function [cls, width] = tag_elem_type(types)
% TAG_ELEM_TYPE  The host class and the bytes per value of FIFF element
%   types (the low 16 bits of a tag type): the one table of them.
%     byte uint8 (1), short int16 (2), int int32 (4), float single (4),
%     double (8), Julian day int32 (4), ushort uint16 (2), uint uint32 (4),
%     16-bit packed int16 (2)
%   For a row of types, cls is a cell of class names and width a row of
%   byte counts; a type that is not a plain number gives '' and 0. With
%   one type, cls is the name itself.
persistent names widths
if isempty(widths)
  [names, widths] = fiff_elem_table();
end
if numel(types) == 1
  % One type, the common call: a look-up, no vectors.
  cls = '';
  width = 0;
  if types >= 0 && types < numel(widths) && types == fix(types)
    cls = names{types + 1};
    width = widths(types + 1);
  end
  return;
end
ok = types >= 0 & types < numel(widths) & types == fix(types);
cls = repmat({''}, size(types));
width = zeros(size(types));
cls(ok) = names(types(ok) + 1);
width(ok) = widths(types(ok) + 1);
end

function [names, widths] = fiff_elem_table()
% Class and width by type code + 1; '' and 0 for codes that are not plain
% numbers.
K = base_kinds();
table = {K.type.byte, 'uint8', 1; K.type.short, 'int16', 2; K.type.int, 'int32', 4; ...
         K.type.float, 'single', 4; K.type.double, 'double', 8; K.type.julian, 'int32', 4; ...
         K.type.ushort, 'uint16', 2; K.type.uint, 'uint32', 4; K.type.dau_pack16, 'int16', 2};
n = max([table{:, 1}]) + 1;
names = repmat({''}, 1, n);
widths = zeros(1, n);
for r = 1:size(table, 1)
  names{table{r, 1} + 1} = table{r, 2};
  widths(table{r, 1} + 1) = table{r, 3};
end
end
