function zor_demo_sources(outdir, evoked_file, inverse_file)
% ZOR_DEMO_SOURCES  The demo's source estimate: an inverse operator applied
%   to an evoked set.
%   zor_demo_sources(outdir, evoked_file, inverse_file) reads the first
%   evoked set of EVOKED_FILE and the operator of INVERSE_FILE;
%   zor_demo_sources(outdir) makes its own inputs first: MNE-Python
%   (scripts/demo_source_inputs.py) simulates an evoked set of a full
%   306-channel MEG and 60-channel EEG layout from one active source, with
%   a sphere-model forward solution on two spherical hemispheres and the
%   noise covariance, and zor_make_inverse makes the operator from them.
%   It prints the operator's summary (sources, orientation, channels,
%   methods, the whitener's rank), computes a dSPM estimate with
%   zor_apply_inverse, says when and where it peaks, and draws
%   sources_<name>.png in OUTDIR: the peak source's time course and the
%   source space seen from three sides, each source coloured by the
%   estimate at the peak (drawn by Octave's print: see DEMO_FIGURE).
if nargin < 2
  inputs = fullfile(outdir, 'source_inputs');
  [status, text] = system(sprintf('/usr/bin/python3 "%s" "%s" 2>&1', ...
                          fullfile(fileparts(mfilename('fullpath')), 'demo_source_inputs.py'), inputs));
  if status ~= 0
    error('zor_demo:inputs', 'making the inputs with MNE-Python failed:\n%s', text);
  end
  evoked_file = fullfile(inputs, 'demo_sources-ave.fif');
  ev = zor_read_evoked(evoked_file);
  fwd = zor_read_forward(fullfile(inputs, 'demo_sources-fwd.fif'));
  cov = zor_read_cov(fullfile(inputs, 'demo_sources-cov.fif'));
  fprintf('\n== inverse operator made by zor_make_inverse (loose 0.2, depth 0.8) from inputs MNE-Python simulated:\n');
  fprintf('  %s (an evoked set), %s (the forward solution), %s (the noise covariance)\n', ...
          evoked_file, 'demo_sources-fwd.fif', 'demo_sources-cov.fif');
  inv = zor_make_inverse(ev(1).info, fwd, cov);
  name = 'demo';
else
  ev = zor_read_evoked(evoked_file);
  inv = zor_read_inverse(inverse_file);
  fprintf('\n== inverse operator %s\n', inverse_file);
  [~, name] = fileparts(inverse_file);
end
evoked = ev(1);
operator_summary(inv);
lambda2 = 1 / 9;   % a signal-to-noise ratio of 3
stc = zor_apply_inverse(evoked, inv, lambda2, 'dSPM');
times = stc.tmin + (0:size(stc.data, 2) - 1) * stc.tstep;
[~, at] = max(abs(stc.data(:)));
[s, t] = ind2sub(size(stc.data), at);
[where, pos] = source_place(inv.src, stc.vertices, s);
fprintf(['dSPM estimate of evoked set 1 (%s, nave %g), lambda2 1/9: %d sources x %d times, ' ...
         '%.3f to %.3f s\n'], evoked.comment, evoked.nave, size(stc.data, 1), size(stc.data, 2), times(1), times(end));
fprintf('  its peak: %.2f at %.3f s, at source %d, %s, (%.1f, %.1f, %.1f) mm in head coordinates\n', ...
        stc.data(s, t), times(t), s, where, 1e3 * pos);
png = fullfile(outdir, ['sources_' regexprep(name, '[^A-Za-z0-9_-]', '_') '.png']);
sources_png(stc, times, s, t, inv.src, png);
fprintf('wrote %s: the peak source''s time course and the sources seen from the side, the front and above\n', png);
end

function operator_summary(inv)
% What the operator is made of: sources, orientation, channels, methods and
% the rank of its whitener.
kinds = {};
for k = 1:numel(inv.src)
  kinds{end + 1} = sprintf('%s (%d of %d points)', inv.src(k).type, inv.src(k).nuse, inv.src(k).np); %#ok<AGROW>
end
if inv.source_ori == 1
  ori = 'fixed (normal to the surface)';
elseif isstruct(inv.orient_prior) && min(full(diag(inv.orient_prior.data))) < 1
  ori = sprintf('loose (%g)', min(full(diag(inv.orient_prior.data))));
else
  ori = 'free';
end
methods = {'MEG', 'EEG', 'MEG and EEG'};
fprintf('  %d sources in %d source spaces: %s\n', inv.nsource, numel(inv.src), strjoin(kinds, ', '));
fprintf('  orientation %s; %d channels (%s); depth weighting %s\n', ori, numel(inv.eigen_fields.col_names), ...
        methods{inv.methods}, yes_no(isstruct(inv.depth_prior)));
fprintf('  the whitener''s rank: %d (of %d noise covariance channels)\n', whitener_rank(inv.noise_cov, inv.projs), ...
        inv.noise_cov.dim);
end

function r = whitener_rank(cov, projs)
% The noise covariance's positive eigenvalues, or for a diagonal one its
% channels less the projectors' vectors, as the operator is applied.
if ~isempty(cov.eig)
  r = sum(cov.eig > 0);
else
  r = cov.dim - sum(arrayfun(@(p) size(p.data, 1), projs));
end
end

function t = yes_no(b)
t = 'no';
if b
  t = 'yes';
end
end

function [where, pos] = source_place(src, vertices, s)
% Source s of the estimate: its source space and vertex (1-based), and its
% position.
start = 0;
for k = 1:numel(vertices)
  n = numel(vertices{k});
  if s <= start + n
    v = vertices{k}(s - start);
    hemi = '';
    if numel(vertices) == 2 && strcmp(src(k).type, 'surf')
      hemis = {'left hemisphere', 'right hemisphere'};
      hemi = [hemis{k} ', '];
    end
    where = sprintf('%ssource space %d, vertex %d', hemi, k, v);
    pos = src(k).rr(v, :);
    return;
  end
  start = start + n;
end
end

function sources_png(stc, times, s, t, src, png)
% The time course of source s, the peak at time t marked; then the
% sources in use seen along three axes, coloured by |estimate| at time t.
h = demo_figure(1200, 800);
axes('position', [0.07 0.62 0.88 0.32]);
plot(1e3 * times, stc.data(s, :), '-', 'color', [0.00 0.45 0.74], 'linewidth', 1.5);
hold on;
plot(1e3 * times(t), stc.data(s, t), 'o', 'color', [0.85 0.33 0.10], 'markersize', 8, 'linewidth', 2);
set(gca, 'box', 'on', 'fontsize', 9);
xlim(1e3 * [times(1) times(end)]);
xlabel('time (ms)');
ylabel('dSPM');
title(sprintf('the peak source (%d): dSPM %.2f at %.0f ms', s, stc.data(s, t), 1e3 * times(t)));
pos = zeros(0, 3);
for k = 1:numel(stc.vertices)
  pos = [pos; src(k).rr(stc.vertices{k}, :)]; %#ok<AGROW>
end
pos = 1e3 * pos;
value = abs(stc.data(:, t));
[~, order] = sort(value);          % the strongest drawn last, on top
views = {[2 3], [1 3], [1 2]};
titles = {'side', 'front', 'above'};
labels = {'y (mm)', 'z (mm)'; 'x (mm)', 'z (mm)'; 'x (mm)', 'y (mm)'};
for v = 1:3
  axes('position', [0.07 + 0.29 * (v - 1) 0.08 0.24 0.42]);
  scatter(pos(order, views{v}(1)), pos(order, views{v}(2)), 12, value(order), 'filled');
  axis equal;
  set(gca, 'box', 'on', 'fontsize', 9, 'clim', [0 max(value)]);
  xlabel(labels{v, 1});
  ylabel(labels{v, 2});
  title(sprintf('%s, |dSPM| at %.0f ms', titles{v}, 1e3 * times(t)));
end
colormap(flipud(hot(64)));
cb = colorbar();
set(cb, 'position', [0.95 0.08 0.015 0.42]);
demo_print_png(h, png);
end
