function problems = write_abort(guard)
% WRITE_ABORT  Settle the write whose files GUARD holds (see WRITE_PARTS)
%   when it ends before its commit, whatever ends it (an error or an
%   interrupt): every temporary file is closed and removed; the final names
%   were never touched. (The commit settles its own failures: see
%   WRITE_COMMIT.) problems is a cell of what could not be done, each
%   naming the file left; called without an output, they are the warning
%   zor:cleanupFailed. A guard already settled is left alone.
problems = {};
if strcmp(guard('state'), 'closed')
  return;
end
ws = guard('ws');
for k = 1:numel(ws)
  w = ws(k);
  fiff_close(w);
  names = {w.tmp, w.ready};
  if w.gz
    names{end + 1} = [w.tmp '.gz']; %#ok<AGROW>
  end
  names = unique(names(~cellfun(@isempty, names)));
  for j = 1:numel(names)
    msg = write_remove(names{j});
    if ~isempty(msg)
      problems{end + 1} = sprintf('the temporary file %s is left (%s)', names{j}, msg); %#ok<AGROW>
    end
  end
end
guard('state') = 'closed';
if nargout == 0 && ~isempty(problems)
  base_warn('cleanupFailed', ws(1).file, '%s', strjoin(problems, '; '));
end
end

function fiff_close(w)
% Closes the temporary file's handle when it is still open on that file
% (a closed handle's number may since name another file).
if w.fid < 0
  return;
end
try
  if strcmp(fopen(w.fid), w.tmp)
    fclose(w.fid);
  end
catch
end
end
