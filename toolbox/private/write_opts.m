function o = write_opts(file, defaults, args)
% WRITE_OPTS  Name-value options of a writer: DEFAULTS is a struct of
%   the names it takes and their defaults; ARGS the caller's varargin. An
%   unknown name, an odd count or a name that is not text is
%   zor:badArgument. 'overwrite' must be true or false.
o = defaults;
if mod(numel(args), 2) ~= 0
  base_fail('badArgument', file, 'options come in name-value pairs');
end
for k = 1:2:numel(args)
  name = args{k};
  if ~ischar(name) || ~isfield(defaults, lower(name))
    if ischar(name)
      base_fail('badArgument', file, 'unknown option ''%s''', name);
    end
    base_fail('badArgument', file, 'option names must be text');
  end
  o.(lower(name)) = args{k + 1};
end
if isfield(o, 'overwrite')
  v = o.overwrite;
  if ~(islogical(v) || isnumeric(v)) || ~isscalar(v) || ~(v == 0 || v == 1)
    base_fail('badArgument', file, 'overwrite must be true or false');
  end
  o.overwrite = logical(v);
end
end
