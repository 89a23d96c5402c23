function msg = base_message(file, fmt, varargin)
% BASE_MESSAGE  The text of a toolbox error or warning about FILE:
%   "<public function>: <file>: <text>", the text made by sprintf(fmt, ...),
%   the file by its base name (left out when FILE is empty).
%   The public function is the outermost function on the call stack whose
%   file lies in the toolbox's own folder (not private/): the function the
%   user called, also when a public function calls another. Functions
%   elsewhere (a demo, a user's function, whatever its name) never give the
%   prefix; with no public function on the stack there is none.
text = sprintf(fmt, varargin{:});
if ~isempty(file)
  [~, base, ext] = fileparts(file);
  text = sprintf('%s: %s', [base ext], text);
end
name = fiff_public_name();
if isempty(name)
  msg = text;
else
  msg = sprintf('%s: %s', name, text);
end
end

function name = fiff_public_name()
persistent public_dir
if isempty(public_dir)
  public_dir = fileparts(fileparts(mfilename('fullpath')));
end
name = '';
st = dbstack('-completenames');
for k = numel(st):-1:1
  [folder, base] = fileparts(st(k).file);
  if strcmp(folder, public_dir)
    name = base;
    return;
  end
end
end
