function handled = zor_demo_analysis(file, outdir)
% ZOR_DEMO_ANALYSIS  The demo's view of an analysis file.
%   handled = zor_demo_analysis(file, outdir): when FILE is an evoked,
%   epochs, covariance, event, transform or projector file, prints a summary
%   of it through the toolbox reader of its kind and returns true; for an
%   evoked file it also writes a butterfly plot of each set into OUTDIR
%   (evoked_<name>_<k>.png): one panel per channel type, with its unit.
%   Any other file: returns false, printing nothing. The plots are drawn
%   by Octave's print (see DEMO_FIGURE): without the programs it needs the
%   demo stops with an error naming them, rather than drawing worse plots.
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
% One panel per channel type (stimulus channels left out), every channel
% of the type drawn over the others, in the type's unit; bad channels grey.
[type, unit, factor, color, rank] = demo_channel_type(e.info.chs);
shown = ~strcmp(type, 'stim');
if ~any(shown)
  shown(:) = true;
end
[~, first] = unique(type(shown));
idx = find(shown);
[~, order] = sortrows([rank(idx(first))' idx(first)']);
types = type(idx(first(order)));
bad = ismember(e.info.ch_names, e.info.bads);
np = numel(types);
h = demo_figure(900, 175 * np + 100);
t = 1000 * e.times;
for p = 1:np
  subplot(np, 1, p);
  hold on;
  chans = find(strcmp(type, types{p}));
  i = chans(1);
  good = chans(~bad(chans));
  if any(bad(chans))
    [x, y] = one_line(t, e.data(chans(bad(chans)), :) * factor(i));
    plot(x, y, 'color', [0.7 0.7 0.7]);
  end
  if ~isempty(good)
    [x, y] = one_line(t, e.data(good, :) * factor(i));
    plot(x, y, 'color', color(i, :));
  end
  xlim([t(1) t(end) + (numel(t) == 1)]);
  ylabel(strtrim(sprintf('%s (%s)', types{p}, unit{i})));
  if p == 1
    title(sprintf('%s (%s, nave %d)', e.comment, e.kind, e.nave), 'interpreter', 'none');
  end
  set(gca, 'box', 'on', 'fontsize', 9);
end
xlabel('time (ms)');
demo_print_png(h, png);
how = sprintf('panels %s', strjoin(types, ', '));
end

function [x, y] = one_line(t, rows)
% The traces of ROWS against t as one line broken by NaN between traces:
% one graphics object for hundreds of channels draws many times faster.
n = size(rows, 1);
x = reshape([repmat(t(:), 1, n); nan(1, n)], 1, []);
y = reshape([rows'; nan(1, n)], 1, []);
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
  fprintf(', FIFF samples %d to %d\n', ev(1, 1), ev(end, 1));
  for code = unique(ev(:, 3))'
    fprintf('  value %d: %d events\n', code, sum(ev(:, 3) == code));
  end
else
  fprintf('\n');
end
end

function show_trans(t)
fprintf('\n== coordinate transformation: %s to %s\n', frame_word(t.from), frame_word(t.to));
R = t.trans(1:3, 1:3);
angle = acos(max(-1, min(1, (trace(R) - 1) / 2))) * 180 / pi;
fprintf('  translation %.2f %.2f %.2f mm, rotation by %.2f degrees\n', 1000 * t.trans(1:3, 4), angle);
end

function w = frame_word(code)
w = fiff_kind_name(code, 'coord');
if isempty(w)
  w = sprintf('frame %d', code);
else
  w = sprintf('%s (%d)', w, code);
end
end

function show_projs(projs, indent)
for k = 1:numel(projs)
  p = projs(k);
  state = 'inactive';
  if p.active
    state = 'active';
  end
  kind = fiff_kind_name(p.kind, 'proj');
  if isempty(kind)
    kind = sprintf('kind %d', p.kind);
  end
  fprintf('%s%-32s %s, %s, %d vector(s) x %d channels\n', indent, p.desc, kind, state, ...
          size(p.data, 1), size(p.data, 2));
end
end
