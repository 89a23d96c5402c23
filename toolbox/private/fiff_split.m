function c = fiff_split(s)
% FIFF_SPLIT  A colon-separated name list as a 1 x n cell ('' gives none).
if isempty(s)
  c = cell(1, 0);
  return;
end
c = strsplit(s, ':');
c = reshape(c, 1, []);
end
