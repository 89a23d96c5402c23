function write_small(what, filename, values, opts)
% WRITE_SMALL  Write a small FIFF file in one call of the engine: the
%   writer WHAT of the engine's small writers (events, trans, proj, cov,
%   source_spaces, forward, annotations, fiducials, bem, bem_solution;
%   engine/zor_write_small.h and zor_write_kinds.h) checks VALUES (a cell of the host values it
%   takes) and the writer's options OPTS (the caller's varargin:
%   'overwrite', 'sync') in the toolbox's words, makes the file's tags
%   between the compulsory head (file id, directory and free list
%   pointers) and the closing tag, gzips it for a .gz name, writes it under
%   a temporary name and puts it in place (fiff_engine 'write', as 'save'
%   does: see WRITE_COMMIT), which no interrupt can stop half-way.
[head, tail] = write_frame();
limit = -1;
steps = '';
if ischar(filename)
  [limit, steps] = write_faults('engine', filename);
end
try
  left = fiff_engine('write', what, filename, head, tail, limit, steps, values{:}, opts{:});
catch err
  base_engine_error(err, filename);
end
if ~isempty(left)
  base_warn('cleanupFailed', filename, '%s', left);
end
end
