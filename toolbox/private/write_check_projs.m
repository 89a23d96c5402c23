function write_check_projs(projs, file, what)
% WRITE_CHECK_PROJS  Refuse projectors that cannot be written (zor:badArgument
%   naming the field WHAT(k).field).
if ~isstruct(projs) || ~all(isfield(projs, {'desc', 'kind', 'active', 'col_names', 'data'}))
  base_fail('badArgument', file, '%s must be a struct array with desc, kind, active, col_names and data', what);
end
for k = 1:numel(projs)
  p = projs(k);
  if ~ischar(p.desc)
    base_fail('badArgument', file, '%s(%d).desc must be text', what, k);
  end
  if ~iscellstr(p.col_names)
    base_fail('badArgument', file, '%s(%d).col_names must be a cell of names', what, k);
  end
  if ~isnumeric(p.data) || ~isreal(p.data) || ndims(p.data) ~= 2 || size(p.data, 2) ~= numel(p.col_names)
    base_fail('badArgument', file, '%s(%d).data must be a real matrix of %d columns (col_names)', ...
              what, k, numel(p.col_names));
  end
  if ~isnumeric(p.kind) || ~isscalar(p.kind)
    base_fail('badArgument', file, '%s(%d).kind must be a number', what, k);
  end
end
end
