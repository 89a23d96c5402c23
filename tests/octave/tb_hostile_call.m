function tb_hostile_call(f, file, what)
  % Calls f(file) on a damaged file: it may return or raise a zor: error;
  % any other error (a zor_core: identifier, an Octave error such as an
  % index out of bound) fails, with WHAT and the stack in the message.
  try
    f(file);
  catch err
    if ~strncmp(err.identifier, 'zor:', 4)
      msg = sprintf('%s: %s (%s)', what, err.message, err.identifier);
      for s = err.stack(:)'
        msg = sprintf('%s\n    at %s line %d', msg, s.name, s.line);
      end
      error('tb_hostile_call:leak', '%s', msg);
    end
  end
end
