function write_commit(ws)
% WRITE_COMMIT  Rename finished files (see WRITE_FINISH) into place,
%   the last of ws first and ws(1) last: a split recording becomes
%   readable by its first part's name only once every part it names is
%   there.
for k = numel(ws):-1:1
  fiff_out_rename(ws(k).ready, ws(k).file);
end
end

function fiff_out_rename(from, to)
% Rename in one step (the old file stays whole until the new one replaces it).
if exist('OCTAVE_VERSION', 'builtin')
  [err, msg] = rename(from, to);
  if err ~= 0
    base_fail('writeFailed', to, 'cannot rename the written file into place: %s', msg);
  end
else
  [ok, msg] = movefile(from, to, 'f');
  if ~ok
    base_fail('writeFailed', to, 'cannot rename the written file into place: %s', msg);
  end
end
end
