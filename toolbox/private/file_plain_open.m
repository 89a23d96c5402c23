function [fid, n] = file_plain_open(file)
% FILE_PLAIN_OPEN  Open FILE (a file of a format that is not FIFF: a
%   FreeSurfer surface) for reading, big-endian, and tell its
%   size N in bytes; the caller closes FID. A name that is not a char row
%   is zor:badArgument; a missing file, a folder or a file that cannot be
%   opened zor:fileNotFound.
if ~ischar(file) || isempty(file) || size(file, 1) ~= 1
  base_fail('badArgument', '', 'the file name must be a non-empty char row');
end
fid = fopen(file_plain_name(file), 'r', 'ieee-be');
if fid < 0
  if exist(file_plain_name(file), 'dir')
    base_fail('fileNotFound', file, 'is a folder, not a file');
  end
  base_fail('fileNotFound', file, 'no such file, or it cannot be opened for reading');
end
if fseek(fid, 0, 'eof') ~= 0
  fclose(fid);
  base_fail('readFailed', file, 'cannot find the end of the file');
end
n = ftell(fid);
frewind(fid);
end
