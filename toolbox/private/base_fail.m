function base_fail(id, file, fmt, varargin)
% BASE_FAIL  Raise the toolbox error zor:<id> for FILE.
%   base_fail(id, file, fmt, ...) raises zor:<id> with the message
%   "<public function>: <file>: <text>", the text made by sprintf(fmt, ...).
%   The file appears by its base name (a user who opens many files sees
%   which one is at fault); with FILE empty (a bad argument) it is left out.
%   The public function is the toolbox function the user called (see
%   base_message); with none on the stack there is no such prefix.
%   Every toolbox error is raised here; warnings go through base_warn.
error(['zor:' id], '%s', base_message(file, fmt, varargin{:}));
end
