function tb_fieldtrip_bench(varargin)
% TB_FIELDTRIP_BENCH  FieldTrip reading FIFF recordings whole, with its own
%   reader and with zor_fieldtrip, in one Octave run (FieldTrip set up by
%   ../shared/peers/fieldtrip-octave before the call).
%   tb_fieldtrip_bench(datadir, names, outfile, peakfile) reads
%   DATADIR/NAME_raw.fif (the raw benchmark's files,
%   bench/make_raw_matrix_files.py) for each NAME, and prints (and writes to
%   OUTFILE) a line a job:
%     read:  ft_read_header + ft_read_data of the whole recording; with the
%            plug-in its own share (time inside zor_fieldtrip) beside the
%            total; ratios share/own (goal <= 0.1) and total/own (<= 0.6)
%     trials: ft_definetrial (1 s trials at the STI 014 events) +
%            ft_preprocessing (demean, low-pass at 40 Hz); ratio
%            plug-in/own (goal <= 0.8)
%   Times are the best of a warm-up run and more runs (as many as fit in
%   about 2 s). The peak memory of each job comes from PEAKFILE, lines
%   'NAME JOB READER MB' that the 'peak' calls below wrote, each measured in
%   a process of its own. FieldTrip's own reader is not run on a recording
%   of one-sample buffers (its header read grows with the square of the tag
%   count: about 45 minutes for the 43 MB one); there the goals are the
%   totals (read <= 1 s, trials <= 2 s).
%
%   tb_fieldtrip_bench('peak', file, warmfile, job, reader) runs JOB ('read'
%   or 'trials') with READER ('ours': the plug-in, 'theirs': FieldTrip's
%   own) on WARMFILE, a small recording, and then on FILE, and prints
%   'peak MB': the growth of the peak resident size over the resident size
%   before the second run (the peak reset through /proc/self/clear_refs).
%   In a process of its own the figure depends on neither the jobs run
%   before it nor the order of the readers (in one process, the first job
%   to call a FieldTrip function paid for reading its code, and memory one
%   job freed was counted to the next or not as the C library kept it); the
%   run on WARMFILE reads both sides' code first, so the figure is what the
%   recording itself costs.
if strcmp(varargin{1}, 'peak')
  peak(varargin{2:5});
  return;
end
[datadir, names, outfile, peakfile] = deal(varargin{:});
global ZOR_FIELDTRIP_SHARE
peaks = read_peaks(peakfile);
fid = fopen(outfile, 'w');
say(fid, 'shape job own_s plugin_total_s plugin_share_s share/own total/own own_peak_MB plugin_peak_MB');
for i = 1:numel(names)
  file = fullfile(datadir, [names{i} '_raw.fif']);
  onebuf = ~isempty(strfind(names{i}, '_1smp_'));
  for j = {'read', 'trials'}
    job = j{1};
    ZOR_FIELDTRIP_SHARE = 0;
    [tot, share] = timed(@() run_job(file, job, 'timed'));
    if onebuf
      own = NaN;
    else
      own = timed(@() run_job(file, job, 'theirs'));
    end
    say(fid, sprintf('%s %s %.4f %.4f %.4f %.3f %.3f %.1f %.1f', names{i}, job, own, tot, share, ...
                     share / own, tot / own, peak_of(peaks, names{i}, job, 'theirs'), ...
                     peak_of(peaks, names{i}, job, 'ours')));
  end
end
fclose(fid);
end

function peak(file, warmfile, job, reader)
run_job(warmfile, job, reader);
reset_peak();
rss0 = mem_kb('VmRSS');
run_job(file, job, reader);
fprintf('peak %.1f\n', (mem_kb('VmHWM') - rss0) * 1024 / 1e6);
end

function dat = run_job(file, job, reader)
% JOB on FILE with READER: 'theirs' (FieldTrip's own), 'ours' (the
% plug-in) or 'timed' (the plug-in, its time summed, zor_fieldtrip_timed).
formats = {};
switch reader
  case 'ours'
    formats = {'zor_fieldtrip'};
  case 'timed'
    formats = {'zor_fieldtrip_timed'};
end
if strcmp(job, 'read')
  if isempty(formats)
    evalc('hdr = ft_read_header(file); dat = ft_read_data(file, ''header'', hdr);');
  else
    evalc(['hdr = ft_read_header(file, ''headerformat'', formats{1}); ' ...
           'dat = ft_read_data(file, ''header'', hdr, ''dataformat'', formats{1});']);
  end
  return;
end
cfg = struct('dataset', file, 'demean', 'yes', 'lpfilter', 'yes', 'lpfreq', 40, ...
             'trialdef', struct('eventtype', 'STI 014', 'prestim', 0, 'poststim', 1));
if ~isempty(formats)
  cfg.headerformat = formats{1};
  cfg.dataformat = formats{1};
  cfg.eventformat = formats{1};
end
evalc('cfg = ft_definetrial(cfg); dat = ft_preprocessing(cfg);');
end

function [t, share] = timed(job)
% The best of a warm-up run and more runs (the plug-in's share of that
% best run, from ZOR_FIELDTRIP_SHARE).
global ZOR_FIELDTRIP_SHARE
ZOR_FIELDTRIP_SHARE = 0;
t0 = tic;
job();
t = toc(t0);
share = ZOR_FIELDTRIP_SHARE;
runs = min(7, max(1, ceil(2 / max(t, 1e-6))));
if t > 1.5
  runs = 1;
end
for r = 1:runs
  ZOR_FIELDTRIP_SHARE = 0;
  t0 = tic;
  job();
  tr = toc(t0);
  if tr < t
    t = tr;
    share = ZOR_FIELDTRIP_SHARE;
  end
end
end

function peaks = read_peaks(peakfile)
% The lines of the peak file as a cell of {name, job, reader, MB}.
peaks = cell(0, 4);
text = fileread(peakfile);
rows = regexp(text, '(\S+) (\S+) (\S+) (\S+)', 'tokens');
for k = 1:numel(rows)
  peaks(end + 1, :) = {rows{k}{1:3}, str2double(rows{k}{4})}; %#ok<AGROW>
end
end

function mb = peak_of(peaks, name, job, reader)
hit = strcmp(peaks(:, 1), name) & strcmp(peaks(:, 2), job) & strcmp(peaks(:, 3), reader);
mb = NaN;
if any(hit)
  mb = peaks{find(hit, 1), 4};
end
end

function reset_peak()
fid = fopen('/proc/self/clear_refs', 'w');
if fid >= 0
  fwrite(fid, '5');
  fclose(fid);
end
end

function kb = mem_kb(field)
tok = regexp(fileread('/proc/self/status'), [field ':\s*(\d+)'], 'tokens', 'once');
kb = str2double(tok{1});
end

function say(fid, line)
fprintf(fid, '%s\n', line);
fprintf('%s\n', line);
end
