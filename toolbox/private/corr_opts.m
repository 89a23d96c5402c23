function o = corr_opts(file, defaults, args)
% CORR_OPTS  Name-value options of a reader's corrections: DEFAULTS is a
%   struct of the names it takes ('proj', and for raw recordings 'grade')
%   and their defaults; ARGS the caller's varargin (BASE_OPTS). 'proj' must
%   be true or false, 'grade' a whole number from 0 up ([] leaves the grade
%   stored). A bad value is zor:badArgument.
[o, keys, vals] = base_opts(file, defaults, args);
for k = 1:numel(keys)
  v = vals{k};
  if strcmp(keys{k}, 'proj')
    if ~(islogical(v) || isnumeric(v)) || ~isscalar(v) || ~(v == 0 || v == 1)
      base_fail('badArgument', file, 'proj must be true or false');
    end
    o.proj = logical(v);
  elseif ~isempty(v)
    if ~isnumeric(v) || ~isscalar(v) || ~isreal(v) || v ~= round(v) || v < 0 || v > 32767
      base_fail('badArgument', file, 'grade must be a whole number from 0 to 32767');
    end
    o.grade = double(v);
  end
end
end
