function test_volume()
  % Commands 23 to 26 through the real host: results, the slot rule with fewer
  % outputs than a command has, and bad input.

  % Command 23: colour blending.
  a = uint8(cat(3, [255 0 40], [10 0 50], [0 0 60]));    % 1 x 3 pixels
  b = uint8(cat(3, [0 50 0], [11 60 0], [1 70 0]));
  c = zor_core(23, a, b, 0.5, 0.5, 1);
  assert(class(c), 'uint8');
  assert(size(c), [1 3 3]);
  assert(squeeze(c)', uint8([127 255 40; 10 255 50; 0 255 60]));  % blend, white fill, base kept
  w = zor_core(23, uint8(cat(3, 200, 200, 200)), uint8(cat(3, 100, 100, 100)), 0.29, 0.7, 0);
  assert(squeeze(w)', uint8([128 128 128]));             % weight 28, not 29
  a4 = uint8(ones(2, 2, 4) * 10);
  c4 = zor_core(23, a4, a4 * 3, 1, 1, 0);
  assert(size(c4), [2 2 4]);
  assert(all(c4(:, :, 1:3)(:) == 20) && all(c4(:, :, 4)(:) == 0));
  expect_error(@() zor_core(23, double(a), b, 1, 1, 0), 'zor_core:wrongClass', 'zor_core(23)');
  expect_error(@() zor_core(23, uint8(ones(2, 2)), b, 1, 1, 0), 'zor_core:invalidDimensions');
  expect_error(@() zor_core(23, a, b(:, 1:2, :), 1, 1, 0), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(23, a, b, 0.5, -0.5, 0), 'zor_core:divisionByZero');
  expect_error(@() zor_core(23, a, b, 1, 1), 'zor_core:missingArgument');

  % Command 25: vertex blending; command 24: the stub.
  p = cat(3, [4; 1], [8; 2], [12; 3]);                    % points (4, 8, 12) and (1, 2, 3)
  T = [0 0 4; 10 20 30];
  v = zor_core(25, p, int32([1; 0]), 0.25, T);
  assert(size(v), [2 1 3]);
  assert(squeeze(v), [1 2 6; 1 2 3]);
  assert(squeeze(zor_core(25, p, int32([2; -5]), 2, T)), [-2 -4 -6; 1 2 3]);
  expect_error(@() zor_core(25, p, int32([3; 0]), 0.5, T), 'zor_core:indexOutOfRange');
  expect_error(@() zor_core(25, p, [1; 0], 0.5, T), 'zor_core:wrongClass');
  expect_error(@() zor_core(25, p, int32(1), 0.5, T), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(25, [4 8 12], int32(1), 0.5, T), 'zor_core:invalidDimensions');
  assert(zor_core(24, int32([1 2 3]), rand(4, 3), rand(5, 3)), zeros(5, 1));
  assert(size(zor_core(24, int32([1 2 3]), rand(4, 3), zeros(0, 3))), [0 1]);
  expect_error(@() zor_core(24, 1, 2), 'zor_core:missingArgument');

  % Command 26: the 4 x 4 x 6 volume with the slice z = 3 at 100, seen along z.
  vol = zeros(4, 4, 6, 'int16');
  vol(:, :, 3) = 100;
  X = [0.5 1 2 3 3.5 4 4.5];
  Y = [1 2 3 4.5];
  [m, d] = zor_core(26, vol, [1 1 1], X, Y, 2, 100, [0 0 0], 0);
  hit = (X' >= 1 & X' <= 3) & (Y >= 1 & Y <= 3);
  assert(size(m), [7 4]);
  assert(d, 3 * hit - 2000 * ~hit);
  assert(m, 50 * hit);                                   % L = 2: (100 + 0) / 2
  m1 = zor_core(26, vol, [1 1 1], X', Y', 2.5, 100, [0 0 0], 0);  % one output; column vectors
  assert(m1, 40 * hit);
  zor_core(26, vol, [1 1 1], X, Y, 1, 100, [0 0 0], 0);  % no output requested: one slot
  [m0, d0] = zor_core(26, vol, [1 1 1], X, Y, 1, 101, [0 0 0], 0);
  assert(all(m0(:) == 0) && all(d0(:) == -2000));        % threshold above every voxel
  [me, de] = zor_core(26, vol, [1 1 1], X, [], 1, 100, [0 0 0], 0);
  assert(size(me), [7 0]);
  assert(size(de), [7 0]);
  % A larger rotated view, rendered on all cores, agrees with itself row by
  % row rendered alone (one thread for a small image).
  big = int16(reshape(mod((1:40^3) * 37, 1000), 40, 40, 40));
  Xs = linspace(-60, 60, 120);
  Ys = linspace(-60, 60, 110);
  [M, D] = zor_core(26, big, [1.25 0.75 1], Xs, Ys, 5, 700, [33 71.25 -12], 0);
  assert(any(D(:) ~= -2000));
  for r = [1 40 61 99]
    [mr, dr] = zor_core(26, big, [1.25 0.75 1], Xs(r), Ys, 5, 700, [33 71.25 -12], 0);
    assert(isequal(mr, M(r, :)) && isequal(dr, D(r, :)));
  end
  expect_error(@() zor_core(26, double(vol), [1 1 1], X, Y, 1, 100, [0 0 0], 0), ...
               'zor_core:wrongClass', 'zor_core(26)');
  expect_error(@() zor_core(26, vol(:, :, 1), [1 1 1], X, Y, 1, 100, [0 0 0], 0), ...
               'zor_core:invalidDimensions');
  expect_error(@() zor_core(26, vol, [1 1], X, Y, 1, 100, [0 0 0], 0), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(26, vol, [1 1 1], X, Y, 1, 100, [0 0], 0), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(26, vol, [1 1 1], single(X), Y, 1, 100, [0 0 0], 0), 'zor_core:wrongClass');
  expect_error(@() zor_core(26, vol, [1 1 1], X, Y, 1, 100, [0 0 0]), 'zor_core:missingArgument');
end
