function tb_source_files_bench(mode, folder, varargin)
% TB_SOURCE_FILES_BENCH  zor_read_stc and zor_read_label beside MNE-Python's
%   readers (tb_source_files_bench.py), the mne-matlab peer's
%   (mne_read_stc_file for each half, mne_read_label_file) in this host and
%   the host's floor (fopen, fread of the files' bytes, fclose), on the
%   files tb_source_files_bench.py makes in FOLDER. Run by
%   bench/run-tb-source-files-bench.sh, in steps:
%     tb_source_files_bench('time', folder, peer)  ours, the peer's and the
%         floor's best times (ours.mat)
%     tb_source_files_bench('memory', folder, key) prints the peak growth of
%         our job KEY (MB), in this fresh host
%     tb_source_files_bench('table', folder)       prints the table, with
%         MNE's times (mne_times.txt) and both sides' peaks (memory.txt)
%   Times are the best of at least 10 runs after a warm-up run, more for
%   short jobs (until 0.2 s are spent, at most 500 runs), as the Python
%   side counts them. Each job's result is checked against ours first (the
%   peer's data and vertices equal ours).
switch mode
  case 'time'
    addpath(varargin{1});
    J = jobs();
    T = struct();
    for k = 1:size(J, 1)
      key = J{k, 1};
      [ours, peer, flr] = job_calls(folder, key);
      check_peer(key, ours(), peer());
      T.(key) = [best(ours), best(peer), best(flr)];
    end
    save(fullfile(folder, 'ours.mat'), 'T');
  case 'memory'
    ours = job_calls(folder, varargin{1});
    x = ours(); %#ok<NASGU>
    clear x;
    fid = fopen('/proc/self/clear_refs', 'w');
    fprintf(fid, '5');
    fclose(fid);
    rss = status_kb('VmRSS');
    x = ours(); %#ok<NASGU>
    fprintf('%.2f\n', (status_kb('VmHWM') - rss) / 1024);
  case 'table'
    table(folder);
  otherwise
    error('tb_source_files_bench: unknown mode %s', mode);
end
end

function J = jobs()
% A row a job: key (as in tb_source_files_bench.py), what it reads, the
% table's name.
J = {
  'stc_oct6',    'oct6',            'zor_read_stc, oct-6: 8196 x 1000'
  'stc_small',   'small',           'zor_read_stc, 300 x 100'
  'label_big',   'big-lh.label',    'zor_read_label, 10,000 vertices'
  'label_small', 'small-lh.label',  'zor_read_label, 200 vertices'
};
end

function [ours, peer, flr] = job_calls(folder, key)
J = jobs();
name = J{strcmp(J(:, 1), key), 2};
f = fullfile(folder, name);
if strncmp(key, 'stc', 3)
  ours = @() zor_read_stc(f);
  peer = @() {mne_read_stc_file([f '-lh.stc']), mne_read_stc_file([f '-rh.stc'])};
  flr = @() {read_bytes([f '-lh.stc']), read_bytes([f '-rh.stc'])};
else
  ours = @() zor_read_label(f);
  peer = @() mne_read_label_file(f);
  flr = @() read_bytes(f);
end
end

function check_peer(key, a, b)
% The peer read what we read: the jobs compare like with like.
if strncmp(key, 'stc', 3)
  ok = isequal(double(a.data), [b{1}.data; b{2}.data]) && ...
       isequal(a.vertices{1}(:), double(b{1}.vertices(:)) + 1) && isequal(a.vertices{2}(:), double(b{2}.vertices(:)) + 1);
else
  ok = isequal(a.vertices(:), double(b.vertices(:)) + 1) && isequal(a.values(:), b.values(:));
end
if ~ok
  error('tb_source_files_bench: %s: the peer read other values than ours', key);
end
end

function b = read_bytes(f)
fid = fopen(f, 'r');
b = fread(fid, Inf, 'uint8=>uint8');
fclose(fid);
end

function t = best(fn)
x = fn(); %#ok<NASGU>
times = [];
spent = 0;
while numel(times) < 10 || (spent < 0.2 && numel(times) < 500)
  t0 = tic;
  x = fn(); %#ok<NASGU>
  times(end + 1) = toc(t0); %#ok<AGROW>
  spent = spent + times(end);
end
t = min(times);
end

function v = status_kb(field)
tok = regexp(fileread('/proc/self/status'), [field ':\s*(\d+)'], 'tokens', 'once');
v = str2double(tok{1});
end

function table(folder)
S = load(fullfile(folder, 'ours.mat'));
T = S.T;
mne_t = read_pairs(fullfile(folder, 'mne_times.txt'));
mem = read_pairs(fullfile(folder, 'memory.txt'));
J = jobs();
fprintf('%-36s %9s %9s %7s %9s %7s %9s %8s %8s\n', 'job', 'ours s', 'MNE s', 'x MNE', 'peer s', ...
        'x peer', 'floor s', 'ours MB', 'MNE MB');
for k = 1:size(J, 1)
  key = J{k, 1};
  t = T.(key);
  m = mne_t.(key);
  fprintf('%-36s %9.5f %9.5f %7.2f %9.5f %7.2f %9.5f %8.1f %8.1f\n', J{k, 3}, t(1), m, t(1) / m, t(2), ...
          t(1) / t(2), t(3), mem.(['ours_' key]), mem.(['mne_' key]));
end
end

function s = read_pairs(file)
% 'key value ...' lines as a struct of the first values.
s = struct();
lines = strsplit(strtrim(fileread(file)), sprintf('\n'));
for k = 1:numel(lines)
  parts = strsplit(strtrim(lines{k}), ' ');
  s.(parts{1}) = str2double(parts{2});
end
end
