function a = write_check_annotations(a, file)
% WRITE_CHECK_ANNOTATIONS  Refuse annotations that cannot be written
%   (zor:badArgument naming the field); [] gives none. Returns them with
%   onset and duration as columns and description as a column cell, and
%   ch_names, where given (a cell of n cells of channel names, {} for an
%   annotation of every channel), as a column cell of rows.
if isempty(a)
  a = struct('onset', zeros(0, 1), 'duration', zeros(0, 1), 'description', {cell(0, 1)});
  return;
end
if ~isstruct(a) || numel(a) ~= 1 || ~all(isfield(a, {'onset', 'duration', 'description'}))
  base_fail('badArgument', file, 'annotations must be a struct of onset, duration and description');
end
n = numel(a.onset);
if ~isnumeric(a.onset) || ~isreal(a.onset) || any(~isfinite(a.onset(:)))
  base_fail('badArgument', file, 'annotations.onset must hold finite numbers');
end
if ~isnumeric(a.duration) || numel(a.duration) ~= n || any(~isfinite(a.duration(:))) || any(a.duration(:) < 0)
  base_fail('badArgument', file, 'annotations.duration must hold %d finite durations of at least 0', n);
end
if ~iscellstr(a.description) || numel(a.description) ~= n
  base_fail('badArgument', file, 'annotations.description must be a cell of %d texts', n);
end
if isfield(a, 'ch_names')
  c = a.ch_names;
  if ~iscell(c) || numel(c) ~= n || ~all(cellfun(@(x) iscellstr(x) || (isnumeric(x) && isempty(x)), c(:)))
    base_fail('badArgument', file, 'annotations.ch_names must be a cell of %d cells of channel names', n);
  end
  for k = 1:n
    if isempty(c{k})
      c{k} = cell(1, 0);
    elseif any(cellfun(@(x) size(x, 1) > 1, c{k}))
      base_fail('badArgument', file, 'annotations.ch_names{%d} must hold char rows', k);
    else
      c{k} = reshape(c{k}, 1, []);
    end
  end
  a.ch_names = reshape(c, [], 1);
end
a.onset = double(a.onset(:));
a.duration = double(a.duration(:));
a.description = reshape(a.description, [], 1);
end
