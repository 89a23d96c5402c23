function tb_info_bench(files, mne_file)
  % zor_read_info and zor_raw_open beside MNE-Python's read_info and
  % read_raw_fif(preload=False) on the files given (times of MNE read from
  % MNE_FILE, its output just before), each warm and the best of a few
  % runs, with the growth of the host's peak resident size over the first
  % read of the info and open of each file (MNE's the same for its process).
  mne = tb_info_mne_times(mne_file);
  fprintf('%-40s %10s %10s %7s %10s %10s %7s %9s %9s\n', 'file', 'read_info', 'MNE info', 'ratio', ...
          'raw_open', 'MNE open', 'ratio', 'peak+', 'MNE peak+');
  for k = 1:numel(files)
    file = files{k};
    before = peak_bytes();
    zor_read_info(file);
    zor_raw_open(file);
    grown = peak_bytes() - before;
    t_open = best(@() zor_raw_open(file), 1);
    runs = 15;
    if t_open > 0.2
      runs = 3;
    end
    t = best(@() zor_read_info(file), runs);
    t_open = min(t_open, best(@() zor_raw_open(file), runs));
    [~, name, ext] = fileparts(file);
    m = mne([name ext]);
    fprintf('%-40s %7.1f ms %7.1f ms %6.2fx %7.1f ms %7.1f ms %6.2fx %6.1f MB %6.1f MB\n', [name ext], ...
            1000 * t, 1000 * m(1), t / m(1), 1000 * t_open, 1000 * m(2), t_open / m(2), grown / 1e6, m(3) / 1e6);
  end
end

function b = peak_bytes()
  % The host's peak resident size so far.
  tok = regexp(fileread('/proc/self/status'), 'VmHWM:\s*(\d+)', 'tokens', 'once');
  b = str2double(tok{1}) * 1024;
end

function t = best(job, runs)
  t = inf;
  for r = 1:runs
    tic;
    job();
    t = min(t, toc);
  end
end
