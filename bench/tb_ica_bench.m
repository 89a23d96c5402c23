function tb_ica_bench(mode, folder, name, arg)
% TB_ICA_BENCH  The toolbox's ICA jobs beside MNE-Python's (tb_ica_bench.py)
%   on a recording NAME_raw.fif of the raw benchmark's shapes and the ICA
%   NAME-ica.fif fitted on it, in FOLDER. Run by bench/run-tb-ica-bench.sh:
%     tb_ica_bench('time', folder, name, out)   the best time of each job,
%         one "job seconds" line each in OUT
%     tb_ica_bench('memory', folder, name, job) prints the peak growth of
%         the resident size in one run of JOB (MB), in this fresh host
%   The jobs: read_ica (zor_read_ica), segment (zor_raw_open and
%   zor_apply_ica of a 10 s range: all channels' samples, cleaned) and
%   whole (the same for the whole recording), with the range and the
%   excluded components MNE's side uses. Times are the best of at least 3
%   runs after a warm-up, more for short jobs (until 1 s is spent, at most
%   200 runs), as tb_ica_bench.py counts MNE's.
J = jobs(folder, name);
switch mode
  case 'time'
    fid = fopen(arg, 'w');
    for k = 1:size(J, 1)
      fprintf(fid, '%s %.6f\n', J{k, 1}, best(J{k, 2}));
    end
    fclose(fid);
  case 'memory'
    job = J{strcmp(J(:, 1), arg), 2};
    job();
    fid = fopen('/proc/self/clear_refs', 'w');
    fprintf(fid, '5');
    fclose(fid);
    rss = status_kb('VmRSS');
    job();
    fprintf('%.2f\n', (status_kb('VmHWM') - rss) / 1024);
  otherwise
    error('tb_ica_bench: unknown mode %s', mode);
end
end

function J = jobs(folder, name)
rawf = fullfile(folder, [name '_raw.fif']);
icaf = fullfile(folder, [name '-ica.fif']);
ica = zor_read_ica(icaf);
raw = zor_raw_open(rawf);
% The 10 s segment tb_ica_bench.py cleans: from 1 s in, or the start of a
% recording shorter than 12 s.
n = raw.n_times;
sf = raw.sfreq;
first = 1;
if n > 12 * sf
  first = floor(sf) + 1;
end
last = min(first + floor(10 * sf) - 1, n);
J = {'read_ica', @() zor_read_ica(icaf); ...
     'segment', @() zor_apply_ica(ica, zor_raw_open(rawf), 'exclude', 2, 'first', first, 'last', last); ...
     'whole', @() zor_apply_ica(ica, zor_raw_open(rawf), 'exclude', 2)};
end

function t = best(job)
job();
times = [];
spent = 0;
while numel(times) < 3 || (spent < 1 && numel(times) < 200)
  t0 = tic;
  x = job(); %#ok<NASGU>
  clear x;
  times(end + 1) = toc(t0); %#ok<AGROW>
  spent = spent + times(end);
end
t = min(times);
end

function kb = status_kb(field)
text = fileread('/proc/self/status');
tok = regexp(text, [field ':\s*(\d+)'], 'tokens', 'once');
kb = str2double(tok{1});
end
