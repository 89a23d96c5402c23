function [cut, mapped] = write_short_names(names)
% WRITE_SHORT_NAMES  The channel names as a channel record stores them: cut
%   to 15 characters and made unique as MNE makes them. Names that are
%   alike after the cut get '-0', '-1', ... (or '-a', '-b', ... when a
%   number is taken) behind a stem short enough for the whole to fit in 15
%   characters. mapped is true when any name changed: then the whole names
%   go into extended channel blocks.
names = reshape(names, 1, []);
cut = names;
long = cellfun(@numel, names) > 15;
cut(long) = cellfun(@(s) s(1:15), names(long), 'UniformOutput', false);
[u, ~, j] = unique(cut);
counts = accumarray(j(:), 1);
for d = find(counts > 1)'
  stem = u{d};
  at = find(j(:)' == d);
  keep = min(numel(stem), 15 - 1 - ceil(log10(numel(at))));
  stem = stem(1:keep);
  for idx = 1:numel(at)
    cands = [{sprintf('%s-%d', stem, idx - 1)}, ...
             arrayfun(@(c) sprintf('%s-%c', stem, c), 'a':'z', 'UniformOutput', false)];
    taken = ismember(cands, cut);
    first = find(~taken, 1);
    if isempty(first)
      error('zor:badArgument', 'channel name %s: no unique 15-character form is left', names{at(idx)});
    end
    cut{at(idx)} = cands{first};
  end
end
mapped = ~isequal(cut, names);
end
