function [M, dims] = tag_matrix(f, i)
% TAG_MATRIX  A dense stored matrix (tag i of F) in its stored order.
%   FIFF matrices are row-major, with the dimensions after the elements:
%   d(ndim) ... d(1), then ndim, each an int32. M is double and holds the
%   elements column-major with dims reversed, so for a 2-D matrix of r rows
%   and c columns M is c x r (its transpose) and for a 3-D matrix of shape
%   a x b x c M is c x b x a: the layout needs no copy. dims is the stored
%   shape, outermost first ([r c] or [a b c]). The element type comes from
%   the low 16 bits of the tag type: int32, float, double (also short and
%   unsigned int). Sizes are checked against the payload before any reshape.
K = base_kinds();
t = f.type(i);
[coding, et] = tag_matrix_type(t);
if ~strcmp(coding, 'dense')
  base_fail('badStructure', f.file, 'the tag of kind %d at byte %d is not a dense matrix (type %d)', ...
            f.kind(i), f.fpos(i), t);
end
[cls, w] = tag_elem_type(et);
if ~tree_member(et, [K.type.short K.type.int K.type.float K.type.double K.type.uint])
  base_fail('badStructure', f.file, 'the matrix of kind %d at byte %d has element type %d, which is not read', ...
            f.kind(i), f.fpos(i), et);
end
sz = f.size(i);
% Only the trailer is read first: a matrix of tens of megabytes is decoded
% once, from the kept bytes or straight from the file.
nd = [];
if sz >= 4
  nd = double(tag_swap(file_payload(f, i, sz - 4, 4), 'int32'));
end
if isempty(nd) || nd < 1 || nd > 3 || sz < 4 * (nd + 1)
  base_fail('badStructure', f.file, 'the matrix of kind %d at byte %d has a broken dimension trailer', ...
            f.kind(i), f.fpos(i));
end
stored = double(tag_swap(file_payload(f, i, sz - 4 * (nd + 1), 4 * nd), 'int32'));   % d(ndim) ... d(1)
dims = fliplr(stored);
count = prod(dims);
if any(dims < 0) || count * w + 4 * (nd + 1) ~= sz
  base_fail('badStructure', f.file, ...
            'the matrix of kind %d at byte %d claims %s elements of %d bytes, which is not its payload of %d bytes', ...
            f.kind(i), f.fpos(i), mat2str(dims), w, sz);
end
if count > 0 && nd == 2 && (et == K.type.int || et == K.type.float) && f.bpos(i) >= 0
  M = zor_core(20, f.B, f.bpos(i));     % a kept int or float matrix, decoded by the module
elseif count > 0 && nd == 2 && et == K.type.float && isempty(f.mem)
  % Floats left on disk: one big-endian read into doubles.
  [fid, closer] = file_reopen(f.file);
  fseek(fid, f.fpos(i) + 16, 'bof');
  M = fread(fid, stored, 'float32=>double', 0, 'ieee-be');
  if ~isequal(size(M), stored)
    base_fail('truncated', f.file, 'the file ends inside the tag of kind %d at byte %d', f.kind(i), f.fpos(i));
  end
else
  M = double(tag_swap(file_payload(f, i, 0, count * w), cls));
  if nd == 1
    M = M(:);
  else
    M = reshape(M, stored);
  end
end
end
