function whats = write_faults(variable, file)
% WRITE_FAULTS  The faults the environment variable VARIABLE asks the
%   writers to simulate for FILE, so that the tests take every failure path
%   on any file system: VARIABLE holds items separated by commas, each
%   'what' (for every file) or 'what@name' (only for the file of base name
%   and extension NAME); whats is a cell of the WHAT of the items that
%   apply, in order ({} when VARIABLE is not set).
%   ZOR_WRITE_FAULT (write_open): a number of bytes after which every write
%   fails as on a full disk. ZOR_COMMIT_FAULT (write_commit, write_abort):
%   the steps of the commit that fail: 'sync' (a temporary file's), 'link'
%   (the second name that keeps an old file), 'rename', 'folder' (the
%   folder's sync after the renames; its name is the first part's) and
%   'restore' (putting an old file back).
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
