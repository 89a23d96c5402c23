function w = write_open(filename, overwrite, check_only)
% WRITE_OPEN  Start writing FILENAME safely: under a temporary name.
%   w = write_open(filename, overwrite) refuses an existing FILENAME
%   unless OVERWRITE (zor:fileExists) and a folder that does not exist
%   (zor:badArgument), then opens a new file in the same folder under a
%   hidden temporary name. Bytes go in with WRITE_BYTES; WRITE_FINISH
%   closes it (and gzips it for a .gz name, again under a temporary name);
%   WRITE_COMMIT renames finished files into place; WRITE_ABORT
%   removes what was written. The old file, if any, is untouched until the
%   commit.
%   write_open(filename, overwrite, true) only makes the checks.
%   The environment variable ZOR_WRITE_FAULT, when set to a number of
%   bytes, makes every write past that many bytes of a file fail as a full
%   disk does ('N@name' only for files named name): it lets the tests take
%   the failure path on any file system.
if nargin < 3
  check_only = false;
end
if ~ischar(filename) || isempty(filename) || size(filename, 1) ~= 1
  base_fail('badArgument', '', 'the file name must be a non-empty char row');
end
[folder, base, ext] = fileparts(filename);
if isempty(folder)
  folder = pwd();
end
if ~exist(folder, 'dir')
  base_fail('badArgument', filename, 'the folder %s does not exist', folder);
end
if exist(filename, 'file') && ~overwrite
  base_fail('fileExists', filename, 'the file exists; pass ''overwrite'', true to replace it');
end
if exist(filename, 'dir')
  base_fail('badArgument', filename, 'the name is a folder');
end
if check_only
  w = [];
  return;
end
[~, token] = fileparts(tempname());
tmp = fullfile(folder, sprintf('.%s%s.%s.part', base, ext, token));
fid = fopen(tmp, 'w');
if fid < 0
  base_fail('writeFailed', filename, 'cannot create a file in %s', folder);
end
fault = Inf;
fault_at = getenv('ZOR_WRITE_FAULT');
if ~isempty(fault_at)
  cut = find(fault_at == '@', 1);
  if isempty(cut) || strcmp(fault_at(cut + 1:end), [base ext])
    if isempty(cut)
      cut = numel(fault_at) + 1;
    end
    fault = str2double(fault_at(1:cut - 1));
  end
end
w = struct('fid', fid, 'file', filename, 'tmp', tmp, 'ready', '', ...
           'gz', strcmpi(ext, '.gz'), 'written', 0, 'fault', fault);
end
