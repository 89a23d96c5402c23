function nn = anat_surf_normals(rr, tris)
% ANAT_SURF_NORMALS  Vertex normals of a triangulated surface, for surfaces
%   stored without them: each triangle's unit normal (the cross product of
%   its edges from the first corner, scaled to length one) is added to its
%   three corners, corner column by corner column, and the sums are scaled
%   to length one. Zero vectors stay zero. rr is np x 3, tris ntri x 3
%   (1-based, checked by the caller); nn is np x 3.
n = size(rr, 1);
r1 = rr(tris(:, 1), :);
a = rr(tris(:, 2), :) - r1;
b = rr(tris(:, 3), :) - r1;
tn = [a(:, 2) .* b(:, 3) - a(:, 3) .* b(:, 2), ...
      a(:, 3) .* b(:, 1) - a(:, 1) .* b(:, 3), ...
      a(:, 1) .* b(:, 2) - a(:, 2) .* b(:, 1)];
tn = unit_rows(tn);
nn = zeros(n, 3);
for corner = 1:3
  for c = 1:3
    nn(:, c) = nn(:, c) + accumarray(tris(:, corner), tn(:, c), [n 1]);
  end
end
nn = unit_rows(nn);
end

function v = unit_rows(v)
len = sqrt(v(:, 1) .^ 2 + v(:, 2) .^ 2 + v(:, 3) .^ 2);
ok = len > 0;
v(ok, :) = bsxfun(@rdivide, v(ok, :), len(ok));
end
