function v = fiff_swap(bytes, type)
% FIFF_SWAP  Big-endian bytes as a row of class TYPE in host order.
%   Trailing bytes that do not fill a whole value are ignored. The hosts
%   this runs on are little-endian.
w = numel(typecast(zeros(1, 1, type), 'uint8'));
n = floor(numel(bytes) / w);
v = typecast(bytes(1:n * w), type);
if w > 1
  v = swapbytes(v);
end
v = reshape(v, 1, []);
end
