function render_demo(outdir)
  % Builds a synthetic head-like int16 volume (nested ellipsoids: skin, skull,
  % brain with ventricles, eyes and a nose), renders it with zor_core(26)
  % from a few directions and writes the depth and mean images as PNG files
  % into outdir (depth_<view>.png, mean_<view>.png), the depth images shaded
  % by their slope (shaded_<view>.png), and one overview picture of all
  % views: shaded depth on top, mean below.
  if nargin < 1
    outdir = 'build/render';
  end
  if ~exist(outdir, 'dir')
    mkdir(outdir);
  end
  n = 160;
  vol = head_volume(n);
  printf('volume: %d x %d x %d int16, values %d to %d\n', n, n, n, min(vol(:)), max(vol(:)));

  % Angles in degrees (the three rotations of the view), voxel sizes 1.
  views = {'a', [0 0 0]; 'b', [0 90 0]; 'c', [90 90 0]; 'd', [35 70 -20]};
  threshold = 150;      % meets the skin
  L = 400;              % sum everything behind the surface: an X-ray-like mean image
  pixels = 256;
  row_depth = {};
  row_mean = {};
  for k = 1:rows(views)
    name = views{k, 1};
    angles = views{k, 2};
    [X, Y] = view_grid(n, angles, pixels);
    tic;
    [mean_img, depth_img] = zor_core(26, vol, [1 1 1], X, Y, L, threshold, angles, 0);
    t = toc;
    hit = depth_img ~= -2000;
    printf('%-8s angles (%g, %g, %g): %d of %d rays hit, %.1f ms\n', name, angles, ...
           nnz(hit), numel(hit), 1000 * t);
    d8 = depth_to_uint8(depth_img, hit);
    m8 = mean_to_uint8(mean_img, hit);
    imwrite(d8, fullfile(outdir, sprintf('depth_%s.png', name)));
    imwrite(m8, fullfile(outdir, sprintf('mean_%s.png', name)));
    s8 = shade(depth_img, hit);
    imwrite(s8, fullfile(outdir, sprintf('shaded_%s.png', name)));
    row_depth{end+1} = s8;
    row_mean{end+1} = m8;
  end
  overview = [cat(2, row_depth{:}); cat(2, row_mean{:})];
  imwrite(overview, fullfile(outdir, 'overview.png'));
  printf('wrote depth_*.png, mean_*.png, shaded_*.png and overview.png into %s\n', outdir);
end

function vol = head_volume(n)
  % Voxel coordinates 1..n on each axis; x left-right, y back-front, z up.
  c = (n + 1) / 2;
  [x, y, z] = ndgrid(((1:n) - c) / n, ((1:n) - c) / n, ((1:n) - c) / n);
  e = @(cx, cy, cz, rx, ry, rz) ((x - cx) / rx).^2 + ((y - cy) / ry).^2 + ((z - cz) / rz).^2;
  vol = zeros(n, n, n, 'int16');
  vol(e(0, 0, 0, 0.36, 0.42, 0.44) < 1) = 300;            % skin and soft tissue
  vol(e(0, 0.40, -0.05, 0.05, 0.09, 0.12) < 1) = 300;     % nose
  vol(e(0, 0, 0, 0.33, 0.39, 0.41) < 1) = 1800;           % skull
  vol(e(0, 0, 0.02, 0.30, 0.36, 0.37) < 1) = 900;         % brain
  vol(e(0.06, 0.02, 0.06, 0.04, 0.14, 0.08) < 1) = 200;   % ventricles
  vol(e(-0.06, 0.02, 0.06, 0.04, 0.14, 0.08) < 1) = 200;
  vol(e(0.13, 0.33, 0.05, 0.055, 0.055, 0.055) < 1) = 600;  % eyes
  vol(e(-0.13, 0.33, 0.05, 0.055, 0.055, 0.055) < 1) = 600;
end

function [X, Y] = view_grid(n, angles, pixels)
  % Row and column coordinates centred on the volume's centre as the view
  % sees it, spanning the head.
  t = (angles / -180.0) * 3.14159265358979;
  s = sin(t);
  c = cos(t);
  Q = [c(1)*c(3) - c(2)*s(1)*s(3), -(c(1)*s(3) + c(2)*s(1)*c(3)),  s(1)*s(2);
       s(1)*c(3) + c(1)*c(2)*s(3),   c(1)*c(2)*c(3) - s(1)*s(3),   -c(1)*s(2);
       s(2)*s(3),                    s(2)*c(3),                      c(2)];
  centre = Q * ([1; 1; 1] * (n + 1) / 2);
  half = 0.5 * n;
  X = centre(1) + linspace(-half, half, pixels);
  Y = centre(2) + linspace(-half, half, pixels);
end

function img = depth_to_uint8(depth, hit)
  % Nearer surfaces brighter; rays without a hit black.
  img = zeros(size(depth), 'uint8');
  if any(hit(:))
    lo = min(depth(hit));
    hi = max(depth(hit));
    img(hit) = uint8(60 + 195 * (hi - depth(hit)) / max(hi - lo, 1));
  end
end

function img = shade(depth, hit)
  % Lambert shading of the surface the depth image describes, lit from the
  % viewer's upper left. Depths come in whole steps, so the surface is
  % smoothed over 7 x 7 pixels before its slope is taken.
  d = depth;
  d(~hit) = max(depth(hit));
  d = conv2(d, ones(7) / 49, 'same');
  [gy, gx] = gradient(d);
  normal_len = sqrt(gx.^2 + gy.^2 + 1);
  light = [-0.4 -0.4 0.82];
  lambert = (-gx * light(2) - gy * light(1) + light(3)) ./ normal_len;
  img = zeros(size(depth), 'uint8');
  img(hit) = uint8(255 * min(max(0.15 + 0.85 * lambert(hit), 0), 1));
end

function img = mean_to_uint8(m, hit)
  img = zeros(size(m), 'uint8');
  if any(hit(:))
    img(hit) = uint8(255 * m(hit) / max(m(hit)));
  end
end
