function mix = corr_mix(comp, U, cals)
% CORR_MIX  A correction as the engine applies it (engine/zor_mix.h): the
%   factors A (nchan x k) and B (k x nchan) of M = I + A * B, for the
%   compensation matrix COMP ([] for none) followed by the projection
%   I - U * U' (U nchan x nproj, possibly empty), so M = (I - U * U') * COMP;
%   CALS (one per channel, or [] where the data are already calibrated)
%   go with them. With R = COMP - I, nonzero only on the columns cs it
%   reads:
%     M = I + [R(:, cs), -U] * [I(cs, :); U' * COMP],
%   which keeps k (and the work a sample) to the reference channels and the
%   projection's directions. [] when there is nothing to apply.
n = size(U, 1);
if ~isempty(comp)
  n = size(comp, 1);
end
I = eye(n);
A = zeros(n, 0);
B = zeros(0, n);
if ~isempty(comp)
  R = comp - I;
  cs = find(any(R ~= 0, 1));
  A = R(:, cs);
  B = I(cs, :);
end
if ~isempty(U)
  A = [A, -U];
  if isempty(comp)
    B = [B; U'];
  else
    B = [B; U' * comp];
  end
end
if isempty(A)
  mix = [];
  return;
end
mix = struct('A', A, 'B', B);
if ~isempty(cals)
  mix.cals = reshape(cals, [], 1);
end
end
