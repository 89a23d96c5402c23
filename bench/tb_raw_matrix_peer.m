function tb_raw_matrix_peer(datadir, name, progress, skip)
% TB_RAW_MATRIX_PEER  The pure-MATLAB reader's side of the raw-reading
%   matrix (the reader other MATLAB toolboxes bundle, in
%   ../shared/peers/mne-matlab, put on the path by the caller): the jobs of
%   shape NAME, each a warm-up run and then the best of up to 3 runs while
%   they take less than 2 s in all (a warm-up of over 1 s counts alone). Jobs named in the cell SKIP are left
%   out. Writes "begin JOB" before each job and "JOB seconds count" after
%   it into PROGRESS, so that bench/run-tb-raw-matrix.sh can stop a job
%   that takes more than 60 s and go on without it.
%   Jobs: open (fiff_setup_read_raw), info (fiff_open and
%   fiff_read_meas_info), seg10s, three, epochs50, windows2s, whole
%   (fiff_read_raw_segment); epochs_file (fiff_read_epochs) for epochs files.
if nargin < 4
  skip = {};
end
global FIFF;
FIFF = fiff_define_constants();
fid = fopen(progress, 'a');
closer = onCleanup(@() fclose(fid));
base = fullfile(datadir, name);
if exist([base '-epo.fif'], 'file')
  run_job(fid, skip, 'epochs_file', @() fiff_read_epochs([base '-epo.fif']), 1);
  return;
end
file = [base '_raw.fif'];
m = load_numbers([base '.meta']);
nchan = m(1); n = m(2); sf = m(3); seg0 = m(6); segn = m(7); picks = m(8:10);
text = strsplit(strtrim(fileread([base '.starts'])), char(10));
ep = sscanf(text{1}, '%f')';
w = load_numbers([base '.windows']);
wins = w(2:w(1) + 1)';
eplen = round(sf); winlen = round(2 * sf);

run_job(fid, skip, 'open', @() fiff_setup_read_raw(file), 1);
run_job(fid, skip, 'info', @() peer_info(file), 1);
raw = fiff_setup_read_raw(file);
if raw.last_samp - raw.first_samp + 1 ~= n
  fprintf(fid, 'note reads %d of the %d samples (the first part only)\n', ...
          raw.last_samp - raw.first_samp + 1, n);
  return;
end
f0 = raw.first_samp;
run_job(fid, skip, 'seg10s', @() fiff_read_raw_segment(raw, f0 + seg0, f0 + seg0 + segn - 1), 1);
run_job(fid, skip, 'windows2s', @() loop(raw, f0 + wins, winlen), numel(wins));
run_job(fid, skip, 'epochs50', @() loop(raw, f0 + ep, eplen), numel(ep));
run_job(fid, skip, 'three', @() fiff_read_raw_segment(raw, f0, f0 + n - 1, picks), 1);
run_job(fid, skip, 'whole', @() fiff_read_raw_segment(raw, f0, f0 + n - 1), 1);
end

function run_job(fid, skip, job, fn, count)
if any(strcmp(skip, job))
  return;
end
fprintf(fid, 'begin %s\n', job);
fflush(fid);
try
  tic;
  fn();
  t0 = toc;
  t = t0;                 % a run of over 1 s counts alone
  spent = 0;
  for r = 1:3
    if t0 > 1 || spent > 2
      break;
    end
    tic;
    fn();
    dt = toc;
    t = min(t, dt);
    spent = spent + dt;
  end
  fprintf(fid, '%s %.6g %d\n', job, t, count);
catch err
  fprintf(fid, 'error %s %s\n', job, strrep(err.message, char(10), ' '));
end
fflush(fid);
end

function x = loop(raw, starts, len)
for k = 1:numel(starts)
  x = fiff_read_raw_segment(raw, starts(k), starts(k) + len - 1);
end
end

function info = peer_info(file)
[fid, tree] = fiff_open(file);
info = fiff_read_meas_info(fid, tree);
fclose(fid);
end

function v = load_numbers(file)
fid = fopen(file, 'r');
v = fscanf(fid, '%f');
fclose(fid);
end
