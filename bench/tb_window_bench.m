function tb_window_bench(file, nwin, label)
% TB_WINDOW_BENCH  The mean time of zor_raw_read for random 2 s windows of
%   all channels of FILE (NWIN windows, the same starts in every run: seed
%   1), the best of five runs, beside the host's bare zeros() of the
%   window's size (the part of the floor that allocating the result costs).
%   Prints one line, tagged LABEL. Run by bench/run-tb-window-bench.sh with
%   the toolbox to time on the path.
raw = zor_raw_open(file);
w = round(2 * raw.sfreq);
rand('seed', 1); %#ok<RAND>
starts = 1 + floor(rand(1, nwin) * (raw.n_times - w));
x = zor_raw_read(raw, starts(1), starts(1) + w - 1);
t = Inf;
for rep = 1:5
  tic;
  for r = starts
    x = zor_raw_read(raw, r, r + w - 1);
  end
  t = min(t, toc / nwin);
end
z = Inf;
for rep = 1:5
  tic;
  for r = starts
    x = zeros(raw.info.nchan, w); %#ok<NASGU>
  end
  z = min(z, toc / nwin);
end
fprintf('%-8s %s: %d channels x %d samples, %6.1f us a window (zeros of its size %5.1f us)\n', ...
        label, file, raw.info.nchan, w, 1e6 * t, 1e6 * z);
end
