function [P, nproj] = ica_projector(projs, ch_names)
% ICA_PROJECTOR  The projection operator of projectors over the channels
%   ch_names, as MNE's make_projector(projs, ch_names, include_active=True)
%   makes it (no bad channels): each vector taken at the channels it shares
%   with ch_names and scaled to unit length, the vectors orthogonalized by
%   an SVD that drops those below 1e-2 of the largest, P = I - U U'. nproj
%   is the number of vectors kept (P is the identity for none).
n = numel(ch_names);
vecs = zeros(n, 0);
for k = 1:numel(projs)
  d = projs(k).data;
  [hit, at] = ismember(ch_names, projs(k).col_names);
  v = zeros(n, size(d, 1));
  v(hit, :) = d(:, at(hit)).';
  for r = 1:size(v, 2)
    s = norm(v(:, r));
    if s > 0
      v(:, r) = v(:, r) / s;
    end
  end
  vecs = [vecs, v]; %#ok<AGROW>
end
P = eye(n);
nproj = 0;
if isempty(vecs) || ~any(vecs(:))
  return;
end
[U, S] = svd(vecs, 'econ');
s = diag(S);
nproj = sum(s / s(1) > 1e-2);
U = U(:, 1:nproj);
P = eye(n) - U * U.';
end
