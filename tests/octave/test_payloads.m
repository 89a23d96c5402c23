function test_payloads()
  % Evoked blocks (10), raw buffers (11 to 13), dipole waves (14), payload
  % columns (16 to 19), stored matrices (20) and payload bytes (22) through
  % the real host.
  be32 = @(v) typecast(swapbytes(int32(v)), 'uint8');
  be16 = @(v) typecast(swapbytes(int16(v)), 'uint8');
  bef = @(v) typecast(swapbytes(single(v)), 'uint8');

  % Evoked: ((s x scale) + offset) x factor, n from the first tag.
  ev = [fiff_tag(302, 23, [bef([1 0.5]) be16([-2 4 6])]) fiff_tag(302, 23, [bef([0 2]) be16([1 2 3 4])])];
  assert(zor_core(10, ev, [0 30], [3 1]), [0 2; 9 4; 12 6]);
  assert(size(zor_core(10, ev, [], [])), [0 0]);
  expect_error(@() zor_core(10, ev, [0 30], 1), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(10, [fiff_tag(302, 23, bef(1))], 0, 1), 'zor_core:invalidSize');

  % Raw buffers joined into one row.
  raw = [fiff_tag(300, 2, be16([1 -2 3])) fiff_tag(300, 2, be16([-32768 5]))];
  assert(zor_core(11, raw, [0 22]), int16([1 -2 3 -32768 5]));
  assert(zor_core(12, [fiff_tag(300, 3, be32([-2 7]))], 0), int32([-2 7]));
  nanbits = uint32([2143289345 4290436013 2139095040]);     % NaN payloads, +Inf
  r13 = zor_core(13, [fiff_tag(300, 4, typecast(swapbytes(nanbits), 'uint8'))], 0);
  assert(typecast(r13, 'uint32'), nanbits);
  assert(size(zor_core(11, raw, zeros(1, 0))), [1 0]);
  assert(class(zor_core(13, raw, [])), 'single');
  expect_error(@() zor_core(11, raw(1:end-1), [0 22]), 'zor_core:outsideImage', 'list entry 2');
  expect_error(@() zor_core(12, fiff_tag(300, 3, [], -4), 0), 'zor_core:invalidSize');
  big = [fiff_tag(300, 3, [], 2^31 - 16) fiff_tag(300, 3, [], 2^31 - 16)];
  expect_error(@() zor_core(12, big, [0 16]), 'zor_core:invalidSize');

  % Columns: n from the first tag; 14 and 18 agree.
  cols = [fiff_tag(1, 0, [255 255 255 255 63 128 0 0]) fiff_tag(1, 0, [bef([-3 5]) 0 0 0 0])];
  assert(zor_core(16, cols, [0 24]), [4294967295 3225419776; 1065353216 1084227584]);
  assert(zor_core(17, cols, [0 24]), [-1 -1069547520; 1065353216 1084227584]);
  assert(zor_core(18, cols, [0 24])(:, 2), [-3; 5]);
  assert(isequaln(zor_core(14, cols, [0 24]), zor_core(18, cols, [0 24])));
  assert(zor_core(19, cols, 0)', [-1 -1 16256 0]);
  for cmd = [14 16 17 18 19]
    assert(size(zor_core(cmd, cols, [])), [0 0]);
    expect_error(@() zor_core(cmd, cols(1:30), [0 24]), 'zor_core:outsideImage');
  end

  % Stored matrix: column-major fill, element type from the low 16 bits.
  mat = @(type, el) fiff_tag(3504, type, [el be32([2 3 2])]);
  assert(zor_core(20, mat(3, be32(1:6)), 0), [1 3 5; 2 4 6]);
  assert(zor_core(20, mat(1073741828, bef(1:6)), [0 5]), [1 3 5; 2 4 6]);
  assert(zor_core(20, mat(5, be32(1:6)), 0), zeros(2, 3));
  expect_error(@() zor_core(20, fiff_tag(3504, 3, be32([1 2 -1 2])), 0), 'zor_core:invalidDimensions');
  expect_error(@() zor_core(20, fiff_tag(3504, 3, be32([1 65536 65536 2])), 0), 'zor_core:invalidDimensions');
  expect_error(@() zor_core(20, mat(3, be32(1:6)), []), 'zor_core:emptyList');

  % Payload bytes, unchanged.
  txt = fiff_tag(206, 10, uint8('MEG 0111'));
  assert(zor_core(22, txt, [0 99]), uint8('MEG 0111'));
  assert(size(zor_core(22, fiff_tag(206, 10, []), 0)), [1 0]);
  expect_error(@() zor_core(22, txt(1:20), 0), 'zor_core:outsideImage');
  expect_error(@() zor_core(22, txt, []), 'zor_core:emptyList');
end
