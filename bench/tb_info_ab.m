function tb_info_ab(files, mne_file, before)
  % zor_read_info and zor_raw_open of this toolbox beside those of another
  % tree of it (BEFORE, a toolbox folder) and MNE-Python's (times read from
  % MNE_FILE, as tb_info_bench reads them). The two trees take turns in one
  % process, four rounds of eight warm runs each, so that a busy machine
  % slows both alike; each time is the best run.
  mne = tb_info_mne_times(mne_file);
  here = fileparts(fileparts(mfilename('fullpath')));
  trees = {fullfile(here, 'toolbox'), before};
  fprintf('%-40s %21s %21s %21s\n', '', 'read_info', 'raw_open', 'raw_open / MNE');
  fprintf('%-40s %10s %10s %10s %10s %7s %10s %7s %7s\n', 'file', 'before', 'after', 'MNE', 'before', ...
          'after', 'MNE', 'before', 'after');
  for k = 1:numel(files)
    file = files{k};
    t = inf(2, 2);
    for round = 1:4
      for w = 1:2
        addpath(trees{w});
        clear functions;
        for r = 1:2
          zor_read_info(file);
          zor_raw_open(file);
        end
        for r = 1:8
          tic;
          zor_read_info(file);
          t(w, 1) = min(t(w, 1), toc);
          tic;
          zor_raw_open(file);
          t(w, 2) = min(t(w, 2), toc);
        end
        rmpath(trees{w});
      end
    end
    [~, name, ext] = fileparts(file);
    m = mne([name ext]);
    fprintf('%-40s %7.1f ms %7.1f ms %7.1f ms %7.1f ms %4.1f ms %7.1f ms %6.2fx %6.2fx\n', [name ext], ...
            1000 * t(2, 1), 1000 * t(1, 1), 1000 * m(1), 1000 * t(2, 2), 1000 * t(1, 2), 1000 * m(2), ...
            t(2, 2) / m(2), t(1, 2) / m(2));
  end
end
