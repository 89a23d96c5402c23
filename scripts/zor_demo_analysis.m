function handled = zor_demo_analysis(file, outdir)
% ZOR_DEMO_ANALYSIS  The demo's view of an analysis file.
%   handled = zor_demo_analysis(file, outdir): when FILE is an evoked,
%   epochs, covariance, event, transform or projector file, prints a summary
%   of it through the toolbox reader of its kind and returns true; for an
%   evoked file it also writes a butterfly plot of each set into OUTDIR
%   (evoked_<name>_<k>.png). Any other file: returns false, printing
%   nothing. Plots go through Octave's print when a graphics toolkit can
%   draw without a display (gnuplot installed and working), else they are
%   drawn here pixel by pixel, so octave-cli on a bare machine makes them
%   too; the line after each PNG says which way it was made.
handled = false;
% Measurement files: evoked data and epochs; anything else with a
% measurement info (a raw recording) is not this demo's.
[ev, status] = attempt(@() zor_read_evoked(file));
if status > 0
  show_evoked(file, ev, outdir);
  handled = true;
  return;
end
[ep, status] = attempt(@() zor_read_epochs(file));
if status > 0
  show_epochs(ep);
  handled = true;
  return;
end
[cov, status] = attempt(@() zor_read_cov(file));
if status > 0
  show_cov(cov);
  handled = true;
  return;
end
[~, status] = attempt(@() zor_read_info(file));
if status ~= 0
  return;                 % a measurement file of another kind, or unreadable
end
[events, status] = attempt(@() zor_read_events(file));
if status > 0
  show_events(events);
  handled = true;
  return;
end
[trans, status] = attempt(@() zor_read_trans(file));
if status > 0
  show_trans(trans);
  handled = true;
  return;
end
[projs, status] = attempt(@() zor_read_proj(file));
if status > 0 && ~isempty(projs)
  fprintf('\n== projector file: %d projectors\n', numel(projs));
  show_projs(projs, '  ');
  handled = true;
end
end

function [v, status] = attempt(job)
% status 1: read; 0: a file of another kind (zor:wrongKind); -1: another
% toolbox error (damaged file). Errors from outside the toolbox propagate.
v = [];
try
  v = job();
  status = 1;
catch err
  if strcmp(err.identifier, 'zor:wrongKind')
    status = 0;
  elseif strncmp(err.identifier, 'zor:', 4)
    status = -1;
  else
    rethrow(err);
  end
end
end

function show_evoked(file, ev, outdir)
fprintf('\n== evoked file: %d set(s), %d channels at %g Hz\n', numel(ev), ev(1).info.nchan, ev(1).sfreq);
fprintf('  %3s  %-24s %-18s %6s %16s %8s\n', '', 'comment', 'kind', 'nave', 'time (ms)', 'samples');
for k = 1:numel(ev)
  e = ev(k);
  fprintf('  %3d  %-24s %-18s %6d %7.1f to %6.1f %8d\n', k, e.comment, e.kind, e.nave, ...
          1000 * e.times(1), 1000 * e.times(end), numel(e.times));
end
if ~exist(outdir, 'dir')
  mkdir(outdir);
end
[~, base] = fileparts(file);
base = regexprep(strrep(base, '.fif', ''), '[^A-Za-z0-9_-]', '_');
for k = 1:numel(ev)
  png = fullfile(outdir, sprintf('evoked_%s_%d.png', base, k));
  how = butterfly_png(png, ev(k));
  fprintf('  wrote %s: butterfly plot of set %d (%s)\n', png, k, how);
end
end

function how = butterfly_png(png, e)
% One panel per channel type (stimulus channels left out; magnetometers
% and gradiometers apart, -1 standing for gradiometers), every channel of
% the type drawn over the others, scaled to the type's largest value.
kinds = [e.info.chs.kind];
kinds(kinds == 1 & [e.info.chs.unit] == 201) = -1;
types = unique(kinds(kinds ~= 3));
if isempty(types)
  types = unique(kinds);
end
why = 'no graphics toolkit draws without a display here';
if has_print_toolkit()
  try
    print_butterfly(png, e, kinds, types);
    how = 'Octave print, gnuplot';
    return;
  catch err
    why = sprintf('print failed: %s', strtok(err.message, char(10)));
  end
end
lane = 140;
width = 640;
img = ones(numel(types) * lane, width, 3);
t = e.times;
x = linspace(t(1), t(end), width);
zero_col = round((0 - t(1)) / max(t(end) - t(1), eps) * (width - 1)) + 1;
for p = 1:numel(types)
  vals = e.data(kinds == types(p), :);
  top = (p - 1) * lane;
  peak = max(abs(vals(:)));
  if ~(peak > 0)
    peak = 1;
  end
  mid = top + round(lane / 2);
  img(mid, :, :) = 0.8;                                  % the zero line
  if zero_col >= 1 && zero_col <= width
    img(top + 1:top + lane, zero_col, :) = 0.8;          % time zero
  end
  color = type_color(types(p));
  for r = 1:size(vals, 1)
    if numel(t) > 1
      y = interp1(t, vals(r, :), x);
    else
      y = repmat(vals(r, 1), 1, width);
    end
    py = mid - round(y / peak * (lane / 2 - 4));
    for c = 1:width
      a = py(max(c - 1, 1));
      b = py(c);
      img(min(a, b):max(a, b), c, :) = repmat(reshape(color, 1, 1, 3), abs(a - b) + 1, 1);
    end
  end
  if p < numel(types)
    img(p * lane, :, :) = 0.5;
  end
end
imwrite(img, png);
how = sprintf('drawn pixel by pixel, panels %s: %s', ...
              strjoin(arrayfun(@kind_word, types, 'UniformOutput', false), ', '), why);
end

function print_butterfly(png, e, kinds, types)
quiet = warning('off', 'all');          % gnuplot's notice that it is not qt
restore = onCleanup(@() warning(quiet));
h = figure('visible', 'off', 'position', [0 0 640 150 * numel(types) + 60]);
closer = onCleanup(@() close(h));
for p = 1:numel(types)
  subplot(numel(types), 1, p);
  [scale, unit] = unit_of(types(p));
  plot(1000 * e.times, e.data(kinds == types(p), :)' * scale, 'color', type_color(types(p)));
  xlim(1000 * [e.times(1) e.times(end) + (numel(e.times) == 1)]);
  ylabel(sprintf('%s (%s)', kind_word(types(p)), unit));
  if p == 1
    title(sprintf('%s (%s, nave %d)', e.comment, e.kind, e.nave), 'interpreter', 'none');
  end
end
xlabel('time (ms)');
print(h, '-dpng', '-r80', png);
end

function yes = has_print_toolkit()
% gnuplot draws into files without a display; the others need one.
yes = false;
if exist('OCTAVE_VERSION', 'builtin')
  yes = any(strcmp(available_graphics_toolkits(), 'gnuplot')) && system('command -v gnuplot >/dev/null 2>&1') == 0;
  if yes
    % Without its notice that gnuplot is not the recommended toolkit.
    quiet = warning('off', 'Octave:gnuplot-graphics');
    graphics_toolkit('gnuplot');
    warning(quiet);
  end
end
end

function show_epochs(ep)
[nc, nt, n] = size(ep.data);
fprintf('\n== epochs: %d epochs of %d channels x %d samples (%.1f to %.1f ms), in %d file(s)\n', ...
        n, nc, nt, 1000 * ep.times(1), 1000 * ep.times(end), numel(ep.files));
for k = 1:numel(ep.event_names)
  fprintf('  event "%s" (code %d): %d epochs\n', ep.event_names{k}, ep.event_codes(k), ...
          sum(ep.events(:, 3) == ep.event_codes(k)));
end
if ~isempty(ep.info.bads)
  fprintf('  bad channels: %s\n', strjoin(ep.info.bads, ', '));
end
fprintf('  largest value %.3g (SI units)\n', max(abs(ep.data(:))));
end

function show_cov(c)
form = 'full';
if c.is_diag
  form = 'diagonal';
end
fprintf('\n== noise covariance: %d x %d, %s, %d degrees of freedom\n', c.dim, c.dim, form, c.nfree);
d = diag(c.data);
fprintf('  variances %.3g to %.3g\n', min(d), max(d));
if ~isempty(c.bads)
  fprintf('  bad channels: %s\n', strjoin(c.bads, ', '));
end
fprintf('  %d projectors\n', numel(c.projs));
show_projs(c.projs, '    ');
end

function show_events(ev)
fprintf('\n== event list: %d events', size(ev, 1));
if ~isempty(ev)
  fprintf(', samples %d to %d\n', ev(1, 1), ev(end, 1));
  for code = unique(ev(:, 3))'
    fprintf('  value %d: %d events\n', code, sum(ev(:, 3) == code));
  end
else
  fprintf('\n');
end
end

function show_trans(t)
frames = {1, 'device'; 4, 'head'; 5, 'MRI'; 3, 'MRI voxel'; 2, 'isotrak'; 6, 'MRI slice'};
fprintf('\n== coordinate transformation: %s to %s\n', frame_word(t.from, frames), frame_word(t.to, frames));
R = t.trans(1:3, 1:3);
angle = acos(max(-1, min(1, (trace(R) - 1) / 2))) * 180 / pi;
fprintf('  translation %.2f %.2f %.2f mm, rotation by %.2f degrees\n', 1000 * t.trans(1:3, 4), angle);
end

function w = frame_word(code, frames)
r = find([frames{:, 1}] == code, 1);
if isempty(r)
  w = sprintf('frame %d', code);
else
  w = sprintf('%s (%d)', frames{r, 2}, code);
end
end

function show_projs(projs, indent)
for k = 1:numel(projs)
  p = projs(k);
  state = 'inactive';
  if p.active
    state = 'active';
  end
  fprintf('%s%-32s kind %d, %s, %d vector(s) x %d channels\n', indent, p.desc, p.kind, state, ...
          size(p.data, 1), size(p.data, 2));
end
end

function [scale, unit] = unit_of(kind)
switch kind
  case 1
    scale = 1e15;
    unit = 'fT';
  case -1
    scale = 1e13;
    unit = 'fT/cm';
  case {2, 202, 302, 402}
    scale = 1e6;
    unit = 'uV';
  otherwise
    scale = 1;
    unit = 'SI';
end
end

function w = kind_word(kind)
names = {1, 'mag'; -1, 'grad'; 2, 'EEG'; 3, 'stim'; 202, 'EOG'; 402, 'ECG'; 502, 'misc'; 302, 'EMG'};
r = find([names{:, 1}] == kind, 1);
if isempty(r)
  w = sprintf('kind %d', kind);
else
  w = names{r, 2};
end
end

function c = type_color(kind)
palette = {1, [0.1 0.3 0.8]; -1, [0.2 0.6 0.8]; 2, [0.1 0.6 0.2]; 202, [0.8 0.2 0.1]; 402, [0.5 0.2 0.6]};
r = find([palette{:, 1}] == kind, 1);
c = [0.3 0.3 0.3];
if ~isempty(r)
  c = palette{r, 2};
end
end
