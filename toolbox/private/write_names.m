function s = write_names(names)
% WRITE_NAMES  A cell of names as FIFF stores a name list: joined by colons
%   (what tag_split takes apart); '' for none.
if isempty(names)
  s = '';
  return;
end
s = sprintf('%s:', names{:});
s = s(1:end - 1);
end
