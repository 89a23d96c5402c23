function [o, keys, vals] = base_opts(file, defaults, args)
% BASE_OPTS  Name-value options: DEFAULTS is a struct of the names a
%   function takes and their defaults, ARGS the caller's varargin. O is
%   DEFAULTS with the values given set (names in any case), KEYS the names
%   given, lower-case, in order, and VALS their values, for the caller to
%   check (a name given twice keeps its last value in O). An
%   odd count, a name that is not text and an unknown name are
%   zor:badArgument.
o = defaults;
n = numel(args);
if mod(n, 2) ~= 0
  base_fail('badArgument', file, 'options come in name-value pairs');
end
keys = cell(1, n / 2);
vals = args(2:2:end);
for k = 1:2:n
  name = args{k};
  if ~ischar(name)
    base_fail('badArgument', file, 'option names must be text');
  end
  key = lower(name);
  if ~isfield(defaults, key)
    base_fail('badArgument', file, 'unknown option ''%s''', name);
  end
  o.(key) = args{k + 1};
  keys{(k + 1) / 2} = key;
end
end
