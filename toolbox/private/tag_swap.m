function v = tag_swap(bytes, type)
% TAG_SWAP  Big-endian bytes as a row of class TYPE in host order.
%   Trailing bytes that do not fill a whole value are ignored. The module
%   reads int16, int32, uint32 and float (commands 5, 3, 2, 4); other
%   classes are reversed in the host, a column of bytes per value. The
%   hosts this runs on are little-endian.
switch type
  case 'uint8'
    v = reshape(bytes, 1, []);
    return;
  case 'int32'
    cmd = 3; w = 4;
  case 'single'
    cmd = 4; w = 4;
  case 'int16'
    cmd = 5; w = 2;
  case 'uint32'
    cmd = 2; w = 4;
  otherwise
    w = numel(typecast(zeros(1, 1, type), 'uint8'));
    n = floor(numel(bytes) / w);
    v = typecast(reshape(flipud(reshape(bytes(1:n * w), w, n)), 1, []), type);
    return;
end
n = floor(numel(bytes) / w);
if n == 0
  v = zeros(1, 0, type);
  return;
end
v = zor_core(cmd, bytes, n)';
end
