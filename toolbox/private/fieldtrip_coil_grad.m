function grad = fieldtrip_coil_grad(info, chantype, chanunit, T, coordsys, ctf)
% FIELDTRIP_COIL_GRAD  A grad of the MEG and reference channels from their
%   coil definitions: CTF's as FieldTrip's CTF dataset reader gives it, and
%   other systems FieldTrip's FIFF reader gives none for (KIT, BTi/4D,
%   Artemis, BabyMEG, KRISS, Compumedics, OPMs).
%   grad = fieldtrip_coil_grad(info, chantype, chanunit, T, coordsys, ctf)
%   lists the MEG channels and then the reference channels of a coil type
%   it knows, each with the integration points of the simplest accuracy of
%   MNE's coil definitions (fieldtrip_coil_points), positions in cm, T each
%   channel's coil frame in the target coordinates (see fieldtrip_sensors),
%   CHANTYPE and CHANUNIT the header's. [] without such channels.
%   With CTF true, each compensation matrix of the info of grade 1, 2 or 3
%   becomes the balance montage G1BR, G2BR or G3BR: over its compensated
%   channels and its reference channels, [I -C; 0 I] with C the
%   (calibrated) matrix. The grade the data are stored at (the coil types'
%   upper 16 bits) names balance.current and is applied to grad.tra, so
%   that ft_denoise_synthetic can take the data to another grade (a matrix
%   whose size does not fit its channel names, or that holds values that
%   are not finite, is left out with the warning zor:badCompensation).
%   grad.type is then 'ctf64', 'ctf151' or 'ctf275' by the number of MEG
%   channels, else 'ctf'. Otherwise balance holds one montage a projector
%   (fieldtrip_projector) and FieldTrip names the type.
k = base_kinds();
chs = info.chs;
kind = [chs.kind];
known = false(1, numel(chs));
for c = find(kind == k.ch.meg | kind == k.ch.ref_meg)
  known(c) = ~isempty(fieldtrip_coil_points(mod(chs(c).coil_type, 65536)));
end
meg = find(known & kind == k.ch.meg);
ref = find(known & kind == k.ch.ref_meg);
chans = [meg ref];
if isempty(chans)
  grad = [];
  return;
end
pos = cell(numel(chans), 1);
ori = cell(numel(chans), 1);
weights = cell(numel(chans), 1);
for i = 1:numel(chans)
  c = chans(i);
  [p, w] = fieldtrip_coil_points(mod(chs(c).coil_type, 65536));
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
grad.chanunit = reshape(chanunit(chans), [], 1);
grad.coordsys = coordsys;
if ~ctf
  grad.balance = fieldtrip_projector(info);
  return;
end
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
