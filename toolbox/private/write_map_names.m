function out = write_map_names(names, ch_names, cut)
% WRITE_MAP_NAMES  NAMES with every channel name of CH_NAMES replaced by its
%   stored form CUT (see WRITE_SHORT_NAMES); other names stay.
out = reshape(names, 1, []);
if isempty(out) || isempty(ch_names)
  return;
end
[found, at] = ismember(out, ch_names);
out(found) = cut(at(found));
end
