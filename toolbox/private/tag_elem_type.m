function [cls, width] = tag_elem_type(types)
% TAG_ELEM_TYPE  The host class and the bytes per value of FIFF element
%   types (the low 16 bits of a tag type): the toolbox's one table of them,
%   made from the engine's (fiff_engine('kinds')).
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
% numbers. The engine decides each type's width and coding (its table of
% kinds: type_width, type_coding); the class is the host's name for them.
K = base_kinds();
try
  E = fiff_engine('kinds');
catch err
  base_engine_error(err, '');
end
types = fieldnames(E.type_width);
codes = cellfun(@(t) K.type.(t), types);
names = repmat({''}, 1, max(codes) + 1);
widths = zeros(1, max(codes) + 1);
for r = 1:numel(types)
  w = E.type_width.(types{r});
  switch E.type_coding.(types{r})
    case E.coding.float
      cls = 'double';
      if w == 4
        cls = 'single';
      end
    case E.coding.signed
      cls = sprintf('int%d', 8 * w);
    otherwise
      cls = sprintf('uint%d', 8 * w);
  end
  names{codes(r) + 1} = cls;
  widths(codes(r) + 1) = w;
end
end
