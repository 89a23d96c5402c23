function msg = write_remove(name)
% WRITE_REMOVE  Remove the file NAME when it is there: '' once it is gone,
%   else the reason it is not. Only that one name is ever removed: Octave's
%   delete takes [, ], * and ? in a name as a pattern (unlink does not),
%   MATLAB's delete takes *.
msg = '';
if ~isfile(name)
  return;
end
if exist('OCTAVE_VERSION', 'builtin')
  [err, text] = unlink(name);
  if err ~= 0
    msg = text;
  end
  return;
end
if any(name == '*')
  msg = 'MATLAB''s delete would take the * in its name as a pattern';
  return;
end
try
  delete(name);
catch err
  msg = err.message;
end
if isempty(msg) && isfile(name)
  msg = 'it could not be removed';
end
end
