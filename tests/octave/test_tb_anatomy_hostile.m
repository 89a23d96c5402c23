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
    images = tb_damaged_images(tb_bytes(tb_fixture(name{1})), 30, 60);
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
