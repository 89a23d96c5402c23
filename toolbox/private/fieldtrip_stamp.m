function stamp = fieldtrip_stamp(files)
% FIELDTRIP_STAMP  What identifies the files of a recording as they are now.
%   stamp = fieldtrip_stamp(files) gives, for the cell of full paths FILES,
%   their sizes, modification times and first 64 bytes (a FIFF file starts
%   with its file id, which holds the time it was written to the
%   microsecond, so a file rewritten within the same second still differs).
%   A file that is gone has size -1.
n = numel(files);
stamp = struct('files', {files}, 'bytes', -ones(1, n), 'datenum', zeros(1, n), 'head', {cell(1, n)});
for k = 1:n
  d = dir(files{k});
  if numel(d) ~= 1
    continue;
  end
  stamp.bytes(k) = d.bytes;
  stamp.datenum(k) = d.datenum;
  fid = fopen(files{k}, 'r');
  if fid >= 0
    stamp.head{k} = fread(fid, 64, '*uint8')';
    fclose(fid);
  end
end
end
