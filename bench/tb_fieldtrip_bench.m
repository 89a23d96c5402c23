function tb_fieldtrip_bench(datadir, names, outfile)
% TB_FIELDTRIP_BENCH  FieldTrip reading FIFF recordings whole, with its own
%   reader and with zor_fieldtrip, in one Octave run (FieldTrip set up by
%   ../shared/peers/fieldtrip-octave before the call).
%   tb_fieldtrip_bench(datadir, names, outfile) reads DATADIR/NAME_raw.fif
%   (the raw benchmark's files, bench/make_raw_matrix_files.py) for each
%   NAME, and prints (and writes to OUTFILE) a line a job:
%     read:  ft_read_header + ft_read_data of the whole recording; with the
%            plug-in its own share (time inside zor_fieldtrip) beside the
%            total; ratios share/own (goal <= 0.1) and total/own (<= 0.6)
%     trials: ft_definetrial (1 s trials at the STI 014 events) +
%            ft_preprocessing (demean, low-pass at 40 Hz); ratio
%            plug-in/own (goal <= 0.8)
%   Times are the best of a warm-up run and more runs (as many as fit in
%   about 2 s); peak memory is the growth of the peak resident size over
%   the resident size before the warm-up (the peak reset through
%   /proc/self/clear_refs). FieldTrip's own reader is not run on a
%   recording of one-sample buffers (its header read grows with the square
%   of the tag count: about 45 minutes for the 43 MB one); there the goals
%   are the totals (read <= 1 s, trials <= 2 s).
global ZOR_FIELDTRIP_SHARE
fid = fopen(outfile, 'w');
say(fid, 'shape job own_s plugin_total_s plugin_share_s share/own total/own own_peak_MB plugin_peak_MB');
for i = 1:numel(names)
  file = fullfile(datadir, [names{i} '_raw.fif']);
  onebuf = ~isempty(strfind(names{i}, '_1smp_'));
  plug = {'headerformat', 'zor_fieldtrip_timed'};
  ZOR_FIELDTRIP_SHARE = 0;
  [tot, pk_plug, share] = timed(@() read_whole(file, plug, 'zor_fieldtrip_timed'));
  if onebuf
    own = NaN;
    pk_own = NaN;
  else
    [own, pk_own] = timed(@() read_whole(file, {}, []));
  end
  say(fid, sprintf('%s read %.4f %.4f %.4f %.3f %.3f %.1f %.1f', names{i}, own, tot, share, ...
                   share / own, tot / own, pk_own / 1e6, pk_plug / 1e6));
  cfg = struct('dataset', file, 'demean', 'yes', 'lpfilter', 'yes', 'lpfreq', 40, ...
               'trialdef', struct('eventtype', 'STI 014', 'prestim', 0, 'poststim', 1));
  mine = cfg;
  mine.headerformat = 'zor_fieldtrip_timed';
  mine.dataformat = 'zor_fieldtrip_timed';
  mine.eventformat = 'zor_fieldtrip_timed';
  [tot, pk_plug, share] = timed(@() trials(mine));
  if onebuf
    own = NaN;
    pk_own = NaN;
  else
    [own, pk_own] = timed(@() trials(cfg));
  end
  say(fid, sprintf('%s trials %.4f %.4f %.4f %.3f %.3f %.1f %.1f', names{i}, own, tot, share, ...
                   share / own, tot / own, pk_own / 1e6, pk_plug / 1e6));
end
fclose(fid);
end

function dat = read_whole(file, hopts, dataformat)
hdr = ft_read_header(file, hopts{:});
if isempty(dataformat)
  dat = ft_read_data(file, 'header', hdr);
else
  dat = ft_read_data(file, 'header', hdr, 'dataformat', dataformat);
end
end

function data = trials(cfg)
cfg = ft_definetrial(cfg);
data = ft_preprocessing(cfg);
end

function [t, peak, share] = timed(job)
% The warm-up run gives the peak memory; then the best of the runs (the
% plug-in's share of that best run, from ZOR_FIELDTRIP_SHARE).
global ZOR_FIELDTRIP_SHARE
reset_peak();
rss0 = mem_kb('VmRSS');
ZOR_FIELDTRIP_SHARE = 0;
t0 = tic;
quiet(job);
t = toc(t0);
peak = (mem_kb('VmHWM') - rss0) * 1024;
share = ZOR_FIELDTRIP_SHARE;
runs = min(7, max(1, ceil(2 / max(t, 1e-6))));
if t > 1.5
  runs = 1;
end
for r = 1:runs
  ZOR_FIELDTRIP_SHARE = 0;
  t0 = tic;
  quiet(job);
  tr = toc(t0);
  if tr < t
    t = tr;
    share = ZOR_FIELDTRIP_SHARE;
  end
end
end

function quiet(job)
% FieldTrip's progress lines kept out of the report.
evalc('x = job();'); %#ok<NASGU>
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
