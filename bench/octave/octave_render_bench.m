function octave_render_bench(mode, resfile)
  % End-to-end timing of zor_core(26, ...) through Octave on a synthetic
  % head (nested ellipsoids of 100 to 900 with small noise, threshold 150,
  % depth limit 400, unit voxels) of 256^3 and 512^3 int16 voxels, into 256
  % x 256 and 512 x 512 images spanning the view range, at three sets of
  % angles, beside the plain scalar loop of the same arithmetic
  % (render_plain_mex) in the same process. Both images are compared bit
  % for bit with the plain loop's.
  %   mode 'one': the caller pins Octave to one core; results go to resfile.
  %   mode 'all': every core; prints both runs side by side from resfile.
  angle_sets = [20 35 10; 90 60 -30; -135 100 45];
  sizes = [256 512];
  images = [256 512];
  threshold = 150;
  L = 400;
  res = [];
  for n = sizes
    vol = head_volume(n);
    for pix = images
      for a = 1:rows(angle_sets)
        ang = angle_sets(a, :);
        [X, Y] = view_grid(size(vol), ang, pix);
        [m0, d0] = render_plain_mex(vol, [1 1 1], X, Y, L, threshold, ang);
        [m1, d1] = zor_core(26, vol, [1 1 1], X, Y, L, threshold, ang, 0);
        if ~isequal(typecast(m0(:), 'uint64'), typecast(m1(:), 'uint64')) || ...
           ~isequal(typecast(d0(:), 'uint64'), typecast(d1(:), 'uint64'))
          error('render_bench:differ', 'zor_core(26) differs from the plain loop at %d^3, %d px', n, pix);
        end
        tp = best_of(@() render_plain_mex(vol, [1 1 1], X, Y, L, threshold, ang), 3);
        reps = 5;
        if strcmp(mode, 'all')
          reps = 15;
        end
        tz = best_of(@() zor_core(26, vol, [1 1 1], X, Y, L, threshold, ang, 0), reps);
        res(end+1, :) = [n pix a tp tz];
        printf('%-4s %3d^3 %3d px angles (%g, %g, %g): plain %8.1f ms, zor_core %7.2f ms, %5.2fx\n', ...
               mode, n, pix, ang, 1000 * tp, 1000 * tz, tp / tz);
        fflush(stdout);
      end
    end
    clear vol;
  end
  if strcmp(mode, 'one')
    save('-binary', resfile, 'res');
    return;
  end
  one = load(resfile);
  one = one.res;
  ncpu = nproc();
  printf('\ncommand 26 through Octave, best of several calls, ms (plain: the plain scalar loop as a MEX)\n');
  printf('%-6s %-6s %-17s %9s %9s %9s %9s %9s %9s %10s\n', 'size', 'image', 'angles', ...
         'plain 1c', 'zor 1c', 'speed-up', 'plain all', 'zor all', 'all/plain', 'efficiency');
  for i = 1:rows(res)
    j = find(one(:, 1) == res(i, 1) & one(:, 2) == res(i, 2) & one(:, 3) == res(i, 3));
    ang = angle_sets(res(i, 3), :);
    printf('%-6d %-6d %-17s %9.1f %9.2f %8.2fx %9.1f %9.2f %8.1fx %10.2f\n', res(i, 1), res(i, 2), ...
           sprintf('(%g, %g, %g)', ang), 1000 * one(j, 4), 1000 * one(j, 5), one(j, 4) / one(j, 5), ...
           1000 * res(i, 4), 1000 * res(i, 5), res(i, 4) / res(i, 5), one(j, 5) / res(i, 5) / ncpu);
  end
  printf('efficiency: zor_core on one core / zor_core on all %d cores / %d\n', ncpu, ncpu);
end

function t = best_of(f, reps)
  t = Inf;
  for r = 1:reps
    tic;
    f();
    t = min(t, toc);
  end
end

function vol = head_volume(n)
  % Built plane by plane (a 512^3 grid of doubles would take gigabytes).
  % x left-right, y back-front, z up; values 100 to 900, noise of +-20 (the
  % background's noise stays below the threshold).
  rand('seed', 42);
  c = (n + 1) / 2;
  [x, y] = ndgrid(((1:n) - c) / n, ((1:n) - c) / n);
  vol = zeros(n, n, n, 'int16');
  for k = 1:n
    z = (k - c) / n;
    e = @(cx, cy, cz, rx, ry, rz) ((x - cx) / rx).^2 + ((y - cy) / ry).^2 + ((z - cz) / rz).^2;
    p = zeros(n, n);
    p(e(0, 0, 0, 0.36, 0.42, 0.44) < 1) = 300;            % skin and soft tissue
    p(e(0, 0.40, -0.05, 0.05, 0.09, 0.12) < 1) = 300;     % nose
    p(e(0, 0, 0, 0.33, 0.39, 0.41) < 1) = 900;            % skull
    p(e(0, 0, 0.02, 0.30, 0.36, 0.37) < 1) = 600;         % brain
    p(e(0.06, 0.02, 0.06, 0.04, 0.14, 0.08) < 1) = 100;   % ventricles
    p(e(-0.06, 0.02, 0.06, 0.04, 0.14, 0.08) < 1) = 100;
    p(e(0.13, 0.33, 0.05, 0.055, 0.055, 0.055) < 1) = 500;  % eyes
    p(e(-0.13, 0.33, 0.05, 0.055, 0.055, 0.055) < 1) = 500;
    vol(:, :, k) = int16(p + round(40 * rand(n, n) - 20) .* (p > 0) + round(20 * rand(n, n)) .* (p == 0));
  end
end

function [X, Y] = view_grid(dims, angles, pixels)
  % Rows and columns spread evenly over the view ranges (the extremes of the
  % rotated corners of the volume), as the C++ benchmark spreads them.
  t = (angles / -180.0) * 3.14159265358979;
  s = sin(t);
  c = cos(t);
  Q = [c(1)*c(3) - c(2)*s(1)*s(3), -(c(1)*s(3) + c(2)*s(1)*c(3)),  s(1)*s(2);
       s(1)*c(3) + c(1)*c(2)*s(3),   c(1)*c(2)*c(3) - s(1)*s(3),   -c(1)*s(2);
       s(2)*s(3),                    s(2)*c(3),                      c(2)];
  corners = [1 1 1; dims(1) 1 1; 1 dims(2) 1; dims(1) dims(2) 1; ...
             1 1 dims(3); dims(1) 1 dims(3); 1 dims(2) dims(3); dims(1) dims(2) dims(3)]';
  w = Q * corners;
  lo = min(w, [], 2);
  hi = max(w, [], 2);
  X = lo(1) + (hi(1) - lo(1)) * ((0:pixels-1) + 0.5) / pixels;
  Y = lo(2) + (hi(2) - lo(2)) * ((0:pixels-1) + 0.5) / pixels;
end
