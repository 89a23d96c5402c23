function write_commit(guard, sync)
% WRITE_COMMIT  Put the finished files of GUARD (see WRITE_PARTS and
%   WRITE_FINISH) in place of the old ones, so that at every moment each
%   final name holds the whole old file or the whole new one:
%   1. with SYNC, every temporary file is synced to the disk (a power loss
%      after the renames can then not leave a name empty or zero-filled);
%   2. each old file is kept under a second name (WRITE_OPEN's w.backup,
%      a hard link made by the engine);
%   3. the files are renamed into place, the last of them first and the
%      first last: a split recording becomes readable by its first part's
%      name only once every part it names is there;
%   4. with SYNC, the folder is synced (the renames themselves survive a
%      power loss).
%   When any step fails, WRITE_ABORT puts every old file back before the
%   error (zor:writeFailed) is raised; one it could not put back is named
%   in the error with the second name that holds it. After the last step
%   the guard is 'committed' and the second names are removed.
%   ZOR_COMMIT_FAULT (see WRITE_FAULTS) makes a step fail.
ws = guard('ws');
n = numel(ws);
try
  if sync
    for k = 1:n
      fiff_sync(ws(k).ready, ws(k).file, 'sync');
    end
  end
  for k = 1:n
    ws(k).kept = fiff_keep(ws(k));
    guard('ws') = ws;
  end
  for k = n:-1:1
    if fiff_fails('rename', ws(k).file)
      msg = 'a failure simulated by ZOR_COMMIT_FAULT';
    else
      [ok, msg] = write_rename(ws(k).ready, ws(k).file);
      if ok
        continue;
      end
    end
    base_fail('writeFailed', ws(k).file, 'cannot rename the written file into place: %s', msg);
  end
  if sync
    folder = fileparts(ws(1).file);
    if isempty(folder)
      folder = '.';
    end
    fiff_sync(folder, ws(1).file, 'folder');
  end
catch err
  problems = write_abort(guard);
  if isempty(problems)
    rethrow(err);
  end
  error(err.identifier, '%s; the old files could not all be put back: %s', err.message, strjoin(problems, '; '));
end
guard('state') = 'committed';
write_abort(guard);
end

function yes = fiff_fails(step, file)
yes = any(strcmp(write_faults('ZOR_COMMIT_FAULT', file), step));
end

function fiff_sync(name, file, step)
% Syncs the file or folder NAME, written for FILE, to the disk.
if fiff_fails(step, file)
  base_fail('writeFailed', file, 'cannot sync %s to the disk (a failure simulated by ZOR_COMMIT_FAULT)', name);
end
try
  fiff_engine('sync', name);
catch err
  base_engine_error(err, file);
end
end

function kept = fiff_keep(w)
% Keeps the old file of w, if there is one, under its second name.
if fiff_fails('link', w.file)
  base_fail('writeFailed', w.file, 'cannot be given the second name %s (a failure simulated by ZOR_COMMIT_FAULT)', ...
            w.backup);
end
try
  kept = fiff_engine('link', w.file, w.backup);
catch err
  base_engine_error(err, w.file);
end
end
