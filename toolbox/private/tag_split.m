function c = tag_split(s)
% TAG_SPLIT  A colon-separated name list as a 1 x n cell ('' gives none).
%   Split on the bytes themselves: names are Latin-1, which the host's
%   pattern functions may refuse as text.
if isempty(s)
  c = cell(1, 0);
  return;
end
s = reshape(s, 1, []);
cuts = [0 find(s == ':') numel(s) + 1];
c = mat2cell(s(s ~= ':'), 1, diff(cuts) - 1);   % all names at once
end
