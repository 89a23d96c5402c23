function grad = fieldtrip_neuromag_grad(info, T, coordsys)
% FIELDTRIP_NEUROMAG_GRAD  FieldTrip's grad of Neuromag-type MEG channels.
%   grad = fieldtrip_neuromag_grad(info, T, coordsys) models, as FieldTrip
%   does for a FIFF file (with its default coil accuracy), a magnetometer
%   as one coil 0.3 mm along its normal, a planar gradiometer as two coils
%   8.4 mm either side of its centre along its x axis (weights -1, +1) and
%   a BabySQUID axial gradiometer as two coils 50 mm apart (+1, -1), in cm;
%   T holds each channel's coil frame in the target coordinates (see
%   fieldtrip_sensors). Channels of other coil types are left out. balance
%   holds one montage a projector (fieldtrip_projector). [] without such
%   channels.
k = base_kinds();
coil = mod([info.chs.coil_type], 65536);
mags = [k.coil.vv_mag_t1 k.coil.vv_mag_t2 k.coil.vv_mag_t3 k.coil.np_mag];
planars = [k.coil.vv_planar_t1 k.coil.vv_planar_t2 k.coil.vv_planar_t3 k.coil.neuromag122];
isMag = ismember(coil, mags);
isPlanar = ismember(coil, planars);
isAxial = coil == k.coil.babysquid;
chans = find(isMag | isPlanar | isAxial);
if isempty(chans)
  grad = [];
  return;
end
ncoil = sum(isMag) + 2 * sum(isPlanar | isAxial);
coilpos = zeros(ncoil, 3);
coilori = zeros(ncoil, 3);
tra = zeros(numel(chans), ncoil);
types = cell(numel(chans), 1);
at = 0;
for i = 1:numel(chans)
  t = T(:, :, chans(i));
  ex = t(1:3, 1)';
  ez = t(1:3, 3)';
  r = t(1:3, 4)';
  if isMag(chans(i))
    coilpos(at + 1, :) = r + 0.0003 * ez;
    coilori(at + 1, :) = ez;
    tra(i, at + 1) = 1;
    at = at + 1;
    types{i} = 'megmag';
  elseif isPlanar(chans(i))
    coilpos(at + 1, :) = 0.0003 * ez + r - 0.0084 * ex;
    coilpos(at + 2, :) = 0.0003 * ez + r + 0.0084 * ex;
    coilori(at + (1:2), :) = [ez; ez];
    tra(i, at + (1:2)) = [-1 1];
    at = at + 2;
    types{i} = 'megplanar';
  else
    coilpos(at + 1, :) = r;
    coilpos(at + 2, :) = r + 0.050 * ez;
    coilori(at + (1:2), :) = [ez; ez];
    tra(i, at + (1:2)) = [1 -1];
    at = at + 2;
    types{i} = 'megaxial';
  end
end
grad = struct();
grad.coilpos = 100 * coilpos;
grad.coilori = coilori;
grad.tra = tra;
grad.unit = 'cm';
grad.label = deblank(reshape(info.ch_names(chans), [], 1));
grad.chantype = types;
grad.coordsys = coordsys;
nPlanar = sum(isPlanar);
nMag = sum(isMag);
if any(isAxial)
  grad.type = 'babysquid74';
elseif nPlanar > 122 && nMag > 0
  grad.type = 'neuromag306';
elseif nPlanar <= 122 && nMag == 0
  grad.type = 'neuromag122';
end
grad.balance = fieldtrip_projector(info);
end
