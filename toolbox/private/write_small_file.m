function write_small_file(filename, o, inner)
% WRITE_SMALL_FILE  Write a whole FIFF file of the bytes INNER (whole tags
%   and blocks; a uint8 array, or a cell of them, in order) between
%   the compulsory head (file id, directory and free list pointers) and the
%   closing tag, safely (o holds the writer's options overwrite and sync):
%   the engine checks the name, writes the bytes under a temporary name
%   and puts the file in place in one call (fiff_engine 'save', see
%   WRITE_COMMIT), which no interrupt can stop half-way. A .gz name is
%   written through WRITE_PARTS, which gzips it.
%   A piece of the cell may instead be a function handle, w = piece(w),
%   that writes its bytes itself (WRITE_BYTES, as many calls as it likes):
%   a file with such a piece is written through WRITE_PARTS too, so that a
%   large matrix goes to the disk in slices and is never held whole as
%   bytes.
[head, tail] = write_frame();
n = numel(filename);
streamed = iscell(inner) && any(cellfun(@(p) isa(p, 'function_handle'), inner));
if streamed || n > 3 && strcmpi(filename(n - 2:n), '.gz')
  if ~iscell(inner)
    inner = {inner};
  end
  write_parts({filename}, o, [], [], @(w, p) fiff_put(w, [{head}, inner]));
  return;
end
% The pieces go to the engine as they are, written one after another (a
% large file is never joined into one copy first).
if iscell(inner)
  bytes = [{head}, reshape(inner, 1, []), {tail}];
else
  bytes = {head, inner, tail};
end
[limit, steps] = write_faults('engine', filename);
try
  left = fiff_engine('save', filename, bytes, double(o.overwrite), double(o.sync), limit, steps);
catch err
  base_engine_error(err, filename);
end
if ~isempty(left)
  base_warn('cleanupFailed', filename, '%s', left);
end
end

function w = fiff_put(w, pieces)
for k = 1:numel(pieces)
  if isa(pieces{k}, 'function_handle')
    w = pieces{k}(w);
  else
    w = write_bytes(w, pieces{k});
  end
end
end
