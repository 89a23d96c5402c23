function handled = zor_demo_anatomy(file, outdir)
% ZOR_DEMO_ANATOMY  The demo's part for BEM, source-space and forward files.
%   handled = zor_demo_anatomy(file, outdir) looks at the tag kinds of FILE:
%   a forward solution, source spaces or BEM surfaces get a summary through
%   the toolbox (surfaces with their vertex and triangle counts, source
%   spaces with their points in use, the forward solution's size) and
%   handled is true; a BEM file also gets a picture of its surfaces,
%   bem_<name>.png in OUTDIR (three orthographic views of the triangle
%   edges, in mm, drawn by Octave's print: see DEMO_FIGURE). Any other file
%   returns false without printing.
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
  if ~strncmp(err.identifier, 'zor:', 4)
    rethrow(err);           % not the reader's: the plot tools, or a fault
  end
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
if any(k == fiff_kind_name('mne_forward_solution'))
  kind = 'forward solution';
elseif any(k == fiff_kind_name('mne_source_space_points'))
  kind = 'source spaces';
elseif any(k == fiff_kind_name('bem_surf_nodes'))
  kind = 'BEM surfaces';
end
end

function name = frame_name(code)
name = fiff_kind_name(code, 'coord');
if isempty(name)
  name = sprintf('%d', code);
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
  fprintf('  %-12s %6d vertices %7d triangles  sigma %.4g S/m  %s frame  %s  extent %.0f x %.0f x %.0f mm\n', ...
          surf_name(s.id), s.np, s.ntri, s.sigma, frame_name(s.coord_frame), normals, 1e3 * ext);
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
  fprintf('  %-8s id %4d  %6d points, %6d in use  %s frame%s\n', s.type, s.id, s.np, s.nuse, ...
          frame_name(s.coord_frame), extra);
end
end

function forward_summary(fwd)
per = size(fwd.sol, 2) / max(fwd.nsource, 1);
fprintf('forward solution: %d channels x %d sources, %s orientation (%d column(s) each): a %d x %d matrix\n', ...
        fwd.nchan, fwd.nsource, fwd.source_ori, per, size(fwd.sol, 1), size(fwd.sol, 2));
kinds = [fwd.info.chs.kind];
meg = fiff_kind_name('MEG', 'channel');
eeg = fiff_kind_name('EEG', 'channel');
fprintf('  %d MEG and %d EEG channels of %d in the measurement info; %d bad\n', ...
        sum(kinds == meg), sum(kinds == eeg), fwd.info.nchan, numel(fwd.info.bads));
fprintf('  %s coordinate frame; source spaces:\n', frame_name(fwd.coord_frame));
for s = fwd.src
  fprintf('    %-8s id %4d  %6d points, %6d in use\n', s.type, s.id, s.np, s.nuse);
end
fprintf('  largest gain %.3g, column norms %.3g to %.3g\n', max(abs(fwd.sol(:))), ...
        min(sqrt(sum(fwd.sol .^ 2, 1))), max(sqrt(sum(fwd.sol .^ 2, 1))));
end

function how = bem_png(surfs, png)
% Three views of the triangle edges, in mm, one colour per surface, drawn
% by Octave's print (DEMO_FIGURE says what it needs and stops without it).
h = demo_figure(1200, 450);
titles = {'side', 'front', 'above'};
labels = {'y (mm)', 'z (mm)'; 'x (mm)', 'z (mm)'; 'x (mm)', 'y (mm)'};
palette = bem_palette();
colour = @(k) palette(mod(k - 1, size(palette, 1)) + 1, :);
for v = 1:3
  axes('position', [0.06 + 0.27 * (v - 1) 0.12 0.21 0.78]);
  hold on;
  for k = 1:numel(surfs)
    [x, y] = bem_edges(surfs(k), v);
    plot(x, y, '-', 'color', colour(k), 'linewidth', 0.5);
  end
  axis equal;
  set(gca, 'box', 'on', 'fontsize', 9);
  xlabel(labels{v, 1});
  ylabel(labels{v, 2});
  title(titles{v});
end
% The key: one line of each surface's colour and its name.
axes('position', [0.86 0.12 0.13 0.78]);
hold on;
for k = 1:numel(surfs)
  y = 1 - 0.08 * k;
  plot([0 0.15], [y y], '-', 'color', colour(k), 'linewidth', 2);
  text(0.2, y, surf_name(surfs(k).id), 'fontsize', 9, 'verticalalignment', 'middle');
end
xlim([0 1]);
ylim([0 1]);
axis off;
demo_print_png(h, png);
how = sprintf('%d surfaces', numel(surfs));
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
