function v = ica_value(j)
% ICA_VALUE  A JSON value as the engine decodes it (fiff_engine 'load',
%   'ica'), made into the host value zor_read_ica gives: an integer (a
%   struct with the one field int) int64, objects (m x 2 cells) and lists
%   (m x 1 cells) with their values converted the same way, anything else
%   as it is. ica_json writes such values back.
if isstruct(j) && isfield(j, 'int')
  v = int64(j.int);
elseif iscell(j)
  v = j;
  col = size(j, 2);
  for k = 1:size(j, 1)
    v{k, col} = ica_value(j{k, col});
  end
else
  v = j;
end
end
