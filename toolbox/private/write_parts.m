function write_parts(names, o, meas_id, end_blocks, body)
% WRITE_PARTS  Write the parts of a file (one part, or a split file), each
%   under a temporary name, and rename them all into place once every part
%   is whole (WRITE_GUARDED: an error or an interrupt leaves no part under
%   its final name and the old files as they were). For part p, body(w, p)
%   writes its tags after write_open and returns w; then come the reference
%   to the next part (all but the last; MEAS_ID is the measurement's id),
%   the ends of the blocks END_BLOCKS (innermost first) and the end of the
%   file. o holds the writer's options overwrite and sync (see
%   WRITE_COMMIT).
write_guarded(o, @(guard) fiff_fill(guard, names, o, meas_id, end_blocks, body));
end

function fiff_fill(guard, names, o, meas_id, end_blocks, body)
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
end
