function [whats, steps] = write_faults(variable, file)
% WRITE_FAULTS  The faults the environment variable VARIABLE asks the
%   writers to simulate for FILE, so that the tests take every failure path
%   on any file system: VARIABLE holds items separated by commas, each
%   'what' (for every file) or 'what@name' (only for the file of base name
%   and extension NAME); whats is a cell of the WHAT of the items that
%   apply, in order ({} when VARIABLE is not set).
%   ZOR_WRITE_FAULT (write_open, the engine's save): a number of bytes after
%   which every write fails as on a full disk. ZOR_COMMIT_FAULT (the
%   engine's commit, engine/zor_engine_files.h): the steps of the commit
%   that fail: 'sync' (a temporary file's), 'keep' (keeping an old file),
%   'rename', 'folder' (the folder's sync after the renames; its name is
%   the first part's) and 'restore' (putting an old file back); and the
%   ways of keeping an old file the system refuses: 'exchange' (swapping
%   names: a hard link is used) and 'protected' (the hard link, as
%   fs.protected_hardlinks refuses one: the old file is renamed away).
%   [limit, steps] = write_faults('engine', file): both as the engine takes
%   them: the byte limit (-1 for none) and the commit's steps joined by
%   commas ('' for none).
if strcmp(variable, 'engine')
  whats = -1;
  steps = '';
  if isempty(getenv('ZOR_WRITE_FAULT')) && isempty(getenv('ZOR_COMMIT_FAULT'))
    return;
  end
  bytes = write_faults('ZOR_WRITE_FAULT', file);
  if ~isempty(bytes)
    whats = str2double(bytes{1});
  end
  steps = strjoin(write_faults('ZOR_COMMIT_FAULT', file), ',');
  return;
end
whats = {};
text = getenv(variable);
if isempty(text)
  return;
end
[~, base, ext] = fileparts(file);
items = strsplit(text, ',');
for k = 1:numel(items)
  item = strtrim(items{k});
  cut = find(item == '@', 1);
  if isempty(cut)
    whats{end + 1} = item; %#ok<AGROW>
  elseif strcmp(item(cut + 1:end), [base ext])
    whats{end + 1} = item(1:cut - 1); %#ok<AGROW>
  end
end
end
