function write_parts(names, overwrite, meas_id, end_blocks, body)
% WRITE_PARTS  Write the parts of a file (one part, or a split file), each
%   under a temporary name, and rename them all into place once every part
%   is whole. For part p, body(w, p) writes its tags after write_open and
%   returns w; then come the reference to the next part (all but the last;
%   MEAS_ID is the measurement's id), the ends of the blocks END_BLOCKS
%   (innermost first) and the end of the file. Any error removes every
%   temporary file (write_abort) and is raised again: no part is left under
%   its final name.
ws = [];
try
  for p = 1:numel(names)
    w = write_open(names{p}, overwrite);
    ws = [ws w]; %#ok<AGROW>
    w = body(w, p);
    tail = zeros(1, 0, 'uint8');
    if p < numel(names)
      [~, nb, ne] = fileparts(names{p + 1});
      tail = write_ref(2, [nb ne], meas_id, p);
    end
    w = write_bytes(w, [tail, write_file_end(end_blocks)]);
    ws(end) = write_finish(w);
  end
  write_commit(ws);
catch err
  write_abort(ws);
  rethrow(err);
end
end
