function write_check_int(s, fields, file, at)
% WRITE_CHECK_INT  Refuse fields of the struct S that are not whole
%   numbers an int32 tag holds (zor:badArgument "<at>.<field> must be a
%   whole number", for FILE): the integers of a record (a point's kind and
%   ident, a surface's id and frame).
for f = fields
  v = s.(f{1});
  if ~isnumeric(v) || ~isscalar(v) || ~isreal(v) || v ~= round(v) || abs(v) > 2147483647
    base_fail('badArgument', file, '%s.%s must be a whole number', at, f{1});
  end
end
end
