function c = fiff_split(s)
% FIFF_SPLIT  A colon-separated name list as a 1 x n cell ('' gives none).
%   Split on the bytes themselves: names are Latin-1, which the host's
%   pattern functions may refuse as text.
if isempty(s)
  c = cell(1, 0);
  return;
end
cuts = [0 find(s == ':') numel(s) + 1];
c = cell(1, numel(cuts) - 1);
for k = 1:numel(c)
  c{k} = s(cuts(k) + 1:cuts(k + 1) - 1);
end
end
