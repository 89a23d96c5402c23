function tb_write_bench(dir_, peer, times)
% The writers' benchmark (run by bench/run-tb-write-bench.sh): zor_write_raw
% of a 300 s, 316-channel, 1 kHz recording in each format, zor_write_epochs
% of 1000 epochs of 316 channels x 700 samples, and zor_raw_save of a
% 10-minute crop (int16) of a 1.96 GB recording, and zor_write_raw of three
% other shapes (few channels at 5 kHz in 10-sample buffers, 400 channels in
% 10 s buffers, 64 channels at 500 Hz) as single and short, beside MNE-Python's
% raw.save and epochs.save of the same content with the same options
% (tb_write_bench.py, run before and after this; tb_write_bench_table
% prints the table) and the pure MATLAB-language writer of the mne-matlab
% peer (its raw writer stores float and double only). Each time is the best
% of two runs; the written file is removed after each job. Our writers sync
% their files to the disk by default; neither MNE-Python nor the peer does,
% so every job here passes 'sync', false and no fsync is counted. The
% times go to the file TIMES, a line a job: key, ours, peer (NaN when the
% peer has none), and our peak memory in MB (see BEST).
addpath(peer);
out = fullfile(dir_, 'ours_out_raw.fif');
base = fullfile(dir_, 'base_raw.fif');
raw = zor_raw_open(base);
x = zor_raw_read(raw);
jobs = {};
global FIFF;
FIFF = fiff_define_constants();
praw = fiff_setup_read_raw(base);
if isfield(praw, 'fid') && praw.fid >= 3
  try
    fclose(praw.fid);
  catch
  end
end
for fmt = {'single', 'double', 'int', 'short'}
  [t, m] = best(@() zor_write_raw(out, raw.info, x, 'format', fmt{1}, 'buffer_seconds', 1, 'overwrite', true, 'sync', false));
  check_raw(out, x, fmt{1});
  p = NaN;
  if any(strcmp(fmt{1}, {'single', 'double'}))
    p = best(@() tb_peer_write_raw(fullfile(dir_, 'peer_out_raw.fif'), praw.info, x, fmt{1}));
  end
  jobs(end + 1, :) = {['raw_' fmt{1}], t, p, m}; %#ok<AGROW>
end
delete(out);
clear x;
epo = fullfile(dir_, 'epochs-epo.fif');
ep = zor_read_epochs(epo);
eout = fullfile(dir_, 'ours_out-epo.fif');
[t, m] = best(@() zor_write_epochs(eout, ep, 'overwrite', true, 'sync', false));
delete(eout);
clear ep;
p = NaN;
try
  pep = tb_peer_epochs(fiff_read_epochs(epo));
  p = best(@() fiff_write_epochs(fullfile(dir_, 'peer_out-epo.fif'), pep));
  clear pep;
catch err
  fprintf('peer epochs writer: %s\n', err.message);
end
jobs(end + 1, :) = {'epochs_single', t, p, m};
% Other shapes (tb_write_bench.py's SHAPES), as single and short with
% their own buffers; the peer's raw writer is timed on 1 s buffers only.
shapes = {'opm', 0.002; 'wide', 10; 'few', 1};
for i = 1:size(shapes, 1)
  sraw = zor_raw_open(fullfile(dir_, sprintf('shape_%s_raw.fif', shapes{i, 1})));
  x = zor_raw_read(sraw);
  for fmt = {'single', 'short'}
    [t, m] = best(@() zor_write_raw(out, sraw.info, x, 'format', fmt{1}, 'buffer_seconds', shapes{i, 2}, ...
                                    'overwrite', true, 'sync', false));
    check_raw(out, x, fmt{1});
    jobs(end + 1, :) = {sprintf('shape_%s_%s', shapes{i, 1}, fmt{1}), t, NaN, m}; %#ok<AGROW>
  end
end
delete(out);
clear x;
big = zor_raw_open(fullfile(dir_, 'big_raw.fif'));
cout = fullfile(dir_, 'ours_crop_raw.fif');
[t, m] = best(@() zor_raw_save(big, cout, 600001, 1200000, [], 'format', 'short', 'overwrite', true, 'sync', false));
delete(cout);
jobs(end + 1, :) = {'save_crop_short', t, NaN, m};
delete(fullfile(dir_, 'peer_out*'));
fid = fopen(times, 'w');
for i = 1:size(jobs, 1)
  fprintf(fid, '%s %.4f %.4f %.1f\n', jobs{i, :});
end
fclose(fid);
end

function check_raw(file, x, fmt)
% The file written reads back as the data (exactly for float formats; to
% within a stored integer step for the integer ones).
raw = zor_raw_open(file);
y = zor_raw_read(raw, 1, 1000);
cal = [raw.info.chs.cal]' .* [raw.info.chs.range]';
if any(strcmp(fmt, {'single', 'double'}))
  ok = isequal(y, double(cast(x(:, 1:1000) ./ cal, fmt)) .* cal);
else
  ok = all(all(abs(y - x(:, 1:1000)) <= repmat(cal, 1, 1000)));
end
assert(ok, 'the %s file does not read back', fmt);
end

function [t, peak] = best(job)
% The best time of two runs, and the peak memory of a run: the growth of
% the peak resident size (reset first through /proc/self/clear_refs) over
% the resident size before it, in MB.
t = Inf;
peak = 0;
for k = 1:2
  fid = fopen('/proc/self/clear_refs', 'w');
  fprintf(fid, '5');
  fclose(fid);
  rss = status_kb('VmRSS');
  tic;
  job();
  t = min(t, toc);
  peak = max(peak, (status_kb('VmHWM') - rss) / 1024);
end
end

function v = status_kb(field)
s = fileread('/proc/self/status');
tok = regexp(s, [field ':\s*(\d+)'], 'tokens', 'once');
v = str2double(tok{1});
end
