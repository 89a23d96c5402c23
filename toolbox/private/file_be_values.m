function v = file_be_values(bytes, offset, n, cls)
% FILE_BE_VALUES  N big-endian values of class CLS ('single', 'int16',
%   'int32', 'uint32') from the uint8 column BYTES, starting OFFSET bytes
%   in, as a double column, decoded by the module's big-endian readers (one
%   native pass; uint32 through int32, the negative ones moved up by 2^32).
%   The caller has checked that the bytes are there.
if n == 0
  v = zeros(0, 1);
  return;
end
switch cls
  case 'single'
    v = double(zor_core(4, bytes(offset + 1:end), n));
  case 'int16'
    v = double(zor_core(5, bytes(offset + 1:end), n));
  otherwise
    v = double(zor_core(3, bytes(offset + 1:end), n));
    if strcmp(cls, 'uint32')
      v(v < 0) = v(v < 0) + 2 ^ 32;
    end
end
end
