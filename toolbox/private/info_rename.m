function names = info_rename(names, mapping)
% INFO_RENAME  Channel names stored cut to 15 characters, mapped back to the
%   whole names: mapping is the 2 x n cell of info_chs (cut over whole).
if isempty(mapping) || isempty(names)
  return;
end
[hit, at] = ismember(names, mapping(1, :));
names(hit) = mapping(2, at(hit));
end
