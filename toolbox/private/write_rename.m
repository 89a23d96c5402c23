function [ok, msg] = write_rename(from, to)
% WRITE_RENAME  Rename the file FROM to TO in one step, replacing a file
%   TO (its old contents stay whole until the new ones take the name): ok,
%   and the system's reason when not.
if exist('OCTAVE_VERSION', 'builtin')
  [err, msg] = rename(from, to);
  ok = err == 0;
else
  [ok, msg] = movefile(from, to, 'f');
end
end
