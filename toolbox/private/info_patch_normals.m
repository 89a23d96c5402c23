function nn = info_patch_normals(src)
% INFO_PATCH_NORMALS  The normals of the sources in use, averaged over
%   their patches: nn = info_patch_normals(src) gives, for the source
%   spaces SRC (as the readers return them), MNE's normals with patch
%   statistics (use_cps), one row a source in use: the sum of the normals
%   of every point whose nearest source it is, made unit length; the
%   point's own normal when a space has no nearest points.
parts = cell(numel(src), 1);
for k = 1:numel(src)
  s = src(k);
  if isempty(s.nearest)
    parts{k} = s.nn(s.vertno, :);
  else
    S = sparse(s.nearest(:), (1:s.np).', 1, s.np, s.np);
    sums = S(s.vertno, :) * s.nn;
    parts{k} = bsxfun(@rdivide, sums, sqrt(sum(sums .^ 2, 2)));
  end
end
nn = vertcat(parts{:});
end
