function w = write_finish(w)
% WRITE_FINISH  Close the file being written (see WRITE_OPEN); for a
%   .gz name, gzip it into a second temporary file and remove the first.
%   A failed close (data the system could not store) is zor:writeFailed.
if fclose(w.fid) ~= 0
  w.fid = -1;
  base_fail('writeFailed', w.file, 'closing the file failed (is the disk full?)');
end
w.fid = -1;
w.ready = w.tmp;
if w.gz
  out = gzip(w.tmp);
  delete(w.tmp);
  if ischar(out)
    out = {out};
  end
  w.tmp = out{1};
  w.ready = w.tmp;
end
end
