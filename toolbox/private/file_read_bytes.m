function bytes = file_read_bytes(file)
% FILE_READ_BYTES  The whole of FILE (a file of a format that is not FIFF: a
%   source estimate, a label, a surface) as a uint8 column, read with one
%   fread, so that the caller decodes it vectorised. A name that is not a
%   char row is zor:badArgument; a missing file, a folder or a file that
%   cannot be opened zor:fileNotFound; a read that fails zor:readFailed.
if ~ischar(file) || isempty(file) || size(file, 1) ~= 1
  base_fail('badArgument', '', 'the file name must be a non-empty char row');
end
if exist(file, 'dir')
  base_fail('fileNotFound', file, 'is a folder, not a file');
end
fid = fopen(file, 'r');
if fid < 0
  base_fail('fileNotFound', file, 'no such file, or it cannot be opened for reading');
end
closer = onCleanup(@() fclose(fid));
[bytes, count] = fread(fid, Inf, 'uint8=>uint8');
[msg, code] = ferror(fid);
if code ~= 0 || count ~= numel(bytes)
  base_fail('readFailed', file, 'reading the file failed (%s)', msg);
end
bytes = bytes(:);
end
