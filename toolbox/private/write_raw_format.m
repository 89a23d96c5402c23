function fm = write_raw_format(fmt, file)
% WRITE_RAW_FORMAT  What a raw sample format means for writing, as MNE
%   writes it: the tag type of the buffers, the width of a value (the
%   engine's, through TAG_ELEM_TYPE), and whether the channel ranges are
%   reset to 1 (floating-point formats).
K = base_kinds();
if ~ischar(fmt)
  fmt = '';
end
switch fmt
  case 'single'
    fm = struct('type', K.type.float, 'reset', true);
  case 'double'
    fm = struct('type', K.type.double, 'reset', true);
  case 'int'
    fm = struct('type', K.type.int, 'reset', false);
  case 'short'
    fm = struct('type', K.type.dau_pack16, 'reset', false);
  otherwise
    base_fail('badArgument', file, 'format must be ''single'', ''double'', ''int'' or ''short''');
end
[~, fm.width] = tag_elem_type(fm.type);
fm.name = fmt;
end
