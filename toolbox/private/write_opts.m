function o = write_opts(file, defaults, args)
% WRITE_OPTS  Name-value options of a writer: DEFAULTS is a struct of
%   the names it takes and their defaults; ARGS the caller's varargin. An
%   unknown name, an odd count or a name that is not text is
%   zor:badArgument (BASE_OPTS). Every writer takes 'sync' (true: see WRITE_COMMIT);
%   'overwrite' and 'sync' must be true or false.
defaults.sync = true;
[o, keys, vals] = base_opts(file, defaults, args);
for k = 1:numel(keys)
  key = keys{k};
  if strcmp(key, 'overwrite') || strcmp(key, 'sync')
    v = vals{k};
    if ~(islogical(v) || isnumeric(v)) || ~isscalar(v) || ~(v == 0 || v == 1)
      base_fail('badArgument', file, '%s must be true or false', key);
    end
    o.(key) = logical(v);
  end
end
end
