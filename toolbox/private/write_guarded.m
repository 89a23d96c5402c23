function write_guarded(o, fill)
% WRITE_GUARDED  One safe write of one or more files: FILL(guard) opens
%   each file with WRITE_OPEN into GUARD (a handle, so that every step sees
%   the latest: its field 'ws' the files, WRITE_OPEN adding each the moment
%   it is opened; 'state' 'open', 'committed' or 'closed'), writes it and
%   stores it finished (WRITE_FINISH) in guard('ws'); then every file is put
%   in place together (WRITE_COMMIT, with o.sync). Any error, and an
%   interrupt too (which no catch sees: the guard's onCleanup runs as the
%   call unwinds), settles it with WRITE_ABORT: no file is left under its
%   final name, no temporary file or handle is left, and the old files are
%   as they were. Used by WRITE_PARTS (FIFF files and their split parts)
%   and WRITE_PLAIN (files of other formats).
guard = containers.Map('KeyType', 'char', 'ValueType', 'any');
guard('ws') = [];
guard('state') = 'open';
cleanup = onCleanup(@() write_abort(guard)); %#ok<NASGU>
try
  fill(guard);
  write_commit(guard, o.sync);
catch err
  write_abort(guard);
  rethrow(err);
end
end
