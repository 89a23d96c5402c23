function B = read_fixture(name)
  % The bytes of a fixture file under tests/fixtures, as a uint8 row.
  here = fileparts(mfilename('fullpath'));
  fid = fopen(fullfile(here, '..', 'fixtures', name), 'r');
  assert(fid >= 0, ['cannot open fixture ' name]);
  B = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
end
