function engine_quick(folder)
% ENGINE_QUICK  A quick look at the toolbox's raw reading (not a test, not
%   the benchmark matrix): per recording of FOLDER (default /work/benchdata,
%   made by bench/make_raw_matrix_files.py), the best time of open, a 10 s
%   segment, 3 channels of the whole, the whole recording, and the mean of
%   100 random 2 s windows. Run from the repo, after scripts/build-octave.sh:
%     octave-cli --no-gui --norc --eval "addpath('bench'); engine_quick"
%   and beside it, MNE-Python on the same files:
%     /usr/bin/python3 bench/engine_quick_mne.py
%   The machine is shared: the figures are indicative.
if nargin < 1
  folder = '/work/benchdata';
end
root = fileparts(fileparts(mfilename('fullpath')));
addpath(fullfile(root, 'toolbox'));
addpath(fullfile(root, 'build', 'octave'));
files = engine_quick_files();
for i = 1:numel(files)
  file = fullfile(folder, files{i});
  if ~exist(file, 'file')
    continue;
  end
  t_open = best(@() zor_raw_open(file), 3);
  raw = zor_raw_open(file);
  n = raw.n_times;
  seg = min(n, round(10 * raw.sfreq));
  t_seg = best(@() zor_raw_read(raw, 1, seg), 5);
  t_three = best(@() zor_raw_read(raw, [], [], [1 2 3]), 2);
  t_whole = best(@() zor_raw_read(raw), 2);
  w = round(2 * raw.sfreq);
  starts = 1 + floor(rand(1, 100) * (n - w));
  tic;
  for r = starts
    x = zor_raw_read(raw, r, r + w - 1); %#ok<NASGU>
  end
  t_win = toc / numel(starts);
  fprintf('%-44s open %7.1f ms  10 s %6.1f ms  3 ch %6.1f ms  whole %6.3f s  2 s window %5.0f us\n', ...
          files{i}, 1e3 * t_open, 1e3 * t_seg, 1e3 * t_three, t_whole, 1e6 * t_win);
end
end

function files = engine_quick_files()
files = {'f32_32ch_5kHz_1smp_43MB_raw.fif', 'i32_316ch_1kHz_10smp_76MB_raw.fif', ...
         'i16_316ch_1kHz_1s_38MB_raw.fif', 'f64_400ch_1kHz_10s_384MB_raw.fif', ...
         'f32_128ch_512Hz_1s_30min_472MB_raw.fif', 'i16_64ch_1kHz_1s_skips_77MB_raw.fif', ...
         'f32_316ch_1kHz_1s_split3_354MB_raw.fif'};
end

function t = best(f, k)
t = Inf;
for i = 1:k
  tic;
  x = f(); %#ok<NASGU>
  t = min(t, toc);
end
end
