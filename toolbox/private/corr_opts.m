function o = corr_opts(file, defaults, args)
% CORR_OPTS  Name-value options of a reader's corrections: DEFAULTS is a
%   struct of the names it takes ('proj', and for raw recordings 'grade')
%   and their defaults; ARGS the caller's varargin. 'proj' must be true or
%   false, 'grade' a whole number from 0 up ([] leaves the grade stored).
%   An unknown name, an odd count, a name that is not text or a bad value is
%   zor:badArgument.
o = defaults;
n = numel(args);
if mod(n, 2) ~= 0
  base_fail('badArgument', file, 'options come in name-value pairs');
end
for k = 1:2:n
  name = args{k};
  if ~ischar(name)
    base_fail('badArgument', file, 'option names must be text');
  end
  key = lower(name);
  if ~isfield(defaults, key)
    base_fail('badArgument', file, 'unknown option ''%s''', name);
  end
  v = args{k + 1};
  if strcmp(key, 'proj')
    if ~(islogical(v) || isnumeric(v)) || ~isscalar(v) || ~(v == 0 || v == 1)
      base_fail('badArgument', file, 'proj must be true or false');
    end
    v = logical(v);
  elseif ~isempty(v)
    if ~isnumeric(v) || ~isscalar(v) || ~isreal(v) || v ~= round(v) || v < 0 || v > 32767
      base_fail('badArgument', file, 'grade must be a whole number from 0 to 32767');
    end
    v = double(v);
  end
  o.(key) = v;
end
end
