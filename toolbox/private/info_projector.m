function [P, ncomp] = info_projector(projs, names)
% INFO_PROJECTOR  The projector of a set of SSP projectors on given
%   channels: [P, ncomp] = info_projector(projs, names) is MNE's
%   make_projector: every projector's vectors on the channels NAMES
%   (active or not), each made unit length; P = I - U U', the projector
%   onto what is orthogonal to the NCOMP singular vectors U whose singular
%   values exceed 1 % of the largest (P = I, ncomp = 0 when no vector is
%   left). Repeated channel names within a projector are zor:badArgument.
n = numel(names);
P = eye(n);
ncomp = 0;
vecs = zeros(n, 0);
nonzero = 0;
for k = 1:numel(projs)
  p = projs(k);
  cols = p.col_names;
  if numel(unique(cols)) ~= numel(cols)
    base_fail('badArgument', '', 'the channel names of projector %d (%s) repeat', k, p.desc);
  end
  [hit, at] = ismember(names, cols);
  v = zeros(n, size(p.data, 1));
  v(hit, :) = p.data(:, at(hit)).';
  for j = 1:size(v, 2)
    len = norm(v(:, j));
    if len > 0
      v(:, j) = v(:, j) / len;
      nonzero = nonzero + 1;
    end
  end
  vecs = [vecs v]; %#ok<AGROW>
end
if nonzero == 0
  return;
end
[U, S] = svd(vecs, 'econ');
S = diag(S);
ncomp = sum(S / S(1) > 1e-2);
U = U(:, 1:ncomp);
P = P - U * U.';
end
