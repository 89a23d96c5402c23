function b = fiff_tag(kind, type, payload, size_field, next)
  % The bytes of one FIFF tag: a big-endian header (kind, type, size, next)
  % followed by the payload (a uint8 vector). size_field defaults to the
  % payload's length.
  payload = uint8(payload(:)');
  if nargin < 4 || isempty(size_field)
    size_field = numel(payload);
  end
  if nargin < 5
    next = 0;
  end
  b = [be32([kind type size_field next]) payload];
end

function b = be32(v)
  b = typecast(swapbytes(int32(v)), 'uint8');
end
