function [Ti, rc] = write_trans_inverse(t, invertible)
% WRITE_TRANS_INVERSE  The inverse of a transform that its transformation
%   tag stores beside the matrix, made in the host as MNE makes it
%   (T \ eye(4), the LU solve numpy's inv does, so that they agree to the
%   bit), for the engine's writers to store. Ti = write_trans_inverse(t):
%   t a struct with trans, a real 4 x 4 matrix of doubles or singles; Ti is
%   [] for anything else (which the engine refuses, naming the field).
%   [Ti, rc] = write_trans_inverse(t, true) makes it only of a finite matrix
%   whose reciprocal condition number rc is at least eps (rc is 0 when it
%   cannot be had), so that a transform refused as singular makes no
%   warning.
if nargin < 2
  invertible = false;
end
Ti = [];
rc = 0;
if ~(isstruct(t) && numel(t) == 1 && isfield(t, 'trans'))
  return;
end
T = t.trans;
if ~(isfloat(T) && isreal(T) && ndims(T) == 2 && size(T, 1) == 4 && size(T, 2) == 4)
  return;
end
if invertible
  if ~all(isfinite(T(:)))
    return;
  end
  rc = rcond(double(T));
  if rc < eps
    return;
  end
end
Ti = T \ eye(4);
end
