function p = file_payload(f, i, from, n)
% FILE_PAYLOAD  The payload bytes of tag i of F, as a uint8 row.
%   From the kept bytes (zor_core(22)) when the tag is kept, else read from
%   the file or the bytes held in memory. file_payload(f, i, from, n) gives
%   n bytes from payload byte FROM on (zero-based; the caller keeps them
%   inside the payload). A payload cut short by the end of the file is an
%   error.
if f.fpos(i) + 16 + f.size(i) > f.len
  base_fail('truncated', f.file, 'the file ends inside the tag of kind %d at byte %d', ...
            f.kind(i), f.fpos(i));
end
if nargin < 3
  from = 0;
  n = f.size(i);
  if f.bpos(i) >= 0
    p = zor_core(22, f.B, f.bpos(i));
    return;
  end
end
if f.bpos(i) >= 0
  p = f.B(f.bpos(i) + 16 + from + (1:n));
  return;
end
if ~isempty(f.mem)
  p = f.mem(f.fpos(i) + 16 + from + (1:n));
  return;
end
[fid, closer] = file_reopen(f.file);
fseek(fid, f.fpos(i) + 16 + from, 'bof');
p = fread(fid, n, 'uint8=>uint8')';
if numel(p) ~= n
  base_fail('truncated', f.file, 'the file ends inside the tag of kind %d at byte %d', ...
            f.kind(i), f.fpos(i));
end
end
