function v = fiff_value(f, i, default)
% FIFF_VALUE  The numeric payload of tag i of F as a double row.
%   Any simple element type (byte, short, int, ushort, uint, float, double,
%   Julian day) is read big-endian. With i empty the answer is DEFAULT.
if isempty(i)
  v = default;
  return;
end
i = i(1);
t = mod(f.type(i), 65536);
types = {1, 'uint8'; 2, 'int16'; 3, 'int32'; 4, 'single'; 5, 'double'; 6, 'int32'; ...
         7, 'uint16'; 8, 'uint32'; 16, 'int16'};
row = find([types{:, 1}] == t, 1);
if isempty(row) || f.type(i) >= 65536 || f.type(i) < 0
  fiff_fail('badStructure', f.file, 'the tag of kind %d at byte %d has type %d, not a number', ...
            f.kind(i), f.fpos(i), f.type(i));
end
p = fiff_payload(f, i);
v = double(fiff_swap(p, types{row, 2}));
end
