function tb_info_bench(files, mne_file)
  % zor_read_info and zor_raw_open beside MNE-Python's read_info on the
  % info shapes of tb_info_bench.py (times of MNE read from MNE_FILE, its
  % output just before), each the best of a few runs, and the growth of the
  % peak memory of the host while the info is read.
  mne = read_mne(mne_file);
  fprintf('%-18s %12s %12s %12s %8s %10s\n', 'file', 'read_info', 'raw_open', 'MNE', 'ratio', 'peak grew');
  for k = 1:numel(files)
    file = files{k};
    before = peak_bytes();
    zor_read_info(file);
    grown = peak_bytes() - before;
    t = best(@() zor_read_info(file), 15);
    t_open = best(@() zor_raw_open(file), 15);
    [~, name, ext] = fileparts(file);
    m = mne.(strrep([name ext], '.', '_'));
    fprintf('%-18s %9.1f ms %9.1f ms %9.1f ms %7.2fx %7.1f MB\n', [name ext], 1000 * t, 1000 * t_open, ...
           1000 * m, t / m, grown / 1e6);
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

function m = read_mne(file)
  m = struct();
  lines = strsplit(strtrim(fileread(file)), sprintf('\n'));
  for k = 1:numel(lines)
    parts = strsplit(lines{k}, ' ');
    m.(strrep(parts{1}, '.', '_')) = str2double(parts{2});
  end
end
