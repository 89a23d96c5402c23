function write_parts(names, o, meas_id, end_blocks, body)
% WRITE_PARTS  Write the parts of a file (one part, or a split file), each
%   under a temporary name, and rename them all into place once every part
%   is whole. For part p, body(w, p) writes its tags after write_open and
%   returns w; then come the reference to the next part (all but the last;
%   MEAS_ID is the measurement's id), the ends of the blocks END_BLOCKS
%   (innermost first) and the end of the file. o holds the writer's
%   options overwrite and sync (see WRITE_COMMIT).
%   The write's files are held in a guard (a handle, so that every step
%   sees the latest): its field 'ws' the files (WRITE_OPEN adds each the
%   moment it is opened), 'state' 'open', 'committed' or 'closed'. Any
%   error, and an interrupt too (which no catch sees: the guard's onCleanup
%   runs as the call unwinds), settles it with WRITE_ABORT: no part is left
%   under its final name, no temporary file or handle is left, and the old
%   files are as they were.
guard = containers.Map('KeyType', 'char', 'ValueType', 'any');
guard('ws') = [];
guard('state') = 'open';
cleanup = onCleanup(@() write_abort(guard)); %#ok<NASGU>
try
  for p = 1:numel(names)
    w = write_open(names{p}, o.overwrite, false, guard);
    w = body(w, p);
    tail = zeros(1, 0, 'uint8');
    if p < numel(names)
      [~, nb, ne] = fileparts(names{p + 1});
      tail = write_ref(2, [nb ne], meas_id, p);
    end
    w = write_bytes(w, [tail, write_file_end(end_blocks)]);
    ws = guard('ws');
    ws(p) = write_finish(w);
    guard('ws') = ws;
  end
  write_commit(guard, o.sync);
catch err
  write_abort(guard);
  rethrow(err);
end
end
