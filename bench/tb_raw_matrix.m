function tb_raw_matrix(datadir, outfile, names)
% TB_RAW_MATRIX  The toolbox's side of the raw-reading matrix (see
%   bench/run-tb-raw-matrix.sh, which runs it): for each shape NAMES{k} in
%   DATADIR (written by bench/make_raw_matrix_files.py), every job timed
%   (a warm-up run, then the best of 2 to 7 runs, as many as fit in about
%   2 s, or one run after a warm-up of over 1.5 s), the host's floor for
%   the job timed the same way (fread of the bytes the job needs plus zeros
%   of the result's size), the peak memory
%   of the warm-up run (the growth of VmHWM over the resident size before
%   it, the peak reset through /proc/self/clear_refs), and the warm-up's
%   values checked against MNE's (MNE's 10 s segment and 3 channels equal
%   bit for bit, the whole recording's, the epochs' and the windows'
%   checksums equal). One line per cell into OUTFILE:
%     shape job ours_s floor_s peak_bytes result_bytes check count
%   (count: the reads the job makes; windows are timed as a whole loop).
fid_out = fopen(outfile, 'a');
closer = onCleanup(@() fclose(fid_out));
for k = 1:numel(names)
  name = names{k};
  if exist(fullfile(datadir, [name '-epo.fif']), 'file')
    cells = epochs_shape(datadir, name);
  else
    cells = raw_shape(datadir, name);
  end
  for r = 1:size(cells, 1)
    fprintf(fid_out, '%s %s %.6g %.6g %.0f %.0f %s %d\n', name, cells{r, :});
    fprintf('%s %s %.6g %.6g %.0f %.0f %s %d\n', name, cells{r, :});
  end
  fflush(fid_out);
end
end

function cells = raw_shape(datadir, name)
base = fullfile(datadir, name);
file = [base '_raw.fif'];
m = load_numbers([base '.meta']);
nchan = m(1); n = m(2); sf = m(3); seg0 = m(6); segn = m(7); picks = m(8:10);
bps = nchan * m(5);
bufs = load_numbers([base '.buffers'], 5);
starts = load_lines([base '.starts']);
ep = starts{1};
sums = load_numbers([base '.sums'], 3);
w = load_numbers([base '.windows']);
nwin = w(1);
wins = w(2:nwin + 1)';
wsum = w(nwin + 2:end);
files = part_files(file, m(4));
eplen = round(sf); winlen = round(2 * sf);
cells = {};

[t, peak] = timed(@() zor_raw_open(file));
cells(end + 1, :) = {'open', t, NaN, peak, NaN, '-', 1};
[t, peak] = timed(@() zor_read_info(file));
cells(end + 1, :) = {'info', t, NaN, peak, NaN, '-', 1};
raw = zor_raw_open(file);

[t, peak, ok] = timed(@() zor_raw_read(raw, seg0 + 1, seg0 + segn), ...
                      @(x) isequal(x, read_ref([base '.seg.bin'], nchan)));
tf = timed(@() floor_job(files, bufs, seg0, segn, nchan, bps));
cells(end + 1, :) = {'seg10s', t, tf, peak, nchan * segn * 8, verdict(ok), 1};

[t, peak, ok] = timed(@() zor_raw_read(raw, [], [], picks), ...
                      @(x) isequal(x, read_ref([base '.three.bin'], 3)));
tf = timed(@() floor_job(files, bufs, 0, n, 3, bps));
cells(end + 1, :) = {'three', t, tf, peak, 3 * n * 8, verdict(ok), 1};

[t, peak, ok] = timed(@() loop_reads(raw, ep, eplen, false), ...
                      @(~) isequal(loop_reads(raw, ep, eplen, true), sums(:, 2)));
tf = timed(@() floor_job(files, bufs, ep, eplen, nchan, bps));
cells(end + 1, :) = {'epochs50', t, tf, peak, nchan * eplen * 8, verdict(ok), numel(ep)};

[t, peak, ok] = timed(@() loop_reads(raw, wins, winlen, false), ...
                      @(~) isequal(loop_reads(raw, wins, winlen, true), wsum));
tf = timed(@() floor_job(files, bufs, wins, winlen, nchan, bps));
cells(end + 1, :) = {'windows2s', t, tf, peak, nchan * winlen * 8, verdict(ok), numel(wins)};

[t, peak, ok] = timed(@() zor_raw_read(raw), @(x) isequal(wsums(x), sums(:, 1)));
tf = timed(@() floor_job(files, bufs, 0, n, nchan, bps));
cells(end + 1, :) = {'whole', t, tf, peak, nchan * n * 8, verdict(ok), 1};
end

function cells = epochs_shape(datadir, name)
base = fullfile(datadir, name);
file = [base '-epo.fif'];
m = load_numbers([base '.meta']);      % nepochs nchan ntimes
sums = load_numbers([base '.sums']);
res = prod(m) * 8;
[t, peak, ok] = timed(@() getfield(zor_read_epochs(file), 'data'), ...
                      @(x) isequal(size(x), [m(2) m(3) m(1)]) && isequal(wsums(reshape(x, m(2), [])), sums(:)));
d = dir(file);
tf = timed(@() floor_epochs(file, d.bytes, [m(2) m(3) m(1)]));
cells = {'epochs_file', t, tf, peak, res, verdict(ok), 1};
end

function [t, peak, ok] = timed(job, check)
% A warm-up run, whose peak memory is taken and whose result CHECK (when
% given) judges, then, the result let go, the best of 2 to 7 runs of JOB:
% as many as fit in about 2 s (one after a warm-up of over 1.5 s).
clear_peak();
rss0 = status_kb('VmRSS');
tic;
out = job();
t0 = toc;
peak = (status_kb('VmHWM') - rss0) * 1024;
ok = [];
if nargin > 1
  ok = check(out);
end
clear out;
runs = min(7, max(2, ceil(2 / max(t0, 1e-6))));
if t0 > 1.5
  runs = 1;             % a long job: the warm-up and one run
end
t = Inf;
for r = 1:runs
  tic;
  x = job(); %#ok<NASGU>
  t = min(t, toc);
  clear x;
end
end

function s = loop_reads(raw, starts, len, check)
% Reads of LEN samples at each of STARTS (0-based), all channels; with
% CHECK, the per-channel checksum of them all (for the warm-up run).
s = 0;
for k = 1:numel(starts)
  x = zor_raw_read(raw, starts(k) + 1, starts(k) + len);
  if check
    s = s + wsums(x);
  end
end
end

function s = wsums(X)
% Per row: the sum of the four 16-bit words of every double (exact).
s = zeros(size(X, 1), 1);
step = max(1, floor(2^21 / max(1, size(X, 1))));
for a = 1:step:size(X, 2)
  b = min(size(X, 2), a + step - 1);
  W = reshape(typecast(reshape(X(:, a:b), [], 1), 'uint16'), 4, size(X, 1), []);
  s = s + reshape(sum(sum(double(W), 1), 3), [], 1);
end
end

function z = floor_job(files, bufs, starts, len, nrows, bps)
% The host's floor: for each read of samples starts(k) .. starts(k)+len-1,
% one fread per part of the bytes from the first of those samples to the
% last (BPS bytes a sample of all channels; the tag headers between
% buffers included), plus zeros of the result. The bytes are read as
% 8-byte words, the host's fastest fread (1.2x to 2x faster than bytes).
fids = zeros(1, numel(files));
for p = 1:numel(files)
  fids(p) = fopen(files{p}, 'r');
end
for k = 1:numel(starts)
  a = starts(k);
  b = a + len;
  use = bufs(:, 2) < b & bufs(:, 2) + bufs(:, 3) > a;
  for p = unique(bufs(use, 1))'
    u = find(use & bufs(:, 1) == p);
    p0 = bufs(u(1), 4) + max(a - bufs(u(1), 2), 0) * bps;
    p1 = bufs(u(end), 4) + (min(b, bufs(u(end), 2) + bufs(u(end), 3)) - bufs(u(end), 2)) * bps;
    fseek(fids(p), p0, 'bof');
    x = fread(fids(p), ceil((p1 - p0) / 8), 'uint64=>uint64'); %#ok<NASGU>
    clear x;
  end
  z = zeros(nrows, len);
end
for p = 1:numel(files)
  fclose(fids(p));
end
end

function z = floor_epochs(file, nbytes, shape)
fid = fopen(file, 'r');
b = fread(fid, ceil(nbytes / 8), 'uint64=>uint64'); %#ok<NASGU>
fclose(fid);
clear b;
z = zeros(shape);
end

function files = part_files(file, nparts)
files = {file};
for p = 2:nparts
  files{p} = strrep(file, '_raw.fif', sprintf('_raw-%d.fif', p - 1));
end
end

function X = read_ref(file, nrows)
fid = fopen(file, 'r', 'ieee-le');
X = fread(fid, [nrows, Inf], 'double');
fclose(fid);
end

function v = load_numbers(file, ncols)
fid = fopen(file, 'r');
v = fscanf(fid, '%f');
fclose(fid);
if nargin > 1
  v = reshape(v, ncols, [])';
end
end

function c = load_lines(file)
text = fileread(file);
lines = strsplit(strtrim(text), char(10));
c = cellfun(@(l) sscanf(l, '%f')', lines, 'UniformOutput', false);
end

function s = verdict(ok)
if ok
  s = 'equal';
else
  s = 'DIFFERS';
end
end

function clear_peak()
fid = fopen('/proc/self/clear_refs', 'w');
if fid >= 0
  fprintf(fid, '5');
  fclose(fid);
end
end

function kb = status_kb(field)
s = fileread('/proc/self/status');
kb = sscanf(regexp(s, [field ':\s*(\d+)'], 'tokens', 'once'){1}, '%d');
end
