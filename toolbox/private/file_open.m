function f = file_open(file, lean)
% FILE_OPEN  Open a FIFF file: its tag table, block tree and info bytes.
%   f = file_open(file) checks that FILE exists and is a FIFF file, lists
%   every tag (kind, type, size, position) and builds the block tree, all in
%   one call of the toolbox's engine (fiff_engine 'open'), which reads the
%   headers and the payloads it keeps, never a whole file: the payloads of
%   data buffers (and, in a file over 64 MB, of tags over 4 MB) stay on disk
%   and are read on demand by the engine, so opening a 2 GB recording
%   reads its headers, not its samples. A gzipped file is decompressed in
%   memory; its bytes stay in f. file_open(file, true) leaves tags over 4 MB
%   on disk in a small file too, for readers that decode them straight from
%   the file.
%
%   Fields of f (tag fields are 1 x ntags doubles, in file order):
%     file   full path           len    file length in bytes
%     kind, type, size, next     the tag headers
%     fpos   position of each tag header in the file
%     bpos   position of the tag in f.B, or -1 when its payload was not kept
%     B      uint8 row: the kept tags, header and payload, back to back
%     mem    the whole file when it is held in memory (gzipped), else []
%     cut    index of a tag whose payload the end of the file cuts short, or 0
%     tail   bytes after the last whole header (a header cut short), or 0
%     blk    the blocks: kind, first and last tag index, parent, level, open
%     owner  for each tag, the innermost block that holds it (0: none)
%   Errors: zor:badArgument, zor:fileNotFound (also a folder), zor:notFiff,
%   zor:truncated (a gzip stream cut short), zor:outOfMemory (a gzipped
%   file too large for the host), zor:badStructure.
if nargin > 1 && lean
  lean = 1;
else
  lean = 0;
end
try
  f = fiff_engine('open', file, lean);
catch err
  base_engine_error(err, file);
end
end
