function base_warn(id, file, fmt, varargin)
% BASE_WARN  Issue the toolbox warning zor:<id> for FILE, its text built as
%   base_fail builds an error's ("<public function>: <file>: <text>").
msg = base_message(file, fmt, varargin{:});
state = warning('off', 'backtrace');
restore = onCleanup(@() warning(state));
warning(['zor:' id], '%s', msg);
end
