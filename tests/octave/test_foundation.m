function test_foundation()
  % The gateway, usage text, probes, byte-order swaps, file check and tag
  % listing through the real host.

  % Zero-argument call: 56 usage lines printed, the banner returned.
  out = evalc('b = zor_core();');
  lines = strsplit(out, "\n");
  assert(numel(lines), 57);          % 56 lines and the empty text after the last line feed
  assert(lines{1}, 'USAGE');
  assert(lines{2}, ' <1 test');
  assert(lines{24}, '   [ScanNo,LogNo,kind,cal,coil.pos,unit,name]');
  assert(lines{51}, '  [tag,matrices]=zor_core(21,fiff.B,L(1,1);');
  assert(lines{56}, '  color 0:black, 1:white');
  assert(ischar(b) && rows(b) == 1);
  assert(b(1:45), sprintf('A program for Neuromagnetometer, VectorView \n'));
  assert(sum(b == "\n"), 3);
  assert(b(end-1:end), sprintf(' \n'));
  out0 = evalc('zor_core();');       % no output requested: still printed
  assert(out0, out);

  % Command bands: numbers in no band return without output.
  for v = [0.0601 0.5 22.5 27 Inf NaN]
    zor_core(v, 1);
  end
  assert(class(zor_core(1.5, uint8([0 0 0 1]))), 'uint32');   % 1.5 is command 2
  assert(class(zor_core(2.5, uint8([0 0 0 1]))), 'int32');    % 2.5 is command 3

  % Probes.
  assert(zor_core(0, 3.5), 7);
  assert(zor_core(-Inf, 3.5), 7);
  assert(zor_core(0.05, uint8([0 0 0 1])), int32(1));
  assert(zor_core(0.06, uint8([0 0 0 1])), int32(1));
  assert(zor_core(0.04, uint8([63 128 0 0])), single(1));
  p3 = zor_core(0.03, uint8([0 0 0 1]));
  assert(class(p3), 'single');
  assert(typecast(p3, 'uint8'), uint8([0 0 0 1]));
  assert(zor_core(0.02, single(-2.75)), -2.75);

  % Commands 2 to 5.
  B = uint8([0 0 0 1 128 0 0 0 63 128 0 0]);
  assert(zor_core(2, B), uint32(1));
  assert(zor_core(3, B, 2.9, 99), int32([1; -2147483648]));
  f = zor_core(4, B, 3);
  assert(typecast(f, 'uint32'), uint32([1; 2147483648; 1065353216]));   % bit patterns kept, -0 included
  assert(zor_core(5, uint8([0 1 255 254]), 2), int16([1; -2]));
  assert(size(zor_core(3, B, 0)), [0 1]);

  % File check and tag listing.
  id = fiff_tag(100, 31, zeros(1, 20));
  assert(zor_core(1, id), int32(1));
  assert(zor_core(1, id(1:15)), int32(0));
  img = [id fiff_tag(101, 3, ones(1, 8), [], -1)];
  [k, t, s, n] = zor_core(7, img, length(img));
  assert(size(k), [1 10000]);
  assert(class(k), 'int32');
  assert(double([k(1:3); t(1:3); s(1:3); n(1:3)]), [100 101 0; 31 3 0; 20 8 0; 0 -1 0]);
  k1 = zor_core(7, img, 36);                 % one requested output
  assert(k1(1:2), int32([100 0]));
  [k2, t2] = zor_core(7, img, 37);           % two requested outputs
  assert([k2(1:2); t2(1:2)], int32([100 101; 31 3]));
  zor_core(7, img, 1e9);                     % none requested: one slot

  % Bad input: host errors with identifiers, the session goes on.
  expect_error(@() zor_core('7'), 'zor_core:invalidCommand');
  expect_error(@() zor_core([]), 'zor_core:invalidCommand');
  expect_error(@() zor_core(2), 'zor_core:missingArgument', 'zor_core(2)');
  expect_error(@() zor_core(3, B, -1), 'zor_core:invalidCount');
  expect_error(@() zor_core(3, B, NaN), 'zor_core:invalidCount');
  expect_error(@() zor_core(3, B, 4), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(3, B, int32(1)), 'zor_core:wrongClass');
  expect_error(@() zor_core(0.05, uint8([1 2 3])), 'zor_core:argumentTooShort');
  expect_error(@() zor_core(0, uint8(1)), 'zor_core:wrongClass');
  expect_error(@() zor_core(7, {img}, 10), 'zor_core:wrongClass');
  expect_error(@() zor_core(7, img), 'zor_core:missingArgument');
  expect_error(@() zor_core(1, sparse(1)), 'zor_core:wrongClass');
  assert(zor_core(1, id), int32(1));         % still alive and right
end
