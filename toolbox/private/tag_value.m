function v = tag_value(f, i, default)
% TAG_VALUE  The numeric payload of tag i of F as a double row.
%   Any plain element type of tag_elem_type (byte, short, int, ushort,
%   uint, float, double, Julian day, 16-bit packed) is read big-endian; a
%   matrix or any other type is an error. With i empty the answer is
%   DEFAULT.
if isempty(i)
  v = default;
  return;
end
i = i(1);
% The element-type table of tag_elem_type, kept here: this is the most
% called decoder, and a look-up costs less than a call.
persistent names widths
if isempty(widths)
  [names, widths] = tag_elem_type(0:255);
end
t = f.type(i);
w = 0;
if t >= 0 && t < numel(widths)        % a matrix type is outside the table
  w = widths(t + 1);
end
if w == 0
  base_fail('badStructure', f.file, 'the tag of kind %d at byte %d has type %d, not a number', ...
            f.kind(i), f.fpos(i), f.type(i));
end
v = double(tag_swap(file_payload(f, i), names{t + 1}));
end
