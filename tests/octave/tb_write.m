function file = tb_write(file, bytes)
  % Writes the uint8 row BYTES as FILE and returns its name.
  fid = fopen(file, 'w');
  assert(fid >= 0, ['cannot write ' file]);
  fwrite(fid, bytes, 'uint8');
  fclose(fid);
end
