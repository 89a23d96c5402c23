function b = write_be_bytes(v, cls)
% WRITE_BE_BYTES  The values of V as class CLS, big-endian, as a uint8
%   column. int16, int32 and single go through the module's big-endian
%   readers (a swap is its own inverse: host bytes read as big-endian are
%   the swapped values), doubles by turning each value's bytes round. The
%   one rule of the writers' byte order: write_tag uses it too.
% The class by its own constructor: Octave's cast is an m-file that costs
% ten times the conversion for the short rows most tags hold.
switch cls
  case 'int16'
    v = int16(v(:));
    cmd = 5;
  case 'int32'
    v = int32(v(:));
    cmd = 3;
  case 'single'
    v = single(v(:));
    cmd = 4;
  otherwise
    % Doubles: each value's eight bytes turned round by indexing (the
    % module has no 8-byte swap), on a little-endian host.
    b = typecast(double(v(:)), 'uint8');
    if fiff_little()
      b = reshape(b, 8, []);
      b = reshape(b(8:-1:1, :), [], 1);
    end
    return;
end
n = numel(v);
if n == 0
  b = zeros(0, 1, 'uint8');
  return;
end
b = typecast(zor_core(cmd, typecast(v, 'uint8'), n), 'uint8');
b = b(:);
end

function yes = fiff_little()
persistent little
if isempty(little)
  [~, ~, e] = computer();
  little = (e == 'L');
end
yes = little;
end
