function a = write_check_annotations(a, file)
% WRITE_CHECK_ANNOTATIONS  Refuse annotations that cannot be written
%   (zor:badArgument naming the field: the engine's checks, see
%   WRITE_ANNOTATIONS); [] gives none. Returns them with onset and
%   duration as columns and description as a column cell, and ch_names,
%   where given (a cell of n cells of channel names, {} for an annotation
%   of every channel), as a column cell of rows.
write_annotations(a, [], file);
if isempty(a)
  a = struct('onset', zeros(0, 1), 'duration', zeros(0, 1), 'description', {cell(0, 1)});
  return;
end
if isfield(a, 'ch_names')
  c = reshape(a.ch_names, [], 1);
  for k = 1:numel(c)
    c{k} = reshape(c{k}, 1, []);
    if isempty(c{k})
      c{k} = cell(1, 0);
    end
  end
  a.ch_names = c;
end
a.onset = double(a.onset(:));
a.duration = double(a.duration(:));
a.description = reshape(a.description, [], 1);
end
