function dig = tag_dig_points(f, idx, frame)
% TAG_DIG_POINTS  The digitized points of tags idx of F (kept tags of 20
%   bytes: kind, ident, r as 3 floats) as a 1 x n struct array with fields
%   kind, ident, r (3 x 1, m) and coord_frame (FRAME for every point).
dig = struct('kind', {}, 'ident', {}, 'r', {}, 'coord_frame', {});
if isempty(idx)
  return;
end
check_need(f, idx, 20, 'digitized point');
P = zor_core(15, f.B, f.bpos(idx));
r = mat2cell(P(3:5, :), 3, ones(1, numel(idx)));
dig = struct('kind', num2cell(P(1, :)), 'ident', num2cell(P(2, :)), 'r', r, ...
             'coord_frame', frame);
end
