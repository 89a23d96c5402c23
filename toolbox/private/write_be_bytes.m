function b = write_be_bytes(v, cls)
% WRITE_BE_BYTES  The values of V as class CLS, big-endian, as a uint8
%   column. int16, int32 and single go through the module's big-endian
%   readers (a swap is its own inverse: host bytes read as big-endian are
%   the swapped values), doubles through the host's swapbytes.
v = cast(v(:), cls);
n = numel(v);
if n == 0
  b = zeros(0, 1, 'uint8');
  return;
end
switch cls
  case 'int16'
    cmd = 5;
  case 'int32'
    cmd = 3;
  case 'single'
    cmd = 4;
  otherwise
    [~, ~, e] = computer();
    if e == 'L'
      v = swapbytes(v);
    end
    b = typecast(v, 'uint8');
    return;
end
b = typecast(zor_core(cmd, typecast(v, 'uint8'), n), 'uint8');
b = b(:);
end
