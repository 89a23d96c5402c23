function f = file_scan(f, lean)
% FILE_SCAN  List every tag of the file of F and keep the bytes readers need.
%   The toolbox's engine (fiff_engine, built into this folder) walks the
%   tags back to back in native code, reading the file in windows and
%   hopping over the payloads it does not keep, so that opening reads the
%   headers, never the samples, whatever the size of the file or the number
%   of its buffers. It works on f.mem instead when the file is held in
%   memory (a decompressed .fif.gz).
%   Kept in f.B (header and payload, back to back): every tag but the data
%   buffers, except, in a file over 64 MB or when LEAN asks, tags whose
%   payload exceeds 4 MB; readers read the others on demand (file_payload).
%   A tag whose payload runs past the end of the file is listed and marked
%   in f.cut; a header cut short at the end is counted in f.tail. A negative
%   size makes no sense in a tag stream and is an error (zor:badStructure).
small = 64 * 2^20;      % in files up to this size every tag but the buffers is kept
big = 4 * 2^20;         % larger tags stay in the file otherwise
keep_max = 2^53;
if f.len > small || (nargin > 1 && lean)
  keep_max = big;
end
try
  if isempty(f.mem)
    [k, t, s, x, fpos, bpos, B, cut, tail] = fiff_engine('scan', f.file, keep_max);
  else
    [k, t, s, x, fpos, bpos, B, cut, tail] = fiff_engine('scan', f.file, keep_max, f.mem);
  end
catch err
  base_engine_error(err, f.file);
end
f.kind = k;
f.type = t;
f.size = s;
f.next = x;
f.fpos = fpos;
f.bpos = bpos;
f.B = B;
f.cut = cut;
f.tail = tail;
end
