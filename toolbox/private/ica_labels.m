function out = ica_labels(labels, shift)
% ICA_LABELS  MNE's labels_ (an m x 2 cell of label and component list)
%   with every index moved by shift: +1 reading (MNE's 0-based indices
%   become 1-based), -1 writing. The lists come as 1 x j int64 rows; [] or
%   a 0 x 2 cell is no labels.
if isempty(labels)
  out = cell(0, 2);
  return;
end
out = labels;
for k = 1:size(labels, 1)
  x = labels{k, 2};
  if iscell(x)   % a list as decoded: m x 1 cell of integers
    x = [x{:}];
  end
  out{k, 2} = reshape(int64(x), 1, []) + int64(shift);
end
end
