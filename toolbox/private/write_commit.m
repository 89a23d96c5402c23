function write_commit(guard, sync)
% WRITE_COMMIT  Put the finished files of GUARD (see WRITE_PARTS and
%   WRITE_FINISH) in place of the old ones in one engine call (fiff_engine
%   'commit', engine/zor_engine_files.h), so that at every moment each
%   final name holds the whole old file or the whole new one:
%   1. with SYNC, every temporary file is synced to the disk (a power loss
%      after the renames can then not leave a name empty or zero-filled);
%   2. the files are put in place, the last of them first and the first
%      last (a split recording becomes readable by its first part's name
%      only once every part it names is there), each old file swapped out
%      in the same step (or kept under a second name where the file system
%      cannot swap names);
%   3. with SYNC, the folder is synced (the renames themselves survive a
%      power loss);
%   4. the old files are removed.
%   When any step fails, the engine puts every old file back and removes
%   the temporary files before the error (zor:writeFailed) is raised; one
%   it could not put back is named in the error with the name that holds
%   it. Either way the guard is then 'closed': nothing is left to settle.
%   What step 4 could not remove is the warning zor:cleanupFailed.
%   ZOR_COMMIT_FAULT (see WRITE_FAULTS) makes a step fail.
ws = guard('ws');
n = numel(ws);
args = cell(1, 3 * n);
for k = 1:n
  [~, steps] = write_faults('engine', ws(k).file);
  args(3 * k - 2:3 * k) = {ws(k).ready, ws(k).file, steps};
end
guard('state') = 'closed';
try
  left = fiff_engine('commit', double(sync), args{:});
catch err
  base_engine_error(err, ws(1).file, {ws.file});
end
if ~isempty(left)
  base_warn('cleanupFailed', ws(1).file, '%s', left);
end
end
