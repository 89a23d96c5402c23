function tb_corrections_bench(folder, out, names)
% TB_CORRECTIONS_BENCH  The toolbox's side of the corrections benchmark:
%   the jobs of bench/tb_corrections_mne.py, each the open with 'proj'
%   (or 'grade', 0) and the read of a 10 s segment from the middle or of
%   the whole recording, and the plain read of the same range beside them
%   (what the correction costs on top). Each job runs once to warm up, its
%   peak memory taken (the growth of VmHWM over the resident size, the peak
%   reset through /proc/self/clear_refs) and its result checked against
%   MNE's segment (within 1e-10 of each channel's largest magnitude), then
%   the best of 2 to 5 runs. Appends "name job seconds peak_bytes
%   result_bytes check" lines to OUT.
fid = fopen(out, 'a');
closer = onCleanup(@() fclose(fid));
for k = 1:numel(names)
  name = names{k};
  file = fullfile(folder, [name '_raw.fif']);
  plain = zor_raw_open(file);
  n = plain.n_times;
  a = max(0, floor((n - 10000) / 2));
  seg = [a + 1, min(n, a + 10000)];
  jobs = {'proj', {'proj', true}};
  if ~isempty(strfind(name, '_ctf_'))
    jobs(end + 1, :) = {'grade', {'grade', 0}};
  end
  for j = 1:size(jobs, 1)
    opts = jobs{j, 2};
    for range = {'seg10s', 'whole'}
      if strcmp(range{1}, 'seg10s')
        first = seg(1);
        last = seg(2);
      else
        first = 1;
        last = n;
      end
      job = [jobs{j, 1} '_' range{1}];
      [t, peak, x] = measured(@() read_with(file, opts, first, last));
      check = '-';
      ref = fullfile(folder, sprintf('%s.%s.bin', name, job));
      if strcmp(range{1}, 'seg10s') && exist(ref, 'file')
        check = verdict(x, ref);
      end
      bytes = numel(x) * 8;
      clear x;
      fprintf(fid, '%s %s %.6f %d %d %s\n', name, job, t, peak, bytes, check);
      [t, peak, x] = measured(@() zor_raw_read(zor_raw_open(file), first, last));
      clear x;
      fprintf(fid, '%s plain_%s %.6f %d %d -\n', name, range{1}, t, peak, bytes);
    end
  end
end
end

function x = read_with(file, opts, first, last)
% The open with its correction, and the read.
x = zor_raw_read(zor_raw_open(file, opts{:}), first, last);
end

function [t, peak, out] = measured(job)
% The warm-up run (its peak memory), then the best of 2 to 5 runs.
fid = fopen('/proc/self/clear_refs', 'w');
fprintf(fid, '5');
fclose(fid);
rss0 = status_kb('VmRSS');
tic;
out = job();
t0 = toc;
peak = (status_kb('VmHWM') - rss0) * 1024;
runs = min(5, max(2, ceil(2 / max(t0, 1e-6))));
if t0 > 1.5
  runs = 1;
end
t = Inf;
for r = 1:runs
  tic;
  y = job(); %#ok<NASGU>
  t = min(t, toc);
  clear y;
end
end

function kb = status_kb(field)
% A field of /proc/self/status, in kB.
text = fileread('/proc/self/status');
tok = regexp(text, [field ':\s*(\d+)'], 'tokens', 'once');
kb = str2double(tok{1});
end

function v = verdict(x, ref)
% 'ok' when X is within 1e-10 of each channel's largest magnitude of MNE's
% result in REF (float64, channel fastest), else 'DIFF'.
fid = fopen(ref, 'r');
y = fread(fid, Inf, 'double');
fclose(fid);
v = 'DIFF';
if numel(y) ~= numel(x)
  return;
end
y = reshape(y, size(x, 1), []);
if all(max(abs(x - y), [], 2) <= 1e-10 * max(abs(y), [], 2))
  v = 'ok';
end
end
