function f = file_open(file, lean)
% FILE_OPEN  Open a FIFF file: its tag table, block tree and info bytes.
%   f = file_open(file) checks that FILE exists and is a FIFF file, lists
%   every tag (kind, type, size, position) and builds the block tree. The
%   tags are listed by the toolbox's engine (file_scan), which reads the
%   headers and the payloads it keeps, never a whole file: the payloads of
%   data buffers (and, in a large file, of very large tags) stay on disk
%   and are read on demand (file_payload), so opening a 2 GB recording
%   reads its headers, not its samples. A gzipped file is decompressed through a temporary
%   folder that is gone before this function returns; its bytes stay in f.
%   file_open(file, true) leaves very large tags (over 4 MB) on disk in a
%   small file too, for readers that decode them straight from the file.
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
%     blk    the blocks: kind, first and last tag index, parent, level
%     owner  for each tag, the innermost block that holds it (0: none)
if ~ischar(file) || isempty(file) || size(file, 1) ~= 1
  base_fail('badArgument', '', 'the file name must be a non-empty character row');
end
file = fiff_fullpath(file);
fid = -1;
if ~exist(file, 'dir')
  fid = fopen(file, 'r');
end
if fid < 0
  base_fail('fileNotFound', file, 'no such file (%s)', file);
end
closer = onCleanup(@() fclose(fid));
magic = fread(fid, 2, 'uint8=>uint8')';
fseek(fid, 0, 'eof');
f = struct('file', file, 'len', ftell(fid), 'mem', [], 'B', zeros(1, 0, 'uint8'));
if numel(magic) == 2 && magic(1) == 31 && magic(2) == 139   % gzip
  f.mem = fiff_gunzip(file);
  f.len = numel(f.mem);
  closer = [];
end
if f.len < 16 || ~fiff_is_fiff(file_bytes(f, fid, 0, 16))
  base_fail('notFiff', file, 'not a FIFF file: it does not start with a file-identification tag');
end
closer = [];
f = file_scan(f, nargin > 1 && lean);
f = tree_build(f);
end

function file = fiff_fullpath(file)
% An absolute path for FILE, so that split parts and later reads find it
% wherever the caller moves to.
if file(1) == '/' || file(1) == '\' || (numel(file) > 1 && file(2) == ':')
  return;
end
file = fullfile(pwd(), file);
end

function ok = fiff_is_fiff(head)
ok = zor_core(1, head) == 1;
end

function bytes = fiff_gunzip(file)
% The decompressed bytes of a gzipped FILE. gunzip writes into a temporary
% folder that is removed on the way out, also when gunzip fails.
tmp = tempname();
mkdir(fullfile(tmp, 'out'));
cleaner = onCleanup(@() rmdir(tmp, 's'));
% The host's gunzip may write its output beside the compressed file before
% moving it, which would clobber a file of that name there: work on a copy
% inside the temporary folder (named .gz, as gunzip wants).
[~, base, ext] = fileparts(file);
if strcmpi(ext, '.gz')
  src = fullfile(tmp, [base ext]);
else
  src = fullfile(tmp, [base ext '.gz']);
end
copyfile(file, src);
try
  out = gunzip(src, fullfile(tmp, 'out'));
catch err
  base_fail('truncated', file, 'the gzip stream cannot be decompressed (%s)', err.message);
end
if ischar(out)
  out = {out};
end
if numel(out) ~= 1
  base_fail('notFiff', file, 'the gzip file holds %d files, not one FIFF file', numel(out));
end
fid = fopen(out{1}, 'r');
bytes = fread(fid, Inf, 'uint8=>uint8')';
fclose(fid);
end
