function varargout = tb_warns(f, id, fragment)
  % [a, b, ...] = tb_warns(f, id, fragment) calls f with as many outputs,
  % catching what it prints: it must issue the warning ID, whose text holds
  % FRAGMENT (a char row, or a cell of fragments that must all be there),
  % and no other warning. The warning stays out of the test log.
  lastwarn('');
  out = cell(1, max(nargout, 0));
  if nargout > 0
    printed = evalc('[out{:}] = f();');
  else
    printed = evalc('f();');
  end
  [msg, got] = lastwarn();
  assert(strcmp(got, id), 'expected the warning %s, got "%s" (%s)', id, got, msg);
  if ischar(fragment)
    fragment = {fragment};
  end
  for k = 1:numel(fragment)
    assert(~isempty(strfind(msg, fragment{k})), 'the warning "%s" lacks "%s"', msg, fragment{k});
  end
  assert(numel(strfind(printed, 'warning:')) == 1, 'more than one warning: %s', printed);
  varargout = out;
end
