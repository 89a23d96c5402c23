function fiff_warn(id, file, fmt, varargin)
% FIFF_WARN  Issue the toolbox warning zor:<id> for FILE, its text built as
%   fiff_fail builds an error's ("<public function>: <file>: <text>").
msg = fiff_message(file, fmt, varargin{:});
state = warning('off', 'backtrace');
restore = onCleanup(@() warning(state));
warning(['zor:' id], '%s', msg);
end
