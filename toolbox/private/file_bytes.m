function b = file_bytes(f, fid, pos, n)
% FILE_BYTES  N bytes of the file of F from byte POS on, as a uint8 row.
%   From the file held in memory when there is one, else read through FID.
%   Fewer bytes come back when the file ends first.
if ~isempty(f.mem)
  b = f.mem(pos + 1:min(pos + n, numel(f.mem)));
  return;
end
fseek(fid, pos, 'bof');
b = fread(fid, n, 'uint8=>uint8')';
end
