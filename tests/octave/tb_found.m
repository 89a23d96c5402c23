function names = tb_found(pattern)
  % Full paths of the files that match PATTERN (a dir pattern), as a row cell.
  d = dir(pattern);
  names = cellfun(@(n) fullfile(fileparts(pattern), n), {d.name}, 'UniformOutput', false);
end
