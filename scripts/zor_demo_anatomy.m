function handled = zor_demo_anatomy(file, outdir)
% ZOR_DEMO_ANATOMY  The demo's part for BEM, source-space and forward files.
%   handled = zor_demo_anatomy(file, outdir) looks at the tag kinds of FILE:
%   a forward solution, source spaces or BEM surfaces get a summary through
%   the toolbox (surfaces with their vertex and triangle counts, source
%   spaces with their points in use, the forward solution's size) and
%   handled is true; a BEM file also gets a picture of its surfaces,
%   bem_<name>.png in OUTDIR (three orthographic views of the triangle
%   edges). Any other file returns false without printing.
if nargin < 2 || isempty(outdir)
  outdir = pwd();
end
kind = anatomy_kind(file);
handled = ~isempty(kind);
if ~handled
  return;
end
fprintf('\n== %s\n', kind);
try
  switch kind
    case 'forward solution'
      forward_summary(zor_read_forward(file));
    case 'source spaces'
      src_summary(zor_read_source_spaces(file));
    otherwise
      surfs = zor_read_bem(file);
      bem_summary(surfs);
      if ~isempty(surfs)
        [~, base] = fileparts(file);
        png = fullfile(outdir, ['bem_' regexprep(base, '[^A-Za-z0-9_-]', '_') '.png']);
        how = bem_png(surfs, png);
        fprintf('wrote %s: the surfaces seen from the side, the front and above (%s)\n', png, how);
      end
  end
catch err
  fprintf('cannot read it: %s\n  (%s)\n', err.message, err.identifier);
end
end

function kind = anatomy_kind(file)
% Which of the three kinds the file's tags belong to ('' for none): the
% solution matrix marks a forward file (which holds source spaces too),
% source-space points a source-space file, surface nodes a BEM file.
kind = '';
fid = fopen(file, 'r');
if fid < 0
  return;
end
B = fread(fid, Inf, 'uint8=>uint8')';
fclose(fid);
if numel(B) > 2 && isequal(B(1:2), uint8([31 139]))
  tmp = tempname();
  mkdir(tmp);
  cleaner = onCleanup(@() rmdir(tmp, 's'));
  src = fullfile(tmp, 'f.fif.gz');
  copyfile(file, src);
  try
    out = gunzip(src, tmp);
  catch
    return;
  end
  fid = fopen(out{1}, 'r');
  B = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
end
if numel(B) < 16 || zor_core(1, B) ~= 1
  return;
end
k = double(zor_core(7, B, numel(B)));
if any(k == 3520)
  kind = 'forward solution';
elseif any(k == 3510)
  kind = 'source spaces';
elseif any(k == 3105)
  kind = 'BEM surfaces';
end
end

function name = surf_name(id)
names = {1, 'inner skull'; 2, 'CSF'; 3, 'outer skull'; 4, 'head'};
r = find([names{:, 1}] == id, 1);
if isempty(r)
  name = sprintf('surface id %d', id);
else
  name = names{r, 2};
end
end

function bem_summary(surfs)
fprintf('%d BEM surfaces\n', numel(surfs));
for s = surfs
  normals = 'stored normals';
  if ~s.normals_stored
    normals = 'normals computed';
  end
  ext = max(s.rr) - min(s.rr);
  fprintf('  %-12s %6d vertices %7d triangles  sigma %.4g S/m  frame %d  %s  extent %.0f x %.0f x %.0f mm\n', ...
          surf_name(s.id), s.np, s.ntri, s.sigma, s.coord_frame, normals, 1e3 * ext);
end
end

function src_summary(src)
fprintf('%d source spaces\n', numel(src));
for s = src
  extra = '';
  if ~isempty(s.tris)
    extra = sprintf(', %d triangles', s.ntri);
  end
  if ~isempty(s.use_tris)
    extra = sprintf('%s, %d use triangles', extra, s.nuse_tri);
  end
  if ~isempty(s.shape)
    extra = sprintf('%s, grid %s', extra, mat2str(s.shape));
  end
  if ~isempty(s.dist)
    extra = sprintf('%s, distances to %.0f mm', extra, 1e3 * s.dist_limit(1));
  end
  fprintf('  %-8s id %4d  %6d points, %6d in use  frame %d%s\n', s.type, s.id, s.np, s.nuse, ...
          s.coord_frame, extra);
end
end

function forward_summary(fwd)
per = size(fwd.sol, 2) / max(fwd.nsource, 1);
fprintf('forward solution: %d channels x %d sources, %s orientation (%d column(s) each): a %d x %d matrix\n', ...
        fwd.nchan, fwd.nsource, fwd.source_ori, per, size(fwd.sol, 1), size(fwd.sol, 2));
kinds = [fwd.info.chs.kind];
fprintf('  %d MEG and %d EEG channels of %d in the measurement info; %d bad\n', ...
        sum(kinds == 1), sum(kinds == 2), fwd.info.nchan, numel(fwd.info.bads));
fprintf('  coordinate frame %d; source spaces:\n', fwd.coord_frame);
for s = fwd.src
  fprintf('    %-8s id %4d  %6d points, %6d in use\n', s.type, s.id, s.np, s.nuse);
end
fprintf('  largest gain %.3g, column norms %.3g to %.3g\n', max(abs(fwd.sol(:))), ...
        min(sqrt(sum(fwd.sol .^ 2, 1))), max(sqrt(sum(fwd.sol .^ 2, 1))));
end

function how = bem_png(surfs, png)
% A figure printed with -dpng where the host has a graphics toolkit;
% without one (octave-cli on a machine with no display or gnuplot) the
% edges are drawn into an image of its own and written with imwrite.
how = 'drawn edge by edge';
if exist('OCTAVE_VERSION', 'builtin')
  % Qt and FLTK need a display; gnuplot needs its program.
  kits = available_graphics_toolkits();
  [status, ~] = system('command -v gnuplot');
  have = (~isempty(getenv('DISPLAY')) && any(~strcmp(kits, 'gnuplot'))) || ...
         (any(strcmp(kits, 'gnuplot')) && status == 0);
else
  have = usejava('jvm');
end
if have
  try
    state = warning('off', 'all');
    restore = onCleanup(@() warning(state));
    h = figure('visible', 'off', 'position', [0 0 960 340]);
    closer = onCleanup(@() close(h));
    titles = {'side (y-z)', 'front (x-z)', 'above (x-y)'};
    palette = bem_palette();
    for v = 1:3
      subplot(1, 3, v);
      hold on;
      for k = 1:numel(surfs)
        [x, y] = bem_edges(surfs(k), v);
        plot(x, y, '-', 'color', palette(mod(k - 1, size(palette, 1)) + 1, :), 'linewidth', 0.5);
      end
      axis equal off;
      title(titles{v});
    end
    print(h, '-dpng', '-r100', png);
    how = 'printed';
    return;
  catch
    % fall through to the image of its own
  end
end
imwrite(bem_raster(surfs, 320), png);
end

function p = bem_palette()
p = [0.85 0.33 0.10; 0.00 0.45 0.74; 0.47 0.67 0.19; 0.49 0.18 0.56; 0.93 0.69 0.13];
end

function [x, y] = bem_edges(s, v)
% The triangle edges of surface s seen along one axis (view 1: from the
% side, y-z; 2: from the front, x-z; 3: from above, x-y), in mm, as
% polylines separated by NaN.
axes_ = {[2 3], [1 3], [1 2]};
e = [s.tris(:, [1 2]); s.tris(:, [2 3]); s.tris(:, [3 1])];
e = unique(sort(e, 2), 'rows');
p = 1e3 * s.rr(:, axes_{v});
x = [p(e(:, 1), 1) p(e(:, 2), 1) nan(size(e, 1), 1)]';
y = [p(e(:, 1), 2) p(e(:, 2), 2) nan(size(e, 1), 1)]';
x = x(:);
y = y(:);
end

function img = bem_raster(surfs, side)
% Three side x side panels of the edges (see bem_edges), one colour per
% surface, on white, each edge drawn as 24 points.
palette = bem_palette();
allr = 1e3 * vertcat(surfs.rr);
c = (max(allr) + min(allr)) / 2;
half = max(max(allr) - min(allr)) / 2 * 1.08;
axes_ = {[2 3], [1 3], [1 2]};
img = ones(side, 3 * side, 3);
t = linspace(0, 1, 24);
for k = 1:numel(surfs)
  col = palette(mod(k - 1, size(palette, 1)) + 1, :);
  for v = 1:3
    [x, y] = bem_edges(surfs(k), v);
    x = reshape(x, 3, []);
    y = reshape(y, 3, []);
    a = axes_{v};
    px = ((x(1, :)' * (1 - t) + x(2, :)' * t) - c(a(1))) / half;     % -1 .. 1
    py = ((y(1, :)' * (1 - t) + y(2, :)' * t) - c(a(2))) / half;
    ix = round((px(:) + 1) / 2 * (side - 1)) + 1 + (v - 1) * side;
    iy = side - round((py(:) + 1) / 2 * (side - 1));
    ok = ix >= 1 + (v - 1) * side & ix <= v * side & iy >= 1 & iy <= side;
    at = sub2ind([side 3 * side], iy(ok), ix(ok));
    for ch = 1:3
      plane = img(:, :, ch);
      plane(at) = col(ch);
      img(:, :, ch) = plane;
    end
  end
end
img = uint8(round(255 * img));
end
