function tb_same(a, b, what)
  % Fails unless A and B are equal all the way down: class, shape,
  % sparseness, struct fields in order, cells and every value (NaN equal to
  % NaN). WHAT names them in the message.
  assert(strcmp(class(a), class(b)) && isequal(size(a), size(b)) && issparse(a) == issparse(b), ...
         '%s: %s %s against %s %s', what, class(a), mat2str(size(a)), class(b), mat2str(size(b)));
  if isstruct(a)
    fa = fieldnames(a);
    assert(isequal(fa, fieldnames(b)), '%s: the fields differ', what);
    for e = 1:numel(a)
      for j = 1:numel(fa)
        tb_same(a(e).(fa{j}), b(e).(fa{j}), sprintf('%s(%d).%s', what, e, fa{j}));
      end
    end
  elseif iscell(a)
    for e = 1:numel(a)
      tb_same(a{e}, b{e}, sprintf('%s{%d}', what, e));
    end
  else
    assert(isequaln(a, b), '%s: the values differ', what);
  end
end
