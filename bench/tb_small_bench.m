function tb_small_bench(mode, folder, varargin)
% TB_SMALL_BENCH  The toolbox's readers and writers of small files beside
%   MNE-Python's (tb_small_bench.py), the mne-matlab peer's in this host and
%   the host's floor, on the files tb_small_bench.py makes in FOLDER. Run by
%   bench/run-tb-small-bench.sh, in steps that keep what they find in
%   FOLDER:
%     tb_small_bench('time', folder, peer)   ours, the peer's and the floor's
%         time of every job (ours.mat; run under eatmydata)
%     tb_small_bench('synced', folder)       our writers again (synced.mat;
%         run outside eatmydata: what the syncs of a write cost)
%     tb_small_bench('memory', folder, key)  prints the peak growth of our
%         job KEY (MB), in this fresh host
%     tb_small_bench('memory_all', folder)   that of every job, ours and
%         MNE's, each in a fresh process (memory.mat)
%     tb_small_bench('table', folder)        prints the table, with MNE's
%         times from mne_before.txt and mne_after.txt (each job counts with
%         its better time of the two)
%   Times are the best of at least 10 runs after a warm-up run, more for
%   short jobs (until 0.2 s are spent, at most 500 runs), as
%   tb_small_bench.py counts MNE's.
%   The host's floor of a reader: fopen, fread of the file's bytes, fclose;
%   plus zeros of the result's size for the evoked, epochs and forward
%   readers; for zor_raw_open and zor_read_info, which need no samples,
%   the reads of the bytes outside the data buffers (with the buffers' tag
%   headers) in place of the whole file. The floor of a writer: fopen,
%   fwrite of the bytes our writer wrote, fclose.
switch mode
  case 'time'
    time_all(folder, varargin{:});
  case 'synced'
    synced(folder);
  case 'memory'
    key = varargin{1};
    [job, ~, out] = ours_job(folder, key);
    fprintf('%.2f\n', peak_growth(job, ~is_writer(key), out));
  case 'memory_all'
    memory_all(folder);
  case 'table'
    table(folder);
  otherwise
    error('tb_small_bench: unknown mode %s', mode);
end
end

function J = jobs()
% A row a job: key (as in tb_small_bench.py), the reader it times or whose
% file's content it writes, that file, and the job's name in the table.
J = {
  'events',            'events',   'test-eve.fif',                  'zor_read_events'
  'events_long',       'events',   'long-eve.fif',                  'zor_read_events'
  'trans',             'trans',    'fsaverage-trans.fif',           'zor_read_trans'
  'proj',              'proj',     'test-proj.fif',                 'zor_read_proj'
  'cov',               'cov',      'test-cov.fif',                  'zor_read_cov'
  'bem',               'bem',      'fsaverage-inner_skull-bem.fif', 'zor_read_bem'
  'bem3',              'bem',      'anatomy/tb_bem3-bem.fif',       'zor_read_bem'
  'src_gz',            'src',      'small-src.fif.gz',              'zor_read_source_spaces'
  'src',               'src',      'small-src.fif',                 'zor_read_source_spaces'
  'src_vol',           'src',      'anatomy/tb_vol-src.fif',        'zor_read_source_spaces'
  'fwd',               'fwd',      'anatomy/tb_free-fwd.fif',       'zor_read_forward'
  'fwd306',            'fwd',      'anatomy/tb_big-fwd.fif',        'zor_read_forward'
  'evoked',            'evoked',   'bench_10sets-ave.fif',          'zor_read_evoked'
  'evoked_1',          'evoked',   'bench_1set-ave.fif',            'zor_read_evoked'
  'epochs',            'epochs',   'bench_20-epo.fif',              'zor_read_epochs'
  'epochs_5',          'epochs',   'bench_5-epo.fif',               'zor_read_epochs'
  'info',              'info',     'small_raw.fif',                 'zor_read_info'
  'raw_open',          'raw_open', 'small_raw.fif',                 'zor_raw_open'
  'annotations',       'annotations', 'kinds/tb_k_orig-annot.fif',  'zor_read_annotations'
  'dig',               'dig',      'kinds/tb_k_head-dig.fif',            'zor_read_dig'
  'fiducials',         'fiducials', 'fsaverage-fiducials.fif',      'zor_read_fiducials'
  'morph_map',         'morph_map', 'kinds/morph-maps/zor_a-zor_b-morph.fif', 'zor_read_morph_map'
  'bem_solution',      'bem_solution', 'kinds/tb_k_bem1-bem-sol.fif', 'zor_read_bem_solution'
  'bem_solution3',     'bem_solution', 'kinds/tb_k_bem3-bem-sol.fif', 'zor_read_bem_solution'
  'bem_solution_ico3', 'bem_solution', 'bem3_ico3-bem-sol.fif',     'zor_read_bem_solution'
  'write_events',      'events',   'test-eve.fif',                  'zor_write_events'
  'write_events_long', 'events',   'long-eve.fif',                  'zor_write_events'
  'write_trans',       'trans',    'fsaverage-trans.fif',           'zor_write_trans'
  'write_proj',        'proj',     'test-proj.fif',                 'zor_write_proj'
  'write_cov',         'cov',      'test-cov.fif',                  'zor_write_cov'
  'write_evoked',      'evoked',   'bench_10sets-ave.fif',          'zor_write_evoked'
  'write_epochs',      'epochs',   'bench_20-epo.fif',              'zor_write_epochs'
  'write_raw',         'raw',      'small_raw.fif',                 'zor_write_raw'
  'raw_save',          'raw_save', 'small_raw.fif',                 'zor_raw_save, 5 s crop'
  'write_annotations', 'annotations', 'kinds/tb_k_orig-annot.fif',  'zor_write_annotations'
  'write_fiducials',   'fiducials', 'fsaverage-fiducials.fif',      'zor_write_fiducials'
  'write_bem',         'bem',      'anatomy/tb_bem3-bem.fif',       'zor_write_bem'
  'write_bem_solution', 'bem_solution', 'kinds/tb_k_bem1-bem-sol.fif', 'zor_write_bem_solution'
  'write_bem_large',   'bem',      'fsaverage-inner_skull-bem.fif', 'zor_write_bem'
  'write_bem_solution3', 'bem_solution', 'kinds/tb_k_bem3-bem-sol.fif', 'zor_write_bem_solution'
  'write_bem_solution_ico3', 'bem_solution', 'bem3_ico3-bem-sol.fif', 'zor_write_bem_solution'
};
end

function w = is_writer(key)
w = strncmp(key, 'write_', 6) || strcmp(key, 'raw_save');
end

function R = readers()
% Each reader: ours and the peer's, on a file name. The peer's proj and cov
% readers take an open file; its coordinate transformation reader leaves
% its file open, which is closed as part of the job.
R = struct('events', {{@zor_read_events, @mne_read_events}}, ...
           'trans', {{@zor_read_trans, @(f) peer_closing(@() fiff_read_coord_trans(f))}}, ...
           'proj', {{@zor_read_proj, @(f) peer_open_read(f, @(fid, tree) fiff_read_proj(fid, tree))}}, ...
           'cov', {{@zor_read_cov, @(f) peer_open_read(f, @(fid, tree) mne_read_cov(fid, tree, noise_cov()))}}, ...
           'bem', {{@zor_read_bem, @mne_read_bem_surfaces}}, ...
           'src', {{@zor_read_source_spaces, @mne_read_source_spaces}}, ...
           'fwd', {{@zor_read_forward, @mne_read_forward_solution}}, ...
           'evoked', {{@zor_read_evoked, @fiff_read_evoked_all}}, ...
           'epochs', {{@zor_read_epochs, @fiff_read_epochs}}, ...
           'info', {{@zor_read_info, @fiff_read_meas_info}}, ...
           'raw_open', {{@zor_raw_open, @fiff_setup_read_raw}}, ...
           'annotations', {{@zor_read_annotations, @no_peer}}, ...
           'dig', {{@zor_read_dig, @no_peer}}, ...
           'fiducials', {{@zor_read_fiducials, @no_peer}}, ...
           'morph_map', {{@(f) zor_read_morph_map(f, 'zor_a', 'zor_b'), ...
                          @(f) mne_read_morph_map('zor_a', 'zor_b', fileparts(fileparts(f)))}}, ...
           'bem_solution', {{@zor_read_bem_solution, @no_peer}});
end

function x = no_peer(~) %#ok<STOUT>
% A kind the peer has no reader or writer of.
error('it has no reader or writer of this kind');
end

function k = noise_cov()
global FIFF;
k = FIFF.FIFFV_MNE_NOISE_COV;
end

function [job, content, out] = ours_job(folder, key)
% Our job KEY as a call without arguments, its input (CONTENT) read
% beforehand, and the file it writes (OUT, '' for a reader).
[job, reader, f, out, R] = side_job(folder, key, 1, 'ours_');
content = [];
if ~isempty(job)
  return;
end
switch reader
  case 'raw'
    raw = zor_raw_open(f);
    content = struct('info', raw.info, 'data', zor_raw_read(raw));
    job = @() zor_write_raw(out, content.info, content.data, 'buffer_seconds', 1, 'overwrite', true);
  case 'raw_save'
    content = zor_raw_open(f);
    job = @() zor_raw_save(content, out, 2001, 7000, [], 'overwrite', true);
  case 'fiducials'
    [pts, frame] = zor_read_fiducials(f);
    content = struct('pts', pts, 'frame', frame);
    job = @() zor_write_fiducials(out, pts, frame, 'overwrite', true);
  otherwise
    content = R.(reader){1}(f);
    write = str2func(['zor_write_' reader]);
    job = @() write(out, content, 'overwrite', true);
end
end

function [job, out] = peer_job(folder, key)
% The peer's job KEY, its input read by the peer's reader beforehand, and
% the file it writes.
[job, reader, f, out, R] = side_job(folder, key, 2, 'peer_');
if ~isempty(job)
  return;
end
switch reader
  case 'raw'
    raw = fiff_setup_read_raw(f);
    data = fiff_read_raw_segment(raw);
    job = @() tb_peer_write_raw(out, raw.info, data, 'single');
  case 'raw_save'
    % The peer has no crop writer: its segment reader on the recording it
    % opened beforehand, and its raw writer.
    raw = fiff_setup_read_raw(f);
    job = @() tb_peer_write_raw(out, raw.info, fiff_read_raw_segment(raw, raw.first_samp + 2000, ...
                                                                     raw.first_samp + 6999), 'single');
  otherwise
    x = R.(reader){2}(f);
    switch reader
      case 'events'
        job = @() mne_write_events(out, x);
      case 'trans'
        job = @() peer_write_file(out, @(fid) fiff_write_coord_trans(fid, x));
      case 'proj'
        job = @() peer_write_file(out, @(fid) fiff_write_proj(fid, x));
      case 'cov'
        job = @() mne_write_cov_file(out, x);
      case 'evoked'
        job = @() fiff_write_evoked(out, x);
      case 'epochs'
        x = tb_peer_epochs(x);
        job = @() fiff_write_epochs(out, x);
      otherwise
        no_peer(f);
    end
end
end

function [job, reader, f, out, R] = side_job(folder, key, side, prefix)
% The reader job KEY of SIDE (1 ours, 2 the peer's), or for a writer an
% empty JOB and the file it writes, named with PREFIX; READER, the file F
% read and the readers R for the rest.
[reader, file] = row(key);
f = fullfile(folder, file);
R = readers();
job = [];
out = '';
if is_writer(key)
  out = fullfile(folder, 'out', [prefix out_name(key)]);
else
  fn = R.(reader){side};
  job = @() fn(f);
end
end

function [job, bytes, out] = floor_job(folder, key, result)
% The host's floor for KEY, and the file it writes; RESULT is what our job
% gave (a reader's result, whose size the floor's zeros take) or wrote (a
% writer's file name).
[reader, file] = row(key);
out = '';
if is_writer(key)
  fid = fopen(result, 'r');
  b = fread(fid, Inf, 'uint8=>uint8');
  fclose(fid);
  bytes = numel(b);
  out = fullfile(folder, 'out', ['floor_' out_name(key)]);
  job = @() write_bytes(out, b);
  return;
end
f = fullfile(folder, file);
d = dir(f);
bytes = d.bytes;
switch reader
  case {'info', 'raw_open'}
    runs = outside_buffers(f, bytes);
    job = @() read_runs(f, runs);
  case 'evoked'
    n = sum(arrayfun(@(e) numel(e.data), result));
    job = @() read_and_zeros(f, bytes, n);
  case 'epochs'
    n = numel(result.data);
    job = @() read_and_zeros(f, bytes, n);
  case 'fwd'
    n = numel(result.sol);
    job = @() read_and_zeros(f, bytes, n);
  otherwise
    job = @() read_and_zeros(f, bytes, 0);
end
end

function [reader, file] = row(key)
J = jobs();
k = find(strcmp(J(:, 1), key));
if isempty(k)
  error('tb_small_bench: no job %s', key);
end
reader = J{k, 2};
file = J{k, 3};
end

function name = out_name(key)
% The name a writer writes, with the ending MNE gives such files.
endings = struct('events', '-eve.fif', 'trans', '-trans.fif', 'proj', '-proj.fif', 'cov', '-cov.fif', ...
                 'evoked', '-ave.fif', 'epochs', '-epo.fif', 'raw', '_raw.fif', 'raw_save', '_raw.fif', ...
                 'annotations', '-annot.fif', 'fiducials', '-fiducials.fif', 'bem', '-bem.fif', ...
                 'bem_solution', '-bem-sol.fif');
name = [key endings.(row(key))];
end

function time_all(folder, peer)
addpath(peer);
global FIFF;
FIFF = fiff_define_constants();
J = jobs();
res = struct('key', J(:, 1)', 'ours', NaN, 'peer', NaN, 'floor', NaN, 'bytes', 0, 'peer_note', '');
for i = 1:size(J, 1)
  key = J{i, 1};
  reads = ~is_writer(key);
  [job, content, out] = ours_job(folder, key);
  [res(i).ours, result] = best(job, reads, out);
  if ~reads
    result = out;
    check_written(key, result, content);
  end
  [fl, res(i).bytes, out] = floor_job(folder, key, result);
  res(i).floor = best(fl, false, out);
  clear job content result fl;
  open_before = fopen('all');
  try
    [job, out] = peer_job(folder, key);
    res(i).peer = best(job, reads, out);
  catch err
    res(i).peer_note = strtrim(strtok(err.message, sprintf('\n')));
  end
  % Files the peer left open (on a failure).
  arrayfun(@fclose, setdiff(fopen('all'), open_before));
  clear job;
end
save('-binary', fullfile(folder, 'ours.mat'), 'res');
end

function synced(folder)
J = jobs();
res = struct('key', {}, 'ours', {});
for i = 1:size(J, 1)
  if is_writer(J{i, 1})
    res(end + 1).key = J{i, 1}; %#ok<AGROW>
    [job, ~, out] = ours_job(folder, J{i, 1});
    res(end).ours = best(job, false, out);
  end
end
save('-binary', fullfile(folder, 'synced.mat'), 'res');
end

function memory_all(folder)
% Each job's peak memory, in a fresh process each: the host running this
% file for ours, tb_small_bench.py for MNE's. Both with glibc's threshold
% for blocks of their own mapping, and for giving the heap's top back,
% fixed at 128 kB: without it, blocks the warm-up run freed stay resident
% and the run measured reuses them unseen.
here = fileparts(mfilename('fullpath'));
root = fileparts(here);
J = jobs();
res = struct('key', J(:, 1)', 'ours', NaN, 'mne', NaN);
env = 'MALLOC_MMAP_THRESHOLD_=131072 MALLOC_TRIM_THRESHOLD_=131072';
octave = sprintf(['%s "%s" --no-gui --norc --path "%s" --path "%s" --path "%s" --eval ' ...
                  '"tb_small_bench(''memory'', ''%s'', ''%%s'')" 2>&1'], env, ...
                 fullfile(OCTAVE_HOME(), 'bin', 'octave-cli'), fullfile(root, 'build', 'octave'), ...
                 fullfile(root, 'toolbox'), here, folder);
python = sprintf('%s /usr/bin/python3 "%s" memory "%s" %%s 2>&1', env, fullfile(here, 'tb_small_bench.py'), folder);
for i = 1:numel(res)
  res(i).ours = run_number(sprintf(octave, res(i).key));
  res(i).mne = run_number(sprintf(python, res(i).key));
end
save('-binary', fullfile(folder, 'memory.mat'), 'res');
end

function v = run_number(cmd)
[status, text] = system(cmd);
v = sscanf(text, '%f', 1);
if status ~= 0 || isempty(v)
  error('tb_small_bench: %s failed: %s', cmd, text);
end
end

function table(folder)
J = jobs();
mne = read_mne({fullfile(folder, 'mne_before.txt'), fullfile(folder, 'mne_after.txt')});
ours = loaded(fullfile(folder, 'ours.mat'));
sync = loaded(fullfile(folder, 'synced.mat'));
mem = loaded(fullfile(folder, 'memory.mat'));
cols = '%-24s %-29s %8s %8s %8s %8s %8s %8s %5s %-6s %9s %-6s %7s %6s';
head = {'job', '', 'size', 'ours ms', 'MNE ms', 'peer ms', 'floor ms', 'ours/MNE', 'goal', '', 'ours/peer', '', ...
        'ours MB', 'MNE MB'};
notes = {};
count = zeros(2, 2);   % goals met, of jobs: against MNE, against the peer
for part = 1:2
  if part == 1
    head{2} = 'file read';
    fprintf(['\nreaders\n' cols '\n'], head{:});
  else
    head{2} = 'content of';
    fprintf('\nwriters, under eatmydata (outside it, the last two columns: synced ms, and what the syncs cost)\n');
    fprintf([cols ' %9s %9s\n'], head{:}, 'synced', 'syncs');
  end
  for i = 1:size(J, 1)
    key = J{i, 1};
    if is_writer(key) ~= (part == 2)
      continue;
    end
    o = ours(strcmp({ours.key}, key));
    m = mne.(key);
    goal = max(1, o.floor / m);
    ok = o.ours <= goal * m;
    count(1, :) = count(1, :) + [ok, 1];
    [~, name, ext] = fileparts(J{i, 3});
    cells = {J{i, 4}, [name ext], size_text(o.bytes), ms(o.ours), ms(m), ms(o.peer), ms(o.floor), ...
             sprintf('%.2f', o.ours / m), sprintf('%.2f', goal), met(ok), '-', '', '', ''};
    if isempty(o.peer_note)
      ok = o.ours < o.peer;
      count(2, :) = count(2, :) + [ok, 1];
      cells(11:12) = {sprintf('%.2f', o.ours / o.peer), met(ok)};
    else
      notes{end + 1} = sprintf('  %s on %s: the peer fails: %s', J{i, 4}, cells{2}, o.peer_note); %#ok<AGROW>
      cells{6} = 'fails';
    end
    x = mem(strcmp({mem.key}, key));
    cells(13:14) = {sprintf('%.1f', x.ours), sprintf('%.1f', x.mne)};
    fprintf(cols, cells{:});
    if part == 2
      t = sync(strcmp({sync.key}, key)).ours;
      fprintf(' %9s %9s', ms(t), sprintf('%+.3f', 1e3 * (t - o.ours)));
    end
    fprintf('\n');
  end
end
fprintf('\ngoals met: %d of %d jobs against MNE, %d of %d against the peer\n', count');
fprintf('%s\n', ...
        'times: best of at least 10 runs after a warm-up (until 0.2 s are spent, at most 500 runs); MNE-Python in', ...
        '  its own process, the better of its two runs (before and after ours); the peer in this host.', ...
        'goal: ours/MNE at most 1.0, or at most floor/MNE where the floor takes longer than MNE; ours/peer below 1.', ...
        'floor: fopen, fread of the file, fclose; + zeros of the result for the evoked, epochs and forward readers;', ...
        '  for zor_raw_open and zor_read_info the bytes outside the data buffers only; for a writer, fwrite of the', ...
        '  bytes ours wrote. size: of the file read, or for a writer of the file ours wrote.', ...
        'MB: how far the peak resident size (VmHWM) rose above the resident size before a run of the job, in a fresh', ...
        '  process of each side, after a warm-up run there (the peak then reset through /proc/self/clear_refs), glibc', ...
        '  returning freed blocks of 128 kB and more to the system (so that the run cannot reuse unseen what the', ...
        '  warm-up freed); a writer''s input is read before and not counted.', ...
        'peer: mne_read_events, fiff_read_coord_trans (+ fclose of the file it leaves open), fiff_open +', ...
        '  fiff_read_proj / mne_read_cov, mne_read_bem_surfaces, mne_read_source_spaces, mne_read_forward_solution,', ...
        '  fiff_read_evoked_all, fiff_read_epochs, fiff_read_meas_info, fiff_setup_read_raw, mne_read_morph_map;',
        '  mne_write_events,', ...
        '  fiff_start_file + fiff_write_coord_trans / fiff_write_proj + fiff_end_file, mne_write_cov_file,', ...
        '  fiff_write_evoked, fiff_write_epochs, its raw writer in 1 s buffers (tb_peer_write_raw; for the crop', ...
        '  after fiff_read_raw_segment); each writer given what the peer''s reader gives.');
fprintf('%s\n', notes{:});
end

function s = ms(t)
% A time in ms, three significant digits or more.
if isnan(t)
  s = '-';
elseif t < 1e-3
  s = sprintf('%.4f', 1e3 * t);
elseif t < 1e-1
  s = sprintf('%.3f', 1e3 * t);
else
  s = sprintf('%.1f', 1e3 * t);
end
end

function res = loaded(file)
s = load(file);
res = s.res;
end

function s = met(ok)
if ok
  s = 'met';
else
  s = 'missed';
end
end

function s = size_text(n)
if n < 1e4
  s = sprintf('%d B', n);
elseif n < 1e6
  s = sprintf('%.1f kB', n / 1e3);
else
  s = sprintf('%.1f MB', n / 1e6);
end
end

function m = read_mne(files)
m = struct();
for f = files
  fid = fopen(f{1}, 'r');
  c = textscan(fid, '%s %f %f');
  fclose(fid);
  for k = 1:numel(c{1})
    key = c{1}{k};
    if isfield(m, key)
      m.(key) = min(m.(key), c{2}(k));
    else
      m.(key) = c{2}(k);
    end
  end
end
end

function [t, out] = best(job, reads, written)
% The best time of at least 10 runs after a warm-up, more for short jobs:
% runs until 0.2 s are spent, at most 500. READS: the job gives a result
% (a reader's, assigned as a user assigns it); OUT is the warm-up's. A
% writer writes a new file each run (WRITTEN), as a user's first write
% does: the last run's is removed first, untimed (overwriting a file costs
% more on ext4, which flushes a file truncated or renamed over). The call
% is made here, not through run_once: one call less in the time.
out = [];
if reads
  out = job();
else
  job();
end
t = Inf;
runs = 0;
spent = 0;
while runs < 10 || (spent < 0.2 && runs < 500)
  if ~isempty(written)
    [~, ~] = unlink(written);
  end
  tic;
  if reads
    x = job(); %#ok<NASGU>
  else
    job();
  end
  dt = toc;
  t = min(t, dt);
  runs = runs + 1;
  spent = spent + dt;
  clear x;
end
end

function g = peak_growth(job, reads, written)
% How far the peak resident size rises above the resident size before a
% run of JOB, after a warm-up run, in MB; WRITTEN as for BEST.
run_once(job, reads);
if ~isempty(written)
  [~, ~] = unlink(written);
end
fid = fopen('/proc/self/clear_refs', 'w');
fprintf(fid, '5');
fclose(fid);
rss = status_kb('VmRSS');
run_once(job, reads);
g = (status_kb('VmHWM') - rss) / 1024;
end

function run_once(job, reads)
if reads
  x = job(); %#ok<NASGU>
else
  job();
end
end

function v = status_kb(field)
tok = regexp(fileread('/proc/self/status'), [field ':\s*(\d+)'], 'tokens', 'once');
v = str2double(tok{1});
end

function check_written(key, file, content)
% What our writer wrote reads back, with our reader, as what it was given
% (the main numbers, to the precision of the file's type).
reader = row(key);
switch reader
  case 'raw'
    want = content.data;
    got = zor_raw_read(zor_raw_open(file));
  case 'raw_save'
    want = zor_raw_read(content, 2001, 7000);
    got = zor_raw_read(zor_raw_open(file));
  otherwise
    R = readers();
    back = R.(reader){1}(file);
    want = main_numbers(reader, content);
    got = main_numbers(reader, back);
end
if ~isequal(size(got), size(want)) || max(abs(got(:) - want(:))) > 1e-6 * max(abs(want(:)))
  error('tb_small_bench: what %s wrote does not read back as its input', key);
end
end

function x = main_numbers(reader, v)
switch reader
  case 'trans'
    x = v.trans;
  case {'proj', 'evoked'}
    x = cell2mat(cellfun(@(d) d(:)', {v.data}, 'UniformOutput', false));
  case {'cov', 'epochs'}
    x = v.data;
  case 'annotations'
    x = v.onset;
  case 'fiducials'
    if isfield(v, 'pts')
      v = v.pts;
    end
    x = [v.r];
  case 'bem'
    x = vertcat(v.rr);
  case 'bem_solution'
    x = v.solution;
  otherwise
    x = v;
end
end

function x = peer_closing(fn)
% FN's result, and any file FN left open closed.
before = fopen('all');
x = fn();
arrayfun(@fclose, setdiff(fopen('all'), before));
end

function x = peer_open_read(f, fn)
[fid, tree] = fiff_open(f);
x = fn(fid, tree);
fclose(fid);
end

function peer_write_file(f, fn)
% A file of what FN writes, by the peer's own file start and end.
fid = fiff_start_file(f);
fn(fid);
fiff_end_file(fid);
end

function read_and_zeros(f, n, count)
fid = fopen(f, 'r');
b = fread(fid, n, 'uint8=>uint8'); %#ok<NASGU>
fclose(fid);
z = zeros(count, 1); %#ok<NASGU>
end

function runs = outside_buffers(f, n)
% The runs of bytes [offset, length] of a file outside its data buffers'
% payloads: what an opening of a recording must read at least.
global FIFF;
fid = fopen(f, 'r', 'ieee-be');
runs = zeros(0, 2);
pos = 0;
start = 0;
while pos < n
  fseek(fid, pos, 'bof');
  h = fread(fid, 4, 'int32=>double');   % kind, type, size, next
  if h(1) == FIFF.FIFF_DATA_BUFFER
    runs(end + 1, :) = [start, pos + 16 - start]; %#ok<AGROW>
    start = pos + 16 + h(3);
  end
  pos = pos + 16 + h(3);
end
fclose(fid);
runs(end + 1, :) = [start, n - start];
runs = runs(runs(:, 2) > 0, :);
end

function read_runs(f, runs)
fid = fopen(f, 'r');
for k = 1:size(runs, 1)
  fseek(fid, runs(k, 1), 'bof');
  b = fread(fid, runs(k, 2), 'uint8=>uint8'); %#ok<NASGU>
end
fclose(fid);
end

function write_bytes(f, b)
fid = fopen(f, 'w');
fwrite(fid, b, 'uint8');
fclose(fid);
end
