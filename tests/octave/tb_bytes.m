function B = tb_bytes(file)
  % The bytes of a file as a uint8 row.
  fid = fopen(file, 'r');
  assert(fid >= 0, ['cannot open ' file]);
  B = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
end
