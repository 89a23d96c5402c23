function expect_error(f, id, fragment)
  % Calls f and passes only when it raises an error with identifier id (and,
  % when given, a message containing fragment).
  try
    f();
  catch err
    if ~strcmp(err.identifier, id)
      error('expected error %s, got %s: %s', id, err.identifier, err.message);
    end
    if nargin >= 3 && isempty(strfind(err.message, fragment))
      error('error message "%s" lacks "%s"', err.message, fragment);
    end
    return;
  end
  error('expected error %s, but the call returned', id);
end
