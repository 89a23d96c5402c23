function out = fiff_map_names(names, ch_names, cut)
% FIFF_MAP_NAMES  NAMES with every channel name of CH_NAMES replaced by its
%   stored form CUT (see FIFF_SHORT_NAMES); other names stay.
out = reshape(names, 1, []);
if isempty(out) || isempty(ch_names)
  return;
end
[found, at] = ismember(out, ch_names);
out(found) = cut(at(found));
end
