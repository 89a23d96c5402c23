function test_tb_kinds_hostile()
  % The annotation, digitization, morph-map and BEM-solution files cut
  % short at many points and with random bytes flipped, through the five
  % readers of these kinds: each call returns or raises a zor: error. A
  % zor_core: identifier, an Octave error (an index out of bound, a field
  % that is not there) or a hang would all be faults. Flips favour tag
  % headers and the last words of payloads, where sizes, matrix trailers
  % and the JSON texts' ends are.
  rand('seed', 23);
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  readers = {@zor_read_annotations, @zor_read_dig, @zor_read_fiducials, ...
             @(f) zor_read_morph_map(f, 'zor_a', 'zor_b'), @zor_read_bem_solution};
  names = {'annotations', 'dig', 'fiducials', 'morph map', 'BEM solution'};
  calls = 0;
  for name = {'tb_k_orig-annot.fif', 'tb_k_head-dig.fif', 'tb_k_a-b-morph.fif', 'tb_k_bem3-bem-sol.fif', 'tb_k_om-bem-sol.fif'}
    images = tb_damaged_images(tb_bytes(tb_fixture(name{1})), 25, 40);
    for i = 1:numel(images)
      file = tb_write(fullfile(tmp, sprintf('h%d.fif', i)), images{i});
      for r = 1:numel(readers)
        calls = calls + 1;
        tb_hostile_call(readers{r}, file, sprintf('the %s reader on %s image %d', names{r}, name{1}, i));
      end
      delete(file);
    end
  end
  assert(calls > 1500);
end
