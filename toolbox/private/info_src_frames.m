function [t, src] = info_src_frames(t, turn, src, move, frame, file)
% INFO_SRC_FRAMES  The MRI-to-head transform and the source spaces of a
%   forward solution or inverse operator, as MNE has them once read.
%   [t, src] = info_src_frames(t, turn, src, move, frame, file): t is the
%   stored transform of the parent MRI block, turned round (inverted) when
%   turn, as it is stored from head to MRI; src the source spaces in their
%   stored frames, each moved into the solution's frame `frame` where
%   move(k) says so (1: by t, -1: by its inverse): points moved and normals
%   turned. What the engine readers leave to the host, whose own linear
%   algebra (an inverse, products with a rotation) decides the last bits.
%   A transform that cannot be inverted is zor:badStructure.
if turn
  info_src_invertible(t.trans, file, 'head-to-MRI');
  t = struct('from', t.to, 'to', t.from, 'trans', inv(t.trans));
end
for k = find(move)
  T = t.trans;
  if move(k) < 0
    info_src_invertible(T, file, 'MRI-to-head');
    T = inv(T);
  end
  R = T(1:3, 1:3);
  src(k).rr = bsxfun(@plus, src(k).rr * R.', T(1:3, 4).');
  src(k).nn = src(k).nn * R.';
  src(k).coord_frame = frame;
end
end

function info_src_invertible(T, file, what)
if ~all(isfinite(T(:))) || rcond(T) < eps
  base_fail('badStructure', file, 'the %s transform cannot be turned round (it is singular)', what);
end
end
