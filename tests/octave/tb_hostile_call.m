function tb_hostile_call(f, file, what)
  % Calls f(file) on a damaged file: it may return (with or without a zor:
  % warning, which stays out of the test log) or raise a zor: error; any
  % other error (a zor_core: identifier, an Octave error such as an index
  % out of bound) or a warning of another family fails, with WHAT and the
  % stack in the message.
  lastwarn('');
  try
    printed = evalc('f(file);');
  catch err
    if ~strncmp(err.identifier, 'zor:', 4)
      msg = sprintf('%s: %s (%s)', what, err.message, err.identifier);
      for s = err.stack(:)'
        msg = sprintf('%s\n    at %s line %d', msg, s.name, s.line);
      end
      error('tb_hostile_call:leak', '%s', msg);
    end
    return;
  end
  [msg, id] = lastwarn();
  if ~isempty(strfind(printed, 'warning:')) && ~strncmp(id, 'zor:', 4)
    error('tb_hostile_call:leak', '%s: a warning outside the zor: family: %s', what, printed);
  end
end
