function test_tb_anatomy_hostile()
  % The anatomy files and an inverse operator cut short at many points and
  % with random bytes flipped, through the anatomy and inverse readers: each
  % call returns or raises a zor: error. A zor_core: identifier, an Octave
  % error (an index out of bound, a reshape that does not fit) or a hang
  % would all be faults.
  % Flips favour tag headers and the trailers of matrices, where sizes are;
  % the big forward's solution is decoded from the file, not from memory.
  rand('seed', 12);
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  readers = {@zor_read_bem, @zor_read_source_spaces, @zor_read_forward, @zor_read_inverse};
  calls = 0;
  for name = {'tb_nonormals-bem.fif', 'tb_vol-src.fif', 'tb_surf-src.fif', 'tb_fixed-fwd.fif', 'tb_big-fwd.fif', ...
               'tb_inv_free-inv.fif'}
    B = tb_bytes(tb_fixture(name{1}));
    [kind, ~, sz] = zor_core(7, B, numel(B));
    count = find(kind ~= 0, 1, 'last');
    sz = double(sz(1:count));
    pos = [0 cumsum(16 + sz(1:count - 1))];
    n = numel(B);
    images = {};
    for cut = unique([0 16 36 round(linspace(40, n - 1, 30))])
      images{end + 1} = B(1:cut);
    end
    for k = 1:60
      X = B;
      hits = randi(n, 1, randi(4));
      X(hits) = uint8(randi(256, 1, numel(hits)) - 1);
      t = randi(count);
      if rand() < 0.5
        at = pos(t) + 4 * randi(3) + (-3:0);                    % kind, type or size
      else
        at = pos(t) + 16 + sz(t) - 4 * randi(min(4, max(1, floor(sz(t) / 4)))) + (0:3);  % a trailer word
      end
      at = at(at >= 1 & at <= n);
      X(at) = uint8(randi(256, 1, numel(at)) - 1);
      images{end + 1} = X;
    end
    for i = 1:numel(images)
      file = tb_write(fullfile(tmp, sprintf('h%d.fif', i)), images{i});
      for r = 1:numel(readers)
        calls = calls + 1;
        tb_hostile_call(readers{r}, file, sprintf('%s on %s image %d', func2str(readers{r}), name{1}, i));
      end
      delete(file);
    end
  end
  assert(calls > 1100);
end
