function s = info_empty(fields)
% INFO_EMPTY  A 0 x 0 struct array with the fields named in the cell
%   FIELDS: an info list that the file does not hold.
args = cell(2, numel(fields));
args(1, :) = fields;
args(2, :) = {{}};
s = struct(args{:});
end
