function w = fiff_out_values(w, v, cls)
% FIFF_OUT_VALUES  Append the values of V (in column order) as class CLS,
%   big-endian, to the file being written (see FIFF_OUT_OPEN): the host's
%   fwrite converts and swaps them in one call. A short write is
%   zor:writeFailed; a simulated fault (ZOR_WRITE_FAULT) that falls inside
%   goes through FIFF_OUT_WRITE, which stops where the fault is.
prec = struct('int16', 'int16', 'int32', 'int32', 'single', 'float32', 'double', 'float64');
width = struct('int16', 2, 'int32', 4, 'single', 4, 'double', 8);
n = numel(v) * width.(cls);
if w.written + n > w.fault
  w = fiff_out_write(w, fiff_be_bytes(v, cls)');
  return;
end
count = fwrite(w.fid, v, prec.(cls), 0, 'ieee-be');
if count ~= numel(v)
  fiff_fail('writeFailed', w.file, 'the write stopped after %d of %d bytes (is the disk full?)', ...
            w.written + count * width.(cls), w.written + n);
end
w.written = w.written + n;
end
