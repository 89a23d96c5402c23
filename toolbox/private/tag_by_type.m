function v = tag_by_type(f, i)
% TAG_BY_TYPE  The value of tag i of F decoded by its stored type, as
%   MNE's read_tag gives it (numbers as doubles):
%     string              char row
%     id struct           struct version, machid (1 x 2), secs, usecs
%     coordinate trans    struct from, to, trans (4 x 4)
%     digitized point     struct kind, ident, r (3 x 1), coord_frame (0:
%                         a point read alone has no frame)
%     Julian day          [year month day]
%     dense matrix        the stored shape (rows x columns for 2-D)
%     sparse matrix       host sparse double
%     other numbers       a row of the values
%   With i empty the value is [].
if isempty(i)
  v = [];
  return;
end
i = i(1);
K = base_kinds();
t = f.type(i);
switch t
  case K.type.string
    v = tag_string(f, i);
  case K.type.id_struct
    v = tag_id(f, i);
  case K.type.coord_trans_struct
    v = tag_trans(f, i);
  case K.type.dig_point_struct
    v = tag_dig_points(f, i, K.coord.unknown);
  case K.type.julian
    % Day 2440588 of the Julian count is 1 January 1970.
    day = tag_value(f, i, []);
    if isempty(day)
      v = [];
      return;
    end
    v = datevec(day(1) - 2440588 + datenum(1970, 1, 1));
    v = v(1:3);
  otherwise
    switch tag_matrix_type(t)
      case 'dense'
        [M, dims] = tag_matrix(f, i);
        if numel(dims) == 1
          v = reshape(M, 1, []);
        elseif numel(dims) == 2
          v = M.';
        else
          v = permute(M, numel(dims):-1:1);
        end
      case {'ccs', 'rcs'}
        v = tag_sparse(f, i);
      otherwise
        v = reshape(tag_value(f, i, []), 1, []);
    end
end
end
