function [p, w] = fieldtrip_coil_points(coil)
% FIELDTRIP_COIL_POINTS  The integration points of a coil type, at the
%   simplest accuracy of MNE's coil definitions (its coil_def.dat).
%   [p, w] = fieldtrip_coil_points(coil) gives the points' positions in the
%   coil's own frame (n x 3, m; every point's normal is the frame's z axis)
%   and their weights (1 x n); [] for a coil type without a definition
%   here (the Neuromag planar gradiometers, which FieldTrip models in its
%   own way, see fieldtrip_neuromag_grad).
k = base_kinds();
% One point: magnetometers and reference magnetometers (point, Vectorview
% T4, Magnes, Magnes and CTF and KIT references, BabyMEG, Artemis
% reference, QuSpin, FieldLine and Kernel OPMs).
points = [2000 3022 3023 3024 3025 4001 4003 k.coil.ctf_ref_mag 6002 7002 7003 7004 7502 8001 8002 8101 8201];
% Two points along the normal, weights +1 and -1, and their baselines (m):
% axial and diagonal reference gradiometers.
axial = [4002 0.05; 4004 0.135; k.coil.ctf_grad 0.05; k.coil.ctf_ref_grad 0.0786; 6001 0.05; ...
         k.coil.babysquid 0.05; 9001 0.05; 7501 0.0574; 7503 0.03; 9101 0.05; 9102 0.047];
% Two points either side of the centre along x: off-diagonal references.
offdiag = [4005 0.0675; k.coil.ctf_offdiag_ref_grad 0.0393];
if any(coil == points)
  p = [0 0 0];
  w = 1;
elseif any(coil == axial(:, 1))
  p = [0 0 0; 0 0 axial(coil == axial(:, 1), 2)];
  w = [1 -1];
elseif any(coil == offdiag(:, 1))
  x = offdiag(coil == offdiag(:, 1), 2);
  p = [x 0 0; -x 0 0];
  w = [1 -1];
else
  p = [];
  w = [];
end
end
