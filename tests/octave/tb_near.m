function tb_near(a, b, rel, what)
  % Fails unless A (ours) and B (MNE's) have the same size, A is finite
  % and no value of A is farther from B's than REL times B's largest
  % magnitude. WHAT names them in the message.
  scale = max(abs(b(:)));
  err = max(abs(a(:) - b(:)));
  assert(isequal(size(a), size(b)) && all(isfinite(a(:))) && err <= rel * scale, ...
         '%s: off by %g of the largest magnitude %g', what, err / scale, scale);
end
