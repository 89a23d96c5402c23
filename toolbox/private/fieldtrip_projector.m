function balance = fieldtrip_projector(info)
% FIELDTRIP_PROJECTOR  The projectors of an info as FieldTrip's balance
%   montages.
%   balance = fieldtrip_projector(info) gives a struct with current = {}
%   and one montage a projector, named by fieldtrip_name of its
%   description (a later one of the same name replaces an earlier, as in
%   FieldTrip): tra the projector I - U*U' over all channels (U an
%   orthonormal basis of its own vectors, each scaled to unit length
%   first, with the columns whose singular value falls below 1 % of the
%   largest dropped; no channel left out as bad; all NaN for a projector
%   that holds values that are not finite or more or fewer columns
%   than names), labelorg and labelnew the
%   channel names. FieldTrip's ft_denoise_ssp applies them.
balance = struct('current', {{}});
names = info.ch_names;
for p = 1:numel(info.projs)
  montage = struct('tra', fieldtrip_one_projector(info.projs(p), names), 'labelorg', {names}, 'labelnew', {names});
  balance.(fieldtrip_name(info.projs(p).desc)) = montage;
end
end

function P = fieldtrip_one_projector(proj, names)
n = numel(names);
if size(proj.data, 2) ~= numel(proj.col_names)
  P = NaN(n);            % a damaged projector: a montage nothing can use
  return;
end
[found, col] = ismember(names, proj.col_names);
vecs = zeros(n, size(proj.data, 1));
vecs(found, :) = proj.data(:, col(found))';
for v = 1:size(vecs, 2)
  len = sqrt(vecs(:, v)' * vecs(:, v));
  if len > 0
    vecs(:, v) = vecs(:, v) / len;
  end
end
P = eye(n);
if ~all(isfinite(vecs(:)))
  P(:) = NaN;            % a damaged projector: a montage nothing can use
  return;
end
if ~any(vecs(:))
  return;
end
[U, S] = svd(vecs, 0);
s = diag(S);
U = U(:, s / s(1) >= 1e-2);
P = P - U * U';
end
