function w = write_open(filename, overwrite, check_only, guard)
% WRITE_OPEN  Start writing FILENAME safely: under a temporary name.
%   w = write_open(filename, overwrite, false, guard) refuses an existing
%   FILENAME unless OVERWRITE (zor:fileExists) and a folder that does not
%   exist (zor:badArgument), then opens a new file in the same folder under
%   a hidden temporary name, .<name>.<token>.part, and adds it to the
%   write's GUARD (see WRITE_PARTS) at once, so that an interrupt at any
%   later point closes and removes it. Bytes go in with WRITE_BYTES;
%   WRITE_FINISH closes it (and gzips it for a .gz name, again under a
%   temporary name); WRITE_COMMIT puts finished files in place;
%   WRITE_ABORT removes what was written. The old file, if any, is
%   untouched until the commit.
%   write_open(filename, overwrite, true) only makes the checks;
%   write_open(filename, overwrite, 'name') only that the name is a char
%   row (for a writer whose file the engine saves: see WRITE_SMALL_FILE).
%   The environment variable ZOR_WRITE_FAULT (see WRITE_FAULTS), when set to
%   a number of bytes, makes every write past that many bytes of a file fail
%   as a full disk does: it lets the tests take the failure path on any file
%   system.
if nargin < 3
  check_only = false;
end
if ~ischar(filename) || isempty(filename) || size(filename, 1) ~= 1
  base_fail('badArgument', '', 'the file name must be a non-empty char row');
end
if ischar(check_only)
  return;   % 'name': the name alone (the engine's save checks the rest)
end
[folder, base, ext] = fileparts(filename);
if isempty(folder)
  folder = pwd();
end
% exist() looks a relative name up on the host's path too: the checks
% take the name from the current folder, where the file is written.
full = filename;
if ~(any(filename(1) == '/\') || (numel(filename) > 1 && filename(2) == ':'))
  full = fullfile(pwd(), filename);
end
if ~exist(fileparts(full), 'dir')
  base_fail('badArgument', filename, 'the folder %s does not exist', folder);
end
if exist(full, 'file') && ~overwrite
  base_fail('fileExists', filename, 'the file exists; pass ''overwrite'', true to replace it');
end
if exist(full, 'dir')
  base_fail('badArgument', filename, 'the name is a folder');
end
if check_only
  w = [];
  return;
end
fault = Inf;
bytes = write_faults('ZOR_WRITE_FAULT', filename);
if ~isempty(bytes)
  fault = str2double(bytes{1});
end
[~, token] = fileparts(tempname());
stem = fullfile(folder, sprintf('.%s%s.%s', base, ext, token));
tmp = [stem '.part'];
fid = fopen(tmp, 'w');
if fid < 0
  base_fail('writeFailed', filename, 'cannot create a file in %s', folder);
end
w = struct('fid', fid, 'file', filename, 'tmp', tmp, 'ready', '', 'gz', strcmpi(ext, '.gz'), ...
           'written', 0, 'fault', fault);
guard('ws') = [guard('ws'), w];
end
