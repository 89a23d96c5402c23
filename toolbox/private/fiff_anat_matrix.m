function [M, dims] = fiff_anat_matrix(f, i)
% FIFF_ANAT_MATRIX  A large stored matrix (tag i of F), as fiff_matrix gives
%   it (M in stored order, c x r for r x c; dims the stored shape), without
%   copying its payload first. Forward solutions are tens of megabytes of
%   floats: for a 2-D float matrix only the 12-byte dimension trailer is
%   looked at before the elements are decoded, by the module from the kept
%   bytes, or, where the payload was left on disk, by one big-endian read of
%   the file into doubles. Other matrices go to fiff_matrix.
sz = f.size(i);
if f.type(i) ~= 1073741828 || sz < 12 || f.fpos(i) + 16 + sz > f.len
  [M, dims] = fiff_matrix(f, i);
  return;
end
fid = -1;
if f.bpos(i) >= 0
  tr = f.B(f.bpos(i) + 16 + sz - 11:f.bpos(i) + 16 + sz);
elseif ~isempty(f.mem)
  tr = f.mem(f.fpos(i) + 16 + sz - 11:f.fpos(i) + 16 + sz);
else
  fid = fopen(f.file, 'r');
  if fid < 0
    fiff_fail('fileNotFound', f.file, 'cannot be opened again for reading');
  end
  closer = onCleanup(@() fclose(fid));
  fseek(fid, f.fpos(i) + 16 + sz - 12, 'bof');
  tr = fread(fid, 12, 'uint8=>uint8')';
end
w = double(fiff_swap(tr, 'int32'));          % d(2) d(1) ndim
if numel(w) ~= 3 || w(3) ~= 2
  % Not a 2-D matrix (or a broken one): the general reader decides.
  [M, dims] = fiff_matrix(f, i);
  return;
end
dims = [w(2) w(1)];
if any(dims < 0) || 4 * prod(dims) + 12 ~= sz
  fiff_fail('badStructure', f.file, ...
            'the matrix of kind %d at byte %d claims %s elements of 4 bytes, which is not its payload of %d bytes', ...
            f.kind(i), f.fpos(i), mat2str(dims), sz);
end
if prod(dims) == 0
  M = zeros(dims(2), dims(1));
elseif f.bpos(i) >= 0
  M = zor_core(20, f.B, f.bpos(i));
elseif fid < 0
  M = double(fiff_swap(f.mem(f.fpos(i) + 17:f.fpos(i) + 16 + 4 * prod(dims)), 'single'));
  M = reshape(M, dims(2), dims(1));
else
  fseek(fid, f.fpos(i) + 16, 'bof');
  M = fread(fid, [dims(2) dims(1)], 'float32=>double', 0, 'ieee-be');
  if ~isequal(size(M), [dims(2) dims(1)])
    fiff_fail('truncated', f.file, 'the file ends inside the tag of kind %d at byte %d', f.kind(i), f.fpos(i));
  end
end
end
