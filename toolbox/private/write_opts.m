function o = write_opts(file, defaults, args)
% WRITE_OPTS  Name-value options of a writer: DEFAULTS is a struct of
%   the names it takes and their defaults; ARGS the caller's varargin. An
%   unknown name, an odd count or a name that is not text is
%   zor:badArgument. Every writer takes 'sync' (true: see WRITE_COMMIT);
%   'overwrite' and 'sync' must be true or false.
defaults.sync = true;
o = defaults;
n = numel(args);
if mod(n, 2) ~= 0
  base_fail('badArgument', file, 'options come in name-value pairs');
end
% Each flag is checked as it is set (the defaults are good): a loop over
% the flags afterwards costs more than the whole parse.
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
  if strcmp(key, 'overwrite') || strcmp(key, 'sync')
    if ~(islogical(v) || isnumeric(v)) || ~isscalar(v) || ~(v == 0 || v == 1)
      base_fail('badArgument', file, '%s must be true or false', key);
    end
    v = logical(v);
  end
  o.(key) = v;
end
end
