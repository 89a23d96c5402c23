function write_plain(names, o, contents)
% WRITE_PLAIN  Write the files NAMES (a cell of names) with the uint8
%   contents CONTENTS (a cell, one array each) safely, as the FIFF writers
%   do: every name is checked first (an existing file without o.overwrite
%   is zor:fileExists, a missing folder zor:badArgument) before any byte is
%   written, each file is written under a temporary name, and all of them
%   are put in place together (WRITE_GUARDED, with o.sync) once every one
%   is whole. Used by the writers of the formats that are not FIFF (source
%   estimates, labels, surfaces), whose names are never gzipped.
for k = 1:numel(names)
  write_open(names{k}, o.overwrite, true);
end
write_guarded(o, @(guard) plain_fill(guard, names, o, contents));
end

function plain_fill(guard, names, o, contents)
for k = 1:numel(names)
  w = write_open(names{k}, o.overwrite, false, guard);
  w.gz = false;   % the formats are read plain: no name is gzipped
  ws = guard('ws');
  ws(k) = w;
  guard('ws') = ws;
  w = write_bytes(w, contents{k}(:));
  ws(k) = write_finish(w);
  guard('ws') = ws;
end
end
