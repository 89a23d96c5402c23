function tb_inverse_bench(mode, folder, varargin)
% TB_INVERSE_BENCH  The Octave side of the inverse benchmark
%   (bench/run-tb-inverse-bench.sh), on the files tb_inverse_bench.py makes
%   in FOLDER:
%     tb_inverse_bench('time', folder, runs, peer, mnefile)
%         best of RUNS of zor_make_inverse (loose 0.2, depth 0.8) of the
%         forward solution and covariance, of zor_read_inverse and of the peer's
%         mne_read_inverse_operator (in this same host), and of
%         zor_apply_inverse (dSPM, lambda2 1/9) on the evoked set, on the
%         whole raw recording and on the epochs; each estimate's checksum
%         against MNE's (its times and checksums in MNEFILE, the lines
%         tb_inverse_bench.py time prints), and the table with the ratios
%         and the peak memory of each job (memory.txt, made before)
%     tb_inverse_bench('memory', folder, job)
%         prints the peak memory growth (MB) of one run of JOB (make, read,
%         evoked, raw, epochs) after a warm-up, in this fresh host, and the
%         size of its result (MB)
switch mode
  case 'time'
    time_all(folder, varargin{:});
  case 'memory'
    [fn, ~] = job(folder, varargin{1});
    fn();
    fid = fopen('/proc/self/clear_refs', 'w');
    fprintf(fid, '5');
    fclose(fid);
    rss = status_kb('VmRSS');
    out = fn();
    grow = (status_kb('VmHWM') - rss) / 1024;
    info = whos('out');
    fprintf('%.2f %.2f\n', grow, info.bytes / 2 ^ 20);
end
end

function [fn, check] = job(folder, key)
inv = zor_read_inverse(fullfile(folder, 'bench-inv.fif'));
lambda2 = 1 / 9;
switch key
  case 'make'
    ev = zor_read_evoked(fullfile(folder, 'bench-ave.fif'));
    fwd = zor_read_forward(fullfile(folder, 'bench-fwd.fif'));
    cov = zor_read_cov(fullfile(folder, 'bench-cov.fif'));
    fn = @() zor_make_inverse(ev(1).info, fwd, cov, 'loose', 0.2, 'depth', 0.8);
    check = @(out) sum(out.sing);
  case 'read'
    fn = @() zor_read_inverse(fullfile(folder, 'bench-inv.fif'));
    check = @(out) sum(double(out.eigen_leads.data(:)));   % single as read: summed in double, as MNE's side
  case 'evoked'
    ev = zor_read_evoked(fullfile(folder, 'bench-ave.fif'));
    fn = @() getfield(zor_apply_inverse(ev(1), inv, lambda2, 'dSPM'), 'data');
    check = @(out) sum(out(:));
  case 'raw'
    raw = zor_raw_open(fullfile(folder, 'bench-raw.fif'));
    fn = @() getfield(zor_apply_inverse(raw, inv, lambda2, 'dSPM'), 'data');
    check = @(out) sum(out(:));
  case 'epochs'
    ep = zor_read_epochs(fullfile(folder, 'bench-epo.fif'));
    fn = @() epochs_data(zor_apply_inverse(ep, inv, lambda2, 'dSPM'));
    check = @(out) sum(cellfun(@(x) sum(x(:)), out));
end
end

function c = epochs_data(stc)
c = {stc.data};
end

function time_all(folder, runs, peer, mnefile)
addpath(peer);
mne = read_mne(mnefile);
mem = read_memory(fullfile(folder, 'memory.txt'));
a = ones(64);
b = a * a; %#ok<NASGU>
maps = fileread('/proc/self/maps');
libs = unique(regexp(maps, '/\S*blas\S*\.so\S*', 'match'));
[~, names] = cellfun(@fileparts, libs, 'UniformOutput', false);
fprintf('BLAS: Octave %s; MNE-Python (numpy) %s\n', strjoin(names, ', '), mne.blas);
fprintf('threads: OPENBLAS_NUM_THREADS=%s OMP_NUM_THREADS=%s\n', getenv('OPENBLAS_NUM_THREADS'), ...
        getenv('OMP_NUM_THREADS'));
inv = zor_read_inverse(fullfile(folder, 'bench-inv.fif'));
raw = zor_raw_open(fullfile(folder, 'bench-raw.fif'));
ep = zor_read_epochs(fullfile(folder, 'bench-epo.fif'));
oris = {'fixed', 'free'};
fprintf(['operator: %d channels, %d sources (%s), raw %d samples, %d epochs of %d samples; ' ...
         'best of %d\n'], inv.nchan, inv.nsource, oris{inv.source_ori}, ...
        raw.n_times, size(ep.data, 3), size(ep.data, 2), runs);
fprintf('%-34s %9s %9s %9s %9s %9s %9s %9s\n', 'job', 'ours s', 'MNE s', 'peer s', 'ours/MNE', ...
        'ours MB', 'MNE MB', 'result MB');
peer_read = best(@() mne_read_inverse_operator(fullfile(folder, 'bench-inv.fif')), runs);
keys = {'make', 'read', 'evoked', 'raw', 'epochs'};
what = {'zor_make_inverse (loose 0.2)', 'zor_read_inverse', 'zor_apply_inverse evoked', ...
        'zor_apply_inverse raw (whole)', 'zor_apply_inverse epochs'};
for k = 1:numel(keys)
  [fn, check] = job(folder, keys{k});
  [t, out] = best(fn, runs);
  sum_ours = check(out);
  sum_mne = mne.(keys{k}).sum;
  % The estimates against MNE's: their sums agree to float32 noise (MNE
  % applies its float32 operator; it weights the depth of the solution it
  % reads in float32).
  assert(abs(sum_ours - sum_mne) <= 1e-5 * abs(sum_mne), '%s: checksum %.17g, MNE %.17g', ...
         keys{k}, sum_ours, sum_mne);
  p = NaN;
  if strcmp(keys{k}, 'read')
    p = peer_read;
  end
  m = mem.(keys{k});
  fprintf('%-34s %9.4f %9.4f %9.4f %9.2f %9.1f %9.1f %9.1f\n', what{k}, t, mne.(keys{k}).t, p, ...
          t / mne.(keys{k}).t, m.ours, m.mne, m.result);
  clear out;
end
fprintf(['goals: ours/MNE at most 1.0 for every job, zor_read_inverse faster than the peer; ' ...
         'raw and epochs peak memory at most result + 10%% + 64 MB\n']);
end

function [t, out] = best(fn, runs)
t = Inf;
for r = 1:runs
  tic;
  out = fn();
  t = min(t, toc);
end
end

function m = read_mne(file)
m = struct();
for line = strsplit(strtrim(fileread(file)), sprintf('\n'))
  parts = strsplit(strtrim(line{1}), ' ');
  if strcmp(parts{1}, 'blas')
    m.blas = strjoin(parts(2:end), ' ');
  else
    m.(parts{1}) = struct('t', str2double(parts{2}), 'sum', str2double(parts{3}));
  end
end
end

function m = read_memory(file)
% Lines "job ours_MB result_MB mne_MB".
m = struct();
for line = strsplit(strtrim(fileread(file)), sprintf('\n'))
  parts = strsplit(strtrim(line{1}), ' ');
  m.(parts{1}) = struct('ours', str2double(parts{2}), 'result', str2double(parts{3}), ...
                        'mne', str2double(parts{4}));
end
end

function kb = status_kb(field)
tok = regexp(fileread('/proc/self/status'), [field ':\s*(\d+)'], 'tokens', 'once');
kb = str2double(tok{1});
end
