function f = tb_open_reference(file, lean)
  % The toolbox's opened-file struct made the interpreted way, with the
  % engine's listing and tree calls one at a time: the file read with
  % fopen, a gzipped one decompressed by the host's gunzip in a temporary
  % folder, the keep rule (every tag but the buffers in a file up to 64 MB,
  % else or when LEAN tags over 4 MB left on disk) applied here. What
  % fiff_engine('open') must give, field for field. Run with the toolbox's
  % private folder as the current folder (the engine lives there); FILE is a
  % full path. Errors carry the toolbox's identifiers (zor:fileNotFound,
  % zor:notFiff, zor:truncated).
  fid = -1;
  if ~exist(file, 'dir')
    fid = fopen(file, 'r');
  end
  if fid < 0
    error('zor:fileNotFound', 'no such file (%s)', file);
  end
  magic = fread(fid, 2, 'uint8=>uint8')';
  fseek(fid, 0, 'eof');
  f = struct('file', file, 'len', ftell(fid), 'mem', [], 'B', zeros(1, 0, 'uint8'));
  if numel(magic) == 2 && magic(1) == 31 && magic(2) == 139
    fclose(fid);
    fid = -1;
    f.mem = host_gunzip(file);
    f.len = numel(f.mem);
    head = f.mem(1:min(16, end));
  else
    fseek(fid, 0, 'bof');
    head = fread(fid, 16, 'uint8=>uint8')';
    fclose(fid);
  end
  if f.len < 16 || zor_core(1, head) ~= 1
    error('zor:notFiff', 'not a FIFF file');
  end
  keep_max = 2^53;
  if f.len > 64 * 2^20 || (nargin > 1 && lean)
    keep_max = 4 * 2^20;
  end
  if isempty(f.mem)
    [f.kind, f.type, f.size, f.next, f.fpos, f.bpos, f.B, f.cut, f.tail] = fiff_engine('scan', f.file, keep_max);
  else
    [f.kind, f.type, f.size, f.next, f.fpos, f.bpos, f.B, f.cut, f.tail] = fiff_engine('scan', f.file, keep_max, f.mem);
  end
  [f.blk, f.owner] = fiff_engine('tree', f);
end

function bytes = host_gunzip(file)
  tmp = tempname();
  mkdir(tmp);
  cleaner = onCleanup(@() rmdir(tmp, 's'));
  src = fullfile(tmp, 'copy.fif.gz');
  copyfile(file, src);
  try
    out = gunzip(src, tmp);
  catch err
    error('zor:truncated', 'the gzip stream cannot be decompressed (%s)', err.message);
  end
  if ischar(out)
    out = {out};
  end
  fid = fopen(out{1}, 'r');
  bytes = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
end
