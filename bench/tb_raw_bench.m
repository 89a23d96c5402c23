function tb_raw_bench(raw_file, tags_file, mne_file, mne_after, mne_script)
  % The toolbox's raw jobs beside MNE-Python (times read from MNE_FILE, the
  % output of tb_raw_bench.py just before; MNE_SCRIPT runs again after the
  % toolbox's jobs into MNE_AFTER, and each MNE job counts with the better of
  % its two times), beside the host's floor for each job (fread of the bytes
  % the job must read, plus zeros of the result's size) and, for the whole
  % recording, beside a plain fread reader as a user would write it. Each
  % figure is the best of a few runs.
  raw = zor_raw_open(raw_file);
  nchan = raw.info.nchan;
  n = raw.n_times;
  sfreq = raw.sfreq;
  seg = [100 * sfreq + 1, 110 * sfreq];
  picks = [1, floor(nchan / 2) + 1, nchan];
  bytes = dir(raw_file).bytes;
  seg_bytes = (seg(2) - seg(1) + 1) * nchan * 2;

  rows = {};
  t = best(@() zor_raw_open(raw_file), 7);
  rows(end + 1, :) = {'zor_raw_open', t, NaN, NaN};
  t = best(@() zor_raw_read(raw, seg(1), seg(2)), 7);
  floor_seg = best(@() floor_job(raw_file, raw.fiff.seg_pos(101) - 16, seg_bytes, [nchan, seg(2) - seg(1) + 1]), 7);
  rows(end + 1, :) = {'10 s segment, all channels', t, NaN, floor_seg};
  floor_file3 = best(@() floor_job(raw_file, 0, bytes, [3 n]), 3);
  t = best(@() zor_raw_read(raw, [], [], picks), 3);
  rows(end + 1, :) = {'3 channels, whole recording', t, NaN, floor_file3};
  floor_whole = best(@() floor_job(raw_file, 0, bytes, [nchan n]), 3);
  t = best(@() zor_raw_read(raw), 3);
  rows(end + 1, :) = {'whole recording', t, NaN, floor_whole};
  t_plain = best(@() plain_fread_reader(raw_file), 2);
  t = best(@() zor_read_info(tags_file), 3);
  rows(end + 1, :) = {'zor_read_info, 2,000,000 tags', t, NaN, NaN};

  status = system(sprintf('/usr/bin/python3 "%s" "%s" "%s" > "%s"', mne_script, raw_file, tags_file, mne_after));
  assert(status == 0, 'the second run of the MNE jobs failed');
  before = read_mne(mne_file);
  after = read_mne(mne_after);
  jobs = {'open', 'segment', 'three', 'whole', 'info_tags'};
  for r = 1:numel(jobs)
    rows{r, 3} = min(before.(jobs{r}), after.(jobs{r}));
  end

  fprintf('\n%-30s %10s %10s %8s %10s %8s\n', 'job', 'toolbox s', 'MNE s', 'x MNE', 'floor s', 'x floor');
  for r = 1:size(rows, 1)
    fprintf('%-30s %10.4f %10.4f %8.2f', rows{r, 1}, rows{r, 2}, rows{r, 3}, rows{r, 2} / rows{r, 3});
    if isnan(rows{r, 4})
      fprintf('\n');
    else
      fprintf(' %10.4f %8.2f\n', rows{r, 4}, rows{r, 2} / rows{r, 4});
    end
  end
  whole = rows{4, 2};
  fprintf('whole recording: plain fread reader %.3f s, %.2fx the toolbox''s time\n', t_plain, t_plain / whole);
  fprintf('(floor: fread of the bytes the job reads, plus zeros of the result; MNE: the better of a run\n');
  fprintf(' just before and one just after the toolbox''s jobs)\n');
end

function t = best(job, runs)
  t = Inf;
  for i = 1:runs
    tic;
    job();
    t = min(t, toc);
  end
end

function floor_job(file, pos, nbytes, shape)
  fid = fopen(file, 'r');
  fseek(fid, pos, 'bof');
  b = fread(fid, nbytes, 'uint8=>uint8');
  fclose(fid);
  z = zeros(shape);
end

function data = plain_fread_reader(file)
  % The recording read as a user would without the toolbox: walk the tags
  % with fread, big-endian, keep the channel calibrations and the int16
  % data buffers, join and calibrate.
  fid = fopen(file, 'r', 'ieee-be');
  cals = [];
  bufs = {};
  nchan = 0;
  while true
    h = fread(fid, 4, 'int32');
    if numel(h) < 4
      break;
    end
    kind = h(1);
    size_ = h(3);
    if kind == 200
      nchan = fread(fid, 1, 'int32');
    elseif kind == 203
      fseek(fid, 12, 'cof');            % scan and logical number, kind
      rc = fread(fid, 2, 'float32');    % range, cal
      cals(end + 1) = rc(1) * rc(2);
      fseek(fid, size_ - 20, 'cof');
    elseif kind == 300
      bufs{end + 1} = fread(fid, size_ / 2, 'int16');
    else
      fseek(fid, size_, 'cof');
    end
  end
  fclose(fid);
  data = reshape(vertcat(bufs{:}), nchan, []) .* cals(:);
end

function s = read_mne(file)
  fid = fopen(file, 'r');
  s = struct();
  while true
    line = fgetl(fid);
    if ~ischar(line)
      break;
    end
    parts = strsplit(strtrim(line), ' ');
    s.(parts{1}) = str2double(parts{2});
  end
  fclose(fid);
end
