function fm = write_raw_format(fmt, file)
% WRITE_RAW_FORMAT  What a raw sample format means for writing, as MNE
%   writes it: the tag type of the buffers, the class and width of a value,
%   whether the channel ranges are reset to 1 (floating-point formats), and
%   for the integer formats the limits of the stored integers.
K = base_kinds();
if ~ischar(fmt)
  fmt = '';
end
switch fmt
  case 'single'
    fm = struct('type', K.type.float, 'cls', 'single', 'width', 4, 'reset', true, 'lim', []);
  case 'double'
    fm = struct('type', K.type.double, 'cls', 'double', 'width', 8, 'reset', true, 'lim', []);
  case 'int'
    fm = struct('type', K.type.int, 'cls', 'int32', 'width', 4, 'reset', false, 'lim', [-2^31 2^31 - 1]);
  case 'short'
    fm = struct('type', K.type.dau_pack16, 'cls', 'int16', 'width', 2, 'reset', false, 'lim', [-2^15 2^15 - 1]);
  otherwise
    base_fail('badArgument', file, 'format must be ''single'', ''double'', ''int'' or ''short''');
end
fm.name = fmt;
end
