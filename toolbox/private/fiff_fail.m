function fiff_fail(id, file, fmt, varargin)
% FIFF_FAIL  Raise the toolbox error zor:<id> for FILE.
%   The message starts with the file's name, so a user who opens many files
%   sees which one is at fault: "zor_raw_open: raw.fif: ...". The name of the
%   public function that was called comes first when known.
[~, base, ext] = fileparts(file);
caller = fiff_caller();
msg = sprintf(fmt, varargin{:});
if isempty(caller)
  error(['zor:' id], '%s: %s', [base ext], msg);
else
  error(['zor:' id], '%s: %s: %s', caller, [base ext], msg);
end
end

function name = fiff_caller()
% The outermost toolbox function on the call stack (zor_*), '' when none.
name = '';
st = dbstack();
for k = numel(st):-1:1
  n = st(k).name;
  if strncmp(n, 'zor_', 4)
    name = n;
    return;
  end
end
end
