function [s, found] = fiff_info_fields(f, b, table)
% FIFF_INFO_FIELDS  The tags that block b of F holds itself, read into a
%   struct by a table of {tag kind, field name, 'scalar' or 'value'} rows.
%   Every field of the table is present: the value of the last tag of its
%   kind (FIFF_INFO_VALUE; 'scalar' keeps the first number), or [] when the
%   block holds none. found is the number of fields that were read.
tags = fiff_in(f, b);
k = f.kind(tags);
s = struct();
found = 0;
for r = 1:size(table, 1)
  i = tags(find(k == table{r, 1}, 1, 'last'));
  v = fiff_info_value(f, i);
  if ~isempty(i)
    found = found + 1;
    if strcmp(table{r, 3}, 'scalar') && isnumeric(v) && ~isempty(v)
      v = v(1);
    end
  end
  s.(table{r, 2}) = v;
end
end
