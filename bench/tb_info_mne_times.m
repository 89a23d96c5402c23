function mne = tb_info_mne_times(file)
  % MNE-Python's times from tb_info_bench.py's 'time' output: a map from
  % each file's name to its row of three numbers (read_info, read_raw_fif,
  % and the peak growth), for tb_info_bench and tb_info_ab.
  mne = containers.Map();
  lines = strsplit(strtrim(fileread(file)), sprintf('\n'));
  for k = 1:numel(lines)
    parts = strsplit(lines{k}, ' ');
    mne(parts{1}) = str2double(parts(2:4));
  end
end
