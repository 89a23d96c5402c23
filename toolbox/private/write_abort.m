function problems = write_abort(guard)
% WRITE_ABORT  Settle the write whose files GUARD holds (see WRITE_PARTS)
%   once it ends, whatever ends it (an error, an interrupt, or the commit):
%   - after a commit (WRITE_COMMIT sets guard('state') to 'committed'):
%     the second names that kept the old files are removed;
%   - otherwise the write is undone: every temporary file is closed and
%     removed, and each part already renamed into place is undone, the
%     first part first (the commit renames it last): its old file comes
%     back from its second name, or, when there was none, the new file is
%     removed. The final names then hold what they held before the write.
%   problems is a cell of what could not be done, each naming the files
%   (an old file left under its second name, to be renamed back by hand);
%   called without an output, they are the warning zor:cleanupFailed.
%   A guard already settled is left alone. ZOR_COMMIT_FAULT 'restore' (see
%   WRITE_FAULTS) makes putting an old file back fail.
problems = {};
state = guard('state');
if strcmp(state, 'closed')
  return;
end
ws = guard('ws');
for k = 1:numel(ws)
  w = ws(k);
  if strcmp(state, 'committed')
    if w.kept
      problems = fiff_note(problems, write_remove(w.backup), 'the old %s is left as %s', w.file, w.backup);
    end
    continue;
  end
  fiff_close(w);
  if ~isempty(w.ready) && ~isfile(w.ready)
    % Renamed into place: the old file back, or the new one out.
    if w.kept
      if any(strcmp(write_faults('ZOR_COMMIT_FAULT', w.file), 'restore'))
        msg = 'a failure simulated by ZOR_COMMIT_FAULT';
      else
        [ok, msg] = write_rename(w.backup, w.file);
        if ok
          msg = '';
        end
      end
      problems = fiff_note(problems, msg, 'the old %s is kept as %s', w.file, w.backup);
    else
      problems = fiff_note(problems, write_remove(w.file), 'the new %s is left in place', w.file);
    end
    continue;
  end
  names = {w.tmp, w.ready};
  if w.gz
    names{end + 1} = [w.tmp '.gz']; %#ok<AGROW>
  end
  names = unique(names(~cellfun(@isempty, names)));
  for j = 1:numel(names)
    problems = fiff_note(problems, write_remove(names{j}), 'the temporary file %s is left', names{j});
  end
  if w.kept
    % Not renamed: the final name still holds the old file.
    problems = fiff_note(problems, write_remove(w.backup), 'the old %s is also left as %s', w.file, w.backup);
  end
end
guard('state') = 'closed';
if nargout == 0 && ~isempty(problems)
  base_warn('cleanupFailed', ws(1).file, '%s', strjoin(problems, '; '));
end
end

function problems = fiff_note(problems, msg, fmt, varargin)
% Adds what could not be done (fmt, ...) and why (msg) when msg is not ''.
if ~isempty(msg)
  problems{end + 1} = sprintf([fmt ' (%s)'], varargin{:}, msg);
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
