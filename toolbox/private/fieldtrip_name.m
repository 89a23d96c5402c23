function name = fieldtrip_name(text)
% FIELDTRIP_NAME  A struct field name made of a text as FieldTrip makes it.
%   name = fieldtrip_name(text): lower case, every character that is not an
%   ASCII letter, digit or '_' made '_', leading and trailing '_' removed, an 'x'
%   before a leading digit, at most 63 characters ('x' for an empty text).
name = lower(text);
name(~((name >= 'a' & name <= 'z') | (name >= '0' & name <= '9') | name == '_')) = '_';
name = regexprep(name, '^_+|_+$', '');
if isempty(name)
  name = 'x';
end
if name(1) >= '0' && name(1) <= '9'
  name = ['x' name];
end
name = name(1:min(end, 63));
end
