function tb_write_bench_table(ours, mne_before, mne_after)
% The writers' benchmark table: our times and the peer's (from
% tb_write_bench), MNE-Python's better time of its two runs, the ratios,
% and the peak memory of a run of each (MB above the resident size before
% it: the data the job is given are not counted, and memory the process
% already holds from earlier jobs and reuses is not counted either; the run
% script measures the streamed save in a fresh host too).
names = struct('raw_single', 'zor_write_raw single', 'raw_double', 'zor_write_raw double', ...
               'raw_int', 'zor_write_raw int', 'raw_short', 'zor_write_raw short', ...
               'epochs_single', 'zor_write_epochs single', 'save_crop_short', 'zor_raw_save 10 min crop, short', ...
               'shape_opm_single', '32 ch 5 kHz 10-sample bufs, single', 'shape_opm_short', '32 ch 5 kHz 10-sample bufs, short', ...
               'shape_wide_single', '400 ch 10 s buffers, single', 'shape_wide_short', '400 ch 10 s buffers, short', ...
               'shape_few_single', '64 ch 500 Hz 600 s, single', 'shape_few_short', '64 ch 500 Hz 600 s, short');
a = read_times(mne_before);
b = read_times(mne_after);
fid = fopen(ours, 'r');
c = textscan(fid, '%s %f %f %f');
fclose(fid);
fprintf('\n%-34s %9s %9s %9s %9s %9s %9s %9s\n', 'job', 'ours s', 'MNE s', 'peer s', 'ours/MNE', ...
        'ours/peer', 'ours MB', 'MNE MB');
for k = 1:numel(c{1})
  key = c{1}{k};
  m = min(a.(key)(1), b.(key)(1));
  mb = max(a.(key)(2), b.(key)(2));
  fprintf('%-34s %9.3f %9.3f %9.3f %9.2f %9.2f %9.0f %9.0f\n', names.(key), c{2}(k), m, c{3}(k), ...
          c{2}(k) / m, c{2}(k) / c{3}(k), c{4}(k), mb);
end
end

function m = read_times(file)
m = struct();
fid = fopen(file, 'r');
c = textscan(fid, '%s %f %f');
fclose(fid);
for k = 1:numel(c{1})
  m.(c{1}{k}) = [c{2}(k), c{3}(k)];
end
end
