function [cls, width] = fiff_elem_type(types)
% FIFF_ELEM_TYPE  The host class and the bytes per value of FIFF element
%   types (the low 16 bits of a tag type): the one table of them.
%     byte uint8 (1), short int16 (2), int int32 (4), float single (4),
%     double (8), Julian day int32 (4), ushort uint16 (2), uint uint32 (4),
%     16-bit packed int16 (2)
%   For a row of types, cls is a cell of class names and width a row of
%   byte counts; a type that is not a plain number gives '' and 0. With
%   one type, cls is the name itself.
K = fiff_kinds();
table = {K.type.byte, 'uint8', 1; K.type.short, 'int16', 2; K.type.int, 'int32', 4; ...
         K.type.float, 'single', 4; K.type.double, 'double', 8; K.type.julian, 'int32', 4; ...
         K.type.ushort, 'uint16', 2; K.type.uint, 'uint32', 4; K.type.dau_pack16, 'int16', 2};
codes = [table{:, 1}];
cls = repmat({''}, size(types));
width = zeros(size(types));
for r = 1:numel(codes)
  hit = types == codes(r);
  cls(hit) = table(r, 2);
  width(hit) = table{r, 3};
end
if numel(types) == 1
  cls = cls{1};
end
end
