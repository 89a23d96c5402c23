function [fid, closer] = file_reopen(file)
% FILE_REOPEN  Open FILE (a file opened before by file_open) again for
%   reading its payloads; closer closes it when cleared. The one place that
%   says a file has gone (zor:fileNotFound).
fid = fopen(file, 'r');
if fid < 0
  base_fail('fileNotFound', file, 'cannot be opened again for reading');
end
closer = onCleanup(@() fclose(fid));
end
