function w = write_bytes(w, bytes)
% WRITE_BYTES  Append the uint8 BYTES to the file being written (see
%   WRITE_OPEN) with one fwrite. A short write (a full disk, a refused
%   write) is the error zor:writeFailed; the caller then aborts.
n = numel(bytes);
if w.written + n > w.fault
  keep = max(0, w.fault - w.written);
  fwrite(w.fid, bytes(1:keep), 'uint8');
  base_fail('writeFailed', w.file, 'no space left on the device after %d bytes', w.written + keep);
end
count = fwrite(w.fid, bytes, 'uint8');
if count ~= n
  base_fail('writeFailed', w.file, 'the write stopped after %d of %d bytes (is the disk full?)', ...
            w.written + count, w.written + n);
end
w.written = w.written + n;
end
