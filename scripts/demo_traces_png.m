function scales = demo_traces_png(png, view)
% DEMO_TRACES_PNG  The demo's raw-browser picture of a few channels.
%   scales = demo_traces_png(png, view) draws the traces of VIEW one above
%   the other, as raw browsers do, and writes them to the PNG file PNG at
%   1200 x 800 pixels: the channel names at the left (coloured by type,
%   bad channels grey), the time axis in seconds, one amplitude scale per
%   channel type (a bar at the right: half a lane is the amplitude it
%   names), events as dashed lines with their values above the traces and
%   annotations as shaded spans with their descriptions. Fields of VIEW:
%     data         n x m samples, SI units
%     times        1 x m, seconds from the start of the recording
%     sfreq        sampling rate (Hz)
%     names, type, unit   cells of n: channel names, types and display
%                  units (see DEMO_CHANNEL_TYPE)
%     factor       1 x n, from SI units to the display units
%     color        n x 3
%     bad          1 x n logical
%     events       k x 2: time (s from the start) and value
%     annotations  struct of onset (s from the start), duration, description
%     title        the title line
%   scales is a cell of one string per type, e.g. 'grad 500 fT/cm'.
[n, m] = size(view.data);
span = m / view.sfreq;
h = demo_figure(1200, 800);
main = axes('position', [0.22 0.08 0.66 0.85]);
hold(main, 'on');
lane = n:-1:1;                    % channel 1 at the top
top = n + 1;                      % a strip above the traces for the labels
ylim(main, [0.35 top]);
xlim(main, [0 span]);
% Light lines at round times, behind everything else.
ticks = time_ticks(span);
for x = ticks(2:end - (ticks(end) >= span))
  plot(main, [x x], [0.35 top], '-', 'color', [0.88 0.88 0.88]);
end

% Annotations first, so that the traces lie over their shading.
a = view.annotations;
descs = unique(a.description);
shades = [0.99 0.80 0.80; 0.82 0.88 0.99; 0.85 0.95 0.82; 0.97 0.90 0.75; 0.90 0.84 0.97];
for i = 1:numel(a.onset)
  t0 = max(a.onset(i), 0);
  t1 = min(a.onset(i) + a.duration(i), span);
  if t1 < t0 || t0 > span
    continue;
  end
  if t1 - t0 < span / 1000
    t1 = t0 + span / 1000;        % a zero-length annotation as a thin line
  end
  d = a.description{i};
  if strncmpi(d, 'BAD', 3)
    shade = shades(1, :);
  else
    shade = shades(1 + mod(find(strcmp(descs, d)) - 1, size(shades, 1) - 1) + 1, :);
  end
  patch(main, [t0 t1 t1 t0], [0.35 0.35 top top], shade, 'edgecolor', 'none');
  text(main, t0 + span / 400, n + 0.58, d, 'fontsize', 9, 'interpreter', 'none', ...
       'color', 0.45 * shade, 'verticalalignment', 'middle');
end

% Events: a dashed line each, its value above the traces (labels that
% would overlap the one before are left out).
ev = view.events;
palette = [0.80 0.10 0.10; 0.10 0.45 0.80; 0.10 0.60 0.20; 0.70 0.40 0.00; 0.50 0.10 0.60];
values = unique(ev(:, 2));
last_label = -Inf;
for i = 1:size(ev, 1)
  c = palette(mod(find(values == ev(i, 2)) - 1, size(palette, 1)) + 1, :);
  plot(main, [ev(i, 1) ev(i, 1)], [0.35 top], '--', 'color', 0.45 * c + 0.55, 'linewidth', 1);
  if ev(i, 1) - last_label > span / 60
    text(main, ev(i, 1), n + 0.82, sprintf(' %d', ev(i, 2)), 'color', c, 'fontsize', 9, ...
         'horizontalalignment', 'left', 'verticalalignment', 'middle');
    last_label = ev(i, 1);
  end
end

% One scale per type: a round amplitude that covers the type's traces.
types = unique(view.type, 'stable');
scale = zeros(1, numel(types));
for k = 1:numel(types)
  rows = strcmp(view.type, types{k});
  u = view.data(rows, :) .* view.factor(rows)';
  if ~strcmp(types{k}, 'stim')
    u = u - mean(u, 2);
  end
  scale(k) = round_up(robust_peak(u));
end

% The traces: each one centred on its lane (stimulus channels on a
% baseline at the bottom of theirs), long ones as the min-max envelope
% of 1200 columns.
[t, pick] = envelope_columns(view.times, m, 1200);
for i = 1:n
  k = find(strcmp(types, view.type{i}));
  u = view.data(i, :) * view.factor(i);
  if strcmp(view.type{i}, 'stim')
    base = lane(i) - 0.25;
  else
    u = u - mean(u);
    base = lane(i);
  end
  y = base + 0.5 * u / scale(k);
  x = t;
  if ~isempty(pick)
    y = envelope(y, pick);
  elseif strcmp(view.type{i}, 'stim')
    x = reshape([t; t + 1 / view.sfreq], 1, []);   % steps: a value holds for its sample
    y = reshape([y; y], 1, []);
  end
  c = view.color(i, :);
  label = view.names{i};
  if view.bad(i)
    c = [0.65 0.65 0.65];
    label = [label ' (bad)'];
  end
  plot(main, x, y, '-', 'color', c, 'linewidth', 0.8);
  text(main, -span / 100, lane(i), label, 'color', view.color(i, :), 'fontsize', 9, ...
       'interpreter', 'none', 'horizontalalignment', 'right', 'verticalalignment', 'middle');
end
set(main, 'ytick', [], 'xtick', ticks, 'box', 'on', 'tickdir', 'out', 'fontsize', 10);
xlabel(main, 'time (s)');
title(main, view.title, 'interpreter', 'none', 'fontsize', 11);

% The scale bars, beside the first channel of each type.
bars = axes('position', [0.885 0.08 0.11 0.85]);
hold(bars, 'on');
scales = cell(1, numel(types));
for k = 1:numel(types)
  i = find(strcmp(view.type, types{k}), 1);
  unit = view.unit{i};
  base = lane(i) - 0.25 * strcmp(types{k}, 'stim');
  plot(bars, [0.1 0.1], [base base + 0.5], '-', 'color', view.color(i, :), 'linewidth', 3);
  text(bars, 0.2, base + 0.37, types{k}, 'color', view.color(i, :), 'fontsize', 9, ...
       'interpreter', 'none', 'verticalalignment', 'middle');
  text(bars, 0.2, base + 0.13, strtrim(sprintf('%s %s', amount(scale(k)), unit)), ...
       'color', view.color(i, :), 'fontsize', 9, 'verticalalignment', 'middle');
  scales{k} = strrep(strtrim(sprintf('%s %s %s', types{k}, amount(scale(k)), unit)), '\mu', 'u');
end
xlim(bars, [0 1]);
ylim(bars, [0.35 top]);
axis(bars, 'off');
demo_print_png(h, png);
end

function p = robust_peak(u)
% The largest of the channels' 99th percentiles of |u|: spikes do not set
% the scale.
p = 0;
for r = 1:size(u, 1)
  v = sort(abs(u(r, :)));
  p = max(p, v(max(1, ceil(0.99 * numel(v)))));
end
end

function s = round_up(p)
% The smallest of 1, 2, 5 times a power of ten that is at least p.
if ~(p > 0) || ~isfinite(p)
  s = 1;
  return;
end
e = 10 ^ floor(log10(p));
steps = [1 2 5 10] * e;
s = steps(find(steps >= p * (1 - 1e-12), 1));
end

function ticks = time_ticks(span)
% Round times from 0 to SPAN, at most ten steps.
e = 10 ^ floor(log10(span / 10));
steps = [1 2 5 10] * e;
step = steps(find(span ./ steps <= 10, 1));
ticks = 0:step:span * (1 + 1e-9);
end

function s = amount(v)
s = sprintf('%g', v);
end

function [t, pick] = envelope_columns(times, m, width)
% Short traces are drawn sample by sample (pick empty); long ones as the
% lowest and the highest sample of each of WIDTH columns, in turn.
pick = [];
t = times;
if m <= 2 * width
  return;
end
pick = min(width, floor((0:m - 1) * width / m) + 1);
first = accumarray(pick(:), times(:), [width 1], @min)';
t = reshape([first; first], 1, []);
end

function y = envelope(y, pick)
lo = accumarray(pick(:), y(:), [], @min)';
hi = accumarray(pick(:), y(:), [], @max)';
y = reshape([lo; hi], 1, []);
end
