function s = tb_snapshot(folder)
  % The files in FOLDER, hidden ones (the writers' temporary files and
  % second names) too: a struct array of each name and its bytes, in name
  % order. Two snapshots are equal when the folder holds the same files
  % with the same contents.
  d = dir(folder);
  d = d(~[d.isdir]);
  names = sort({d.name});
  s = struct('name', names, 'bytes', cellfun(@(n) tb_bytes(fullfile(folder, n)), names, 'UniformOutput', false));
end
