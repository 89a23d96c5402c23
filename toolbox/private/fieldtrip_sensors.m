function [grad, elec] = fieldtrip_sensors(info, chantype, chanunit)
% FIELDTRIP_SENSORS  FieldTrip's grad and elec of an info, in cm.
%   [grad, elec] = fieldtrip_sensors(info, chantype, chanunit) describes the MEG
%   sensors in head coordinates (through dev_head_t; further into CTF head
%   coordinates when the info holds ctf_head_t, as FieldTrip does) and the
%   EEG electrodes, each from its channel's own position. Either is []
%   when the info has no such channels. CHANTYPE and CHANUNIT are the
%   header's, from fieldtrip_chantypes.
%   A CTF system (a channel with a CTF coil type) gets the coils of its
%   coil definitions and its compensation matrices as balance montages
%   (fieldtrip_coil_grad); a Neuromag-type one FieldTrip's model of its
%   coils with one balance montage a projector (fieldtrip_neuromag_grad);
%   any other (KIT, BTi/4D, Artemis, OPMs, ...), for which FieldTrip's own
%   FIFF reader gives no grad, the coils of its coil definitions with the
%   projector montages (fieldtrip_coil_grad).
k = base_kinds();
chs = info.chs;
kind = [chs.kind];
coil = mod([chs.coil_type], 65536);
% Each MEG and reference channel's coil frame: its axes ex, ey, ez and
% position as columns of a 4 x 4 transform, taken to head coordinates.
T = repmat(eye(4), [1 1 numel(chs)]);
sensors = find(kind == k.ch.meg | kind == k.ch.ref_meg);
for c = sensors
  loc = chs(c).loc;
  t = [loc(4:6) loc(7:9) loc(10:12) loc(1:3); 0 0 0 1];
  if ~isempty(info.dev_head_t)
    t = info.dev_head_t.trans * t;
  end
  if ~isempty(info.ctf_head_t)
    t = inv(info.ctf_head_t.trans) * t; %#ok<MINV> the product FieldTrip forms
  end
  T(:, :, c) = t;
end
if ~isempty(info.ctf_head_t)
  coordsys = 'ctf';
else
  coordsys = 'neuromag';
end
ctf = [k.coil.ctf_grad k.coil.ctf_ref_mag k.coil.ctf_ref_grad k.coil.ctf_offdiag_ref_grad];
if any(ismember(coil(sensors), ctf))
  grad = fieldtrip_coil_grad(info, chantype, chanunit, T, coordsys, true);
else
  grad = fieldtrip_neuromag_grad(info, T, coordsys);
  if isempty(grad)
    % A system FieldTrip's FIFF reader gives no grad for.
    grad = fieldtrip_coil_grad(info, chantype, chanunit, T, coordsys, false);
  end
end
eeg = find(kind == k.ch.eeg);
if isempty(eeg)
  elec = [];
else
  pos = zeros(numel(eeg), 3);
  for e = 1:numel(eeg)
    pos(e, :) = chs(eeg(e)).loc(1:3)';
  end
  elec = struct('elecpos', 100 * pos, 'unit', 'cm', 'label', {deblank(reshape(info.ch_names(eeg), [], 1))});
end
end
