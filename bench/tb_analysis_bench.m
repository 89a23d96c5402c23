function tb_analysis_bench(folder, repeats)
% TB_ANALYSIS_BENCH  The analysis readers beside MNE-Python, in one run.
%   From the repo root (the module built in build/octave):
%     octave-cli --no-gui --norc --path build/octave --path toolbox --path bench \
%       --eval 'tb_analysis_bench'
%   tb_analysis_bench(folder, repeats): files in FOLDER (default
%   build/bench_analysis, written by bench/tb_analysis_bench.py when
%   missing), best of REPEATS runs (default 5) of each job, six times as
%   many for the short evoked job:
%     - zor_read_evoked of 10 sets (309 channels, 700 samples) against
%       mne.read_evokeds(baseline=None, proj=False);
%     - zor_read_epochs of 1000 epochs x 309 channels x 700 float samples
%       (865 MB) against read_epochs(preload=True).get_data(), and against
%       the host's floor for the job: fread of the file's bytes plus zeros
%       of the result's size.
%   It prints the machine's load first: measure on an idle machine.
root = fileparts(fileparts(mfilename('fullpath')));
if nargin < 1 || isempty(folder)
  folder = fullfile(root, 'build', 'bench_analysis');
end
if nargin < 2
  repeats = 5;
end
py = fullfile(root, 'bench', 'tb_analysis_bench.py');
run_or_die(sprintf('/usr/bin/python3 "%s" make "%s"', py, folder));
[~, load] = system('uptime');
fprintf('load: %s', load);
ave = fullfile(folder, 'bench_10sets-ave.fif');
epo = fullfile(folder, 'bench_big-epo.fif');

% Evoked.
ev = zor_read_evoked(ave);
t_ev = best(@() zor_read_evoked(ave), 6 * repeats);
mne_ev = mne_time(py, ave, 6 * repeats);
fprintf('\nevoked file: %d sets, %d channels x %d samples\n', numel(ev), size(ev(1).data, 1), size(ev(1).data, 2));
fprintf('  %-44s %8.4f s\n', 'zor_read_evoked', t_ev);
fprintf('  %-44s %8.4f s\n', 'MNE read_evokeds', mne_ev);
fprintf('  ratio zor / MNE: %.2f (goal <= 0.5)\n', t_ev / mne_ev);
clear ev;

% Epochs.
d = dir(epo);
nbytes = d.bytes;
ep = zor_read_epochs(epo);
shape = size(ep.data);
clear ep;
t_ep = best(@() zor_read_epochs(epo), repeats);
t_read = best(@() read_bytes(epo, nbytes), repeats);
t_zeros = best(@() zeros(shape), repeats);
t_info = best(@() zor_read_info(epo), repeats);
mne_ep = mne_time(py, epo, repeats);
floor_ = t_read + t_zeros;
fprintf('\nepochs file: %d epochs x %d channels x %d samples, %.0f MB\n', shape(3), shape(1), shape(2), nbytes / 1e6);
fprintf('  %-44s %8.4f s\n', 'zor_read_epochs', t_ep);
fprintf('  %-44s %8.4f s\n', 'MNE read_epochs(preload=True).get_data()', mne_ep);
fprintf('  %-44s %8.4f s\n', 'host floor: fread of the file + zeros', floor_);
fprintf('  %-44s %8.4f s\n', '  of which fread(fid, n, ''uint8=>uint8'')', t_read);
fprintf('  %-44s %8.4f s\n', '  of which zeros(309, 700, 1000)', t_zeros);
fprintf('  ratio zor / MNE:        %.2f (goal <= 1.0 where the host allows it)\n', t_ep / mne_ep);
fprintf('  ratio zor / host floor: %.2f (goal <= 1.3)\n', t_ep / floor_);
fprintf('  ratio MNE / host floor: %.2f (below 1: the floor alone takes longer than MNE)\n', mne_ep / floor_);
fprintf('  where the time goes: headers and info %.3f s, result array %.3f s, data read, turned and scaled %.3f s\n', ...
        t_info, t_zeros, max(t_ep - t_info - t_zeros, 0));
end

function t = best(job, n)
t = Inf;
for k = 1:n
  tic;
  out = job(); %#ok<NASGU>
  t = min(t, toc);
  clear out;
end
end

function b = read_bytes(file, n)
fid = fopen(file, 'r');
b = fread(fid, n, 'uint8=>uint8');
fclose(fid);
end

function t = mne_time(py, file, n)
[status, text] = system(sprintf('/usr/bin/python3 "%s" time "%s" %d', py, file, n));
if status ~= 0
  error('the MNE benchmark failed: %s', text);
end
v = sscanf(text, '%f');
t = v(1);
end

function run_or_die(cmd)
[status, text] = system(cmd);
if status ~= 0
  error('%s failed: %s', cmd, text);
end
end
