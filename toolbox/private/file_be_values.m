function v = file_be_values(bytes, offset, n, cls)
% FILE_BE_VALUES  N big-endian values of class CLS ('single', 'int16', 'int32',
%   'uint32') from the uint8 column BYTES, starting OFFSET bytes in, as a
%   double column. The caller has checked that the bytes are there.
w = struct('single', 4, 'int16', 2, 'int32', 4, 'uint32', 4);
w = w.(cls);
if n == 0
  v = zeros(0, 1);
  return;
end
v = typecast(bytes(offset + 1:offset + n * w), cls);
if file_little()
  v = swapbytes(v);
end
v = double(v(:));
end

function yes = file_little()
persistent little
if isempty(little)
  [~, ~, e] = computer();
  little = (e == 'L');
end
yes = little;
end
