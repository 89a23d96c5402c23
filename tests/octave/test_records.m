function test_records()
  % Channel records (6, 8), unit scales (9), digitized points (15) and the
  % coordinate transformation (21) through the real host.
  be32 = @(v) typecast(swapbytes(int32(v)), 'uint8');
  bef = @(v) typecast(swapbytes(single(v)), 'uint8');
  rec = [be32([4 104 1]) bef([0.5 2e-12]) be32(3012) bef(1:12) be32([201 -3]) uint8('MEG 0112') 0 0 0 0 0 0 0 0];
  rec(81) = 196;                                     % a name byte of 0xC4
  img = [fiff_tag(100, 31, zeros(1, 20)) fiff_tag(203, 30, rec) fiff_tag(203, 30, rec)];
  p = [36 148];

  [s, l, k, c, co, pos, u, n] = zor_core(8, img, p);
  assert({s, l, k, co}, {int32([4 4]), int32([104 104]), int32([1 1]), int32([3012 3012])});
  assert(c, single([0.5 0.5; 2e-12 2e-12]));
  assert(pos, single(repmat((1:12)', 1, 2)));
  assert(u, int32([201 201; -3 -3]));
  assert(class(n), 'int8');
  assert(n(1, 1), int8(-60));
  [s6, ~, ~, ~, ~, ~, ~, n6] = zor_core(6, img(p(1) + 17:end));
  assert(s6, int32(4));
  assert(n6(1), uint8(196));
  assert(double(n6(2:8))', double('EG 0112'));

  % Fewer requested outputs: only those slots are filled.
  s1 = zor_core(8, img, p);
  assert(s1, int32([4 4]));
  [s2, l2] = zor_core(6, img(53:end));
  assert([s2 l2], int32([4 104]));
  zor_core(8, img, p);                               % no output requested
  % Empty and column lists.
  [e1, ~, ~, e4, ~, e6, ~, e8] = zor_core(8, img, zeros(1, 0));
  assert({size(e1), size(e4), size(e6), size(e8)}, {[1 0], [2 0], [12 0], [8 0]});
  assert(zor_core(8, img, p'), int32(4));

  % Unit scales, kind and coil truncated first.
  kc = [1 1 1 1 2 0 1.9 -0.5 1; 3011 3024 3015 2 7 3012 3012.7 3012 3025];
  assert(zor_core(9, kc), [1e13 1e15 0 1e13 1e6 1 1e13 1 0]);
  assert(size(zor_core(9, zeros(2, 0))), [1 0]);

  % Digitized points.
  pt = [be32([1 2]) bef([1 2 -3])];
  dimg = [img fiff_tag(213, 33, pt) fiff_tag(213, 33, [be32([-1 9]) bef([0 0 0])])];
  assert(zor_core(15, dimg, [260 296]), [1 -1; 2 9; 1 0; 2 0; -3 0]);
  assert(size(zor_core(15, dimg, [])), [5 0]);

  % Transform: both outputs, one output, a fractional position.
  tr = [be32([1 4]) bef(1:24)];
  timg = [zeros(1, 99, 'uint8') fiff_tag(222, 35, tr)];
  [t, M] = zor_core(21, timg, [99.7 0]);
  assert(t, [1 4]);
  assert(M, reshape(1:24, 3, 8));
  assert(zor_core(21, timg, 99), [1 4]);

  % Bad input.
  expect_error(@() zor_core(8, img(1:200), p), 'zor_core:outsideImage', '200-byte image');
  expect_error(@() zor_core(8, img, -1), 'zor_core:invalidPosition');
  expect_error(@() zor_core(8, img, zeros(0, 2)), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(6, rec(1:87)), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(9, [1 2 3]), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(15, dimg, NaN), 'zor_core:invalidPosition');
  expect_error(@() zor_core(21, timg, []), 'zor_core:emptyList');
  expect_error(@() zor_core(21, timg(1:end-1), 99), 'zor_core:outsideImage');
  expect_error(@() zor_core(21, timg, int32(99)), 'zor_core:wrongClass');
end
