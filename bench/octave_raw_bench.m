function octave_raw_bench(file, numpy_seconds, numpy_check)
  % zor_core(11, B, List) against the best plain Octave code for the same
  % job (typecast and swapbytes into a preallocated row) and against numpy's
  % time for the same bytes (numpy_raw_bench.py), and prints the ratios.
  fid = fopen(file, 'r');
  B = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
  [kind, ~, sz] = zor_core(7, B, numel(B));
  count = find(kind ~= 0, 1, 'last');
  pos = [0 cumsum(16 + double(sz(1:count-1)))];
  List = pos(kind(1:count) == 300);
  sizes = double(sz(kind(1:count) == 300));

  best_zor = Inf;
  for i = 1:5
    tic; raw = zor_core(11, B, List); best_zor = min(best_zor, toc);
  end
  best_oct = Inf;
  for i = 1:3
    tic;
    ref = zeros(1, sum(sizes) / 2, 'int16');
    r = 0;
    for k = 1:numel(List)
      n = sizes(k) / 2;
      ref(r + 1:r + n) = swapbytes(typecast(B(List(k) + 17:List(k) + 16 + sizes(k)), 'int16'));
      r = r + n;
    end
    best_oct = min(best_oct, toc);
  end
  % The host's own cost of handing back a MEX output of the same bytes:
  % command 24 returns a column of zeros that the module never touches, so its
  % time is Octave's creation of the output and its return from the MEX call.
  empty_rows = zeros(numel(raw) * 2 / 8, 0);
  best_floor = Inf;
  for i = 1:5
    tic; z = zor_core(24, 1, 1, empty_rows); best_floor = min(best_floor, toc);
    clear z;
  end
  assert(isequal(raw, ref), 'zor_core(11) and the plain Octave decoding differ');
  assert(sum(double(raw(1:8))) == numpy_check, 'numpy decoded other samples');
  gb = numel(raw) * 2 / 1e9;
  printf('%d raw buffers, %.1f MB of int16 samples, best of several runs:\n', numel(List), gb * 1e3);
  printf('  zor_core(11, B, List)          %8.4f s  %6.2f GB/s\n', best_zor, gb / best_zor);
  printf('  Octave typecast + swapbytes    %8.4f s  %6.2f GB/s\n', best_oct, gb / best_oct);
  printf('  numpy frombuffer(''>i2'')        %8.4f s  %6.2f GB/s\n', numpy_seconds, gb / numpy_seconds);
  printf('  host floor: returning an untouched MEX output of the same bytes (command 24)  %8.4f s\n', best_floor);
  printf('  ratio zor_core / plain Octave: %.1f times faster (target at least 20)\n', best_oct / best_zor);
  printf('  ratio plain Octave / host floor: %.1f (no MEX command returning these bytes can be faster)\n', best_oct / best_floor);
  printf('  ratio zor_core / numpy:        %.2f times faster (target at least 1)\n', numpy_seconds / best_zor);
end
