function w = write_finish(w)
% WRITE_FINISH  Close the file being written (see WRITE_OPEN); for a
%   .gz name, gzip it into a second temporary file (the first one's name
%   and .gz; w.ready names the finished file) and remove the first. A failed close (data the system could
%   not store) is zor:writeFailed.
if fclose(w.fid) ~= 0
  w.fid = -1;
  base_fail('writeFailed', w.file, 'closing the file failed (is the disk full?)');
end
w.fid = -1;
w.ready = w.tmp;
if w.gz
  out = gzip(w.tmp);
  msg = write_remove(w.tmp);
  if ~isempty(msg)
    base_fail('writeFailed', w.file, 'cannot remove the temporary file %s: %s', w.tmp, msg);
  end
  if ischar(out)
    out = {out};
  end
  w.ready = out{1};
end
end
