function bytes = file_read_bytes(file)
% FILE_READ_BYTES  The whole of FILE (a file of a format that is not FIFF:
%   a FreeSurfer surface) as a uint8 column, read with one
%   fread, so that the caller decodes it vectorised (FILE_BE_VALUES). The
%   errors of FILE_PLAIN_OPEN; a read that fails is zor:readFailed. (The
%   file is closed on every path by a catch: an onCleanup costs more than
%   the read of a small file.)
[fid, n] = file_plain_open(file);
try
  [bytes, count] = fread(fid, Inf, 'uint8=>uint8');
catch err
  fclose(fid);
  rethrow(err);
end
fclose(fid);
if count ~= n
  base_fail('readFailed', file, 'reading the file failed after %d of %d bytes', count, n);
end
bytes = bytes(:);
end
