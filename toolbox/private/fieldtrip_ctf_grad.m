function grad = fieldtrip_ctf_grad(info, chantype, T, coordsys)
% FIELDTRIP_CTF_GRAD  The grad of a CTF system in FIFF, as FieldTrip's CTF
%   dataset reader gives it.
%   grad = fieldtrip_ctf_grad(info, chantype, T, coordsys) lists the MEG
%   channels and then the reference channels, each with the integration
%   points of its coil type at the simplest accuracy of MNE's coil
%   definitions (axial gradiometer: two coils 50 mm apart, weights +1 and
%   -1; reference magnetometer: one coil; reference gradiometers: two
%   coils 78.6 mm apart along the normal, or 78.6 mm apart along x for the
%   off-diagonal kind), positions in cm, T each channel's coil frame (see
%   fieldtrip_sensors). Each compensation matrix of the info of grade 1,
%   2 or 3 becomes the balance montage G1BR, G2BR or G3BR: over its
%   compensated channels and its reference channels,
%   [I -C; 0 I] with C the (calibrated) matrix. The grade the data are
%   stored at (the coil types' upper 16 bits) names balance.current and is
%   applied to grad.tra, so that ft_denoise_synthetic can take the data to
%   another grade (a matrix whose size does not fit its channel names, or
%   that holds values that are not finite, is left out with the warning
%   zor:badCompensation). grad.type is 'ctf64', 'ctf151' or 'ctf275' by the
%   number of MEG channels, else 'ctf'.
k = base_kinds();
chs = info.chs;
kind = [chs.kind];
coil = mod([chs.coil_type], 65536);
meg = find(kind == k.ch.meg & coil == k.coil.ctf_grad);
ref = find(kind == k.ch.ref_meg & ismember(coil, [k.coil.ctf_ref_mag k.coil.ctf_ref_grad k.coil.ctf_offdiag_ref_grad]));
chans = [meg ref];
pos = cell(numel(chans), 1);
ori = cell(numel(chans), 1);
weights = cell(numel(chans), 1);
for i = 1:numel(chans)
  c = chans(i);
  switch coil(c)
    case k.coil.ctf_grad
      p = [0 0 0; 0 0 0.05];
      w = [1 -1];
    case k.coil.ctf_ref_mag
      p = [0 0 0];
      w = 1;
    case k.coil.ctf_ref_grad
      p = [0 0 0; 0 0 0.0786];
      w = [1 -1];
    otherwise
      p = [0.0393 0 0; -0.0393 0 0];
      w = [1 -1];
  end
  t = T(:, :, c);
  pos{i} = 100 * (p * t(1:3, 1:3)' + repmat(t(1:3, 4)', size(p, 1), 1));
  ori{i} = repmat(t(1:3, 3)', size(p, 1), 1);
  weights{i} = w;
end
ncoil = sum(cellfun(@numel, weights));
tra = zeros(numel(chans), ncoil);
at = 0;
for i = 1:numel(chans)
  tra(i, at + (1:numel(weights{i}))) = weights{i};
  at = at + numel(weights{i});
end
grad = struct();
grad.coilpos = cat(1, pos{:});
grad.coilori = cat(1, ori{:});
grad.tra = tra;
grad.unit = 'cm';
grad.label = reshape(info.ch_names(chans), [], 1);
grad.chantype = reshape(chantype(chans), [], 1);
grad.chanunit = repmat({'T'}, numel(chans), 1);
grad.coordsys = coordsys;
switch numel(meg)
  case 64
    grad.type = 'ctf64';
  case 151
    grad.type = 'ctf151';
  case 275
    grad.type = 'ctf275';
  otherwise
    grad.type = 'ctf';
end
grad.balance = struct();
names = {'G1BR', 'G2BR', 'G3BR'};
for c = 1:numel(info.comps)
  comp = info.comps(c);
  if ~any(comp.kind == 1:3)
    continue;
  end
  d = comp.data;
  rows = reshape(d.row_names, [], 1);
  cols = reshape(d.col_names, [], 1);
  nr = numel(rows);
  nc = numel(cols);
  if ~isequal(size(d.data), [nr nc]) || ~all(isfinite(d.data(:)))
    base_warn('badCompensation', '', ['the compensation matrix of grade %d holds %d x %d values for %d x %d ' ...
              'channel names, or values that are not finite: it is left out of grad.balance'], ...
              comp.kind, size(d.data, 1), size(d.data, 2), nr, nc);
    continue;
  end
  labels = [rows; cols];
  grad.balance.(names{comp.kind}) = struct('labelold', {labels}, 'labelnew', {labels}, ...
    'tra', [eye(nr) -d.data; zeros(nc, nr) eye(nc)]);
end
grade = unique(floor([chs(meg).coil_type] / 65536));
grad.balance.current = {};
if isscalar(grade) && any(grade == 1:3) && isfield(grad.balance, names{grade})
  % The stored grade applied to the coils: the montage over the grad's own
  % channels, those outside it kept as they are.
  m = grad.balance.(names{grade});
  [in, at] = ismember(grad.label, m.labelold);
  M = eye(numel(chans));
  M(in, in) = m.tra(at(in), at(in));
  grad.tra = M * grad.tra;
  grad.balance.current = names(grade);
end
end
