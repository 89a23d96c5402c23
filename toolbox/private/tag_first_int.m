function v = tag_first_int(f, idx, type)
% TAG_FIRST_INT  The first 4-byte value of the payload of each tag idx.
%   v = tag_first_int(f, idx) reads big-endian int32s, tag_first_int(f,
%   idx, 'single') floats; v is a 1 x numel(idx) double row. The tags must
%   hold at least 4 bytes and be kept in f.B (callers check).
if nargin < 3
  type = 'int32';
end
if isempty(idx)
  v = zeros(1, 0);
  return;
end
at = bsxfun(@plus, f.bpos(idx(:)') + 17, (0:3)');
v = double(tag_swap(f.B(at(:)), type));
end
