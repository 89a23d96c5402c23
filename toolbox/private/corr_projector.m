function U = corr_projector(info, file)
% CORR_PROJECTOR  The orthonormal basis U (nchan x nproj) of the projectors
%   of INFO, as MNE's make_projector(info['projs'], info['ch_names'],
%   info['bads'], include_active=True) makes it: every projector's vectors
%   on the channels of the info that it names and that are not bad, each
%   scaled to unit length (a vector that loses more than 10 % of its length
%   that way gives the warning zor:projReduced, as MNE warns, but for an
%   average EEG reference of more than one channel), then orthogonalised
%   by a singular value decomposition that keeps the directions whose
%   singular value is above 1e-2 of the largest. The projection is then
%   I - U * U'. Empty (nchan x 0) when no vector touches the channels.
%   Errors: zor:badStructure (a projector names a channel twice, or leaves
%   no dimension of the data).
EEG_AVREF = 10;     % MNE's projection kind of an average EEG reference
nchan = info.nchan;
U = zeros(nchan, 0);
projs = info.projs;
if isempty(projs)
  return;
end
good = ~ismember(info.ch_names, info.bads);
vecs = cell(1, numel(projs));
nonzero = 0;
for k = 1:numel(projs)
  p = projs(k);
  names = p.col_names;
  if numel(unique(names)) ~= numel(names)
    base_fail('badStructure', file, 'projector %d (%s) names a channel twice', k, p.desc);
  end
  [hit, at] = ismember(info.ch_names, names);
  sel = find(hit & good);
  v = zeros(nchan, size(p.data, 1));
  v(sel, :) = p.data(:, at(sel)).';
  for r = 1:size(v, 2)
    psize = norm(v(:, r));
    if psize > 0
      if psize < 0.9 && (p.kind ~= EEG_AVREF || numel(sel) == 1)
        base_warn('projReduced', file, ['projection vector ''%s'' is reduced to %.2f%% of its length ' ...
                  'on the %d of its %d channels that are good channels of the data'], ...
                  p.desc, 100 * psize, numel(sel), nnz(any(p.data ~= 0, 1)));
      end
      v(:, r) = v(:, r) / psize;
      nonzero = nonzero + 1;
    end
  end
  vecs{k} = v;
end
if nonzero == 0
  return;
end
vecs = [vecs{:}];
[W, S] = svd(vecs, 'econ');
s = diag(S);
nproj = sum(s / s(1) > 1e-2);
U = W(:, 1:nproj);
if nproj >= nchan
  base_fail('badStructure', file, '%d projection directions on %d channels leave no dimension of the data', ...
            nproj, nchan);
end
end
