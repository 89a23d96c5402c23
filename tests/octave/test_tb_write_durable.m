function test_tb_write_durable()
  % What no error path shows, on real processes: an Octave child writing
  % a large gzipped file over an old one, sent SIGINT (Ctrl-C) in the
  % middle of the write, leaves no temporary file and no open handle, and
  % the old file whole; and a child writing split recordings under strace
  % syncs every temporary file before the first rename and the folder
  % after the last, while with 'sync', false it syncs nothing.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  check_interrupt(tmp);
  check_syncs(tmp);
end

function check_interrupt(tmp)
  data = fullfile(tmp, 'interrupted');
  mkdir(data);
  old = fullfile(data, 'old_raw.fif.gz');
  copyfile(tb_fixture('tb_raw_short.fif'), old);
  before = tb_snapshot(data);
  ctl = @(name) fullfile(tmp, name);
  call = sprintf('tb_child_write(''%s'', ''%s'', ''%s'', ''%s'')', ctl('pid'), ctl('open'), old, ...
                 tb_fixture('tb_raw_short.fif'));
  child(call, ctl('log'), ctl('rc'), '');
  t0 = tic();
  while isempty(dir(fullfile(data, '.old_raw.fif.gz.*.part')))
    assert(~isfile(ctl('rc')) && toc(t0) < 120, 'the child wrote no temporary file: %s', log_of(ctl('log')));
    pause(0.002);
  end
  kill(str2double(fileread(ctl('pid'))), SIG().INT);
  status = wait_for(ctl('rc'), ctl('log'));
  assert(status ~= 0, 'the child was not interrupted (did it finish first?): %s', log_of(ctl('log')));
  assert(isfile(ctl('open')), 'the child did not unwind: %s', log_of(ctl('log')));
  still = fileread(ctl('open'));
  assert(isempty(strfind(still, '.part')), 'the interrupted write left its file open: %s', still);
  assert(isequal(tb_snapshot(data), before), 'the interrupted write left the folder changed: %s', ...
         strjoin({tb_snapshot(data).name}, ', '));
end

function check_syncs(tmp)
  assert(system('command -v strace > /dev/null') == 0, ...
         'this test watches the system calls with strace, which is missing (scripts/setup.sh installs it)');
  synced = fullfile(tmp, 'synced');
  scratch = fullfile(tmp, 'scratch');
  mkdir(synced);
  mkdir(scratch);
  a = fullfile(synced, 's_raw.fif');
  call = sprintf(['raw = zor_raw_open(''%s''); x = zor_raw_read(raw); ' ...
                  'w = @(f, varargin) zor_write_raw(f, raw.info, x, ''split_size'', 1500000, ' ...
                  '''buffer_seconds'', 0.1, varargin{:}); ' ...
                  'w(''%s''); w(''%s'', ''overwrite'', true); w(''%s'', ''sync'', false);'], ...
                 tb_fixture('tb_split_raw.fif'), a, a, fullfile(scratch, 's_raw.fif'));
  trace = fullfile(tmp, 'trace');
  strace = sprintf(['strace -f --seccomp-bpf -qq -y -s 4096 -o "%s" ' ...
                    '-e trace=fsync,fdatasync,rename,renameat,renameat2,link,linkat,unlink,unlinkat '], trace);
  status = child(call, fullfile(tmp, 'slog'), '', strace);
  assert(status == 0, 'the traced child failed: %s', log_of(fullfile(tmp, 'slog')));
  % The calls that succeeded, in order, with the names each touched.
  ev = struct('call', {}, 'names', {});
  for line = strsplit(fileread(trace), char(10))
    tok = regexp(line{1}, '^\d+\s+(\w+)\((.*)\)\s+=\s+0$', 'tokens', 'once');
    if isempty(tok)
      continue;
    end
    if strcmp(tok{1}, 'fsync') || strcmp(tok{1}, 'fdatasync')
      n = regexp(tok{2}, '^\d+<(.*)>$', 'tokens', 'once');
    else
      n = regexp(tok{2}, '"([^"]*)"', 'tokens');
      n = [n{:}];
    end
    ev(end + 1) = struct('call', tok{1}, 'names', {n}); %#ok<AGROW>
  end
  calls = {ev.call};
  inside = @(folder) cellfun(@(n) any(strncmp(n, [folder filesep], numel(folder) + 1) | strcmp(n, folder)), ...
                             {ev.names});
  syncs = strcmp(calls, 'fsync') | strcmp(calls, 'fdatasync');
  renames = find(strncmp(calls, 'rename', 6) & inside(synced));
  assert(numel(renames) == 6 && isequal(diff(renames([1:3 4:6])), [1 1 1 1 1] .* [1 1 (renames(4) - renames(3)) 1 1]), ...
         'the two writes into %s did not make three renames each', synced);
  folder_syncs = find(syncs & cellfun(@(n) any(strcmp(n, synced)), {ev.names}));
  for r = renames([1 4])
    run = r:r + 2;
    for k = run
      temp = ev(k).names{1};
      at = find(syncs & cellfun(@(n) any(strcmp(n, temp)), {ev.names}));
      assert(~isempty(at) && all(at < r), 'the temporary file %s is not synced before the renames', temp);
    end
    next = min([renames(renames > run(end)), numel(ev) + 1]);
    assert(any(folder_syncs > run(end) & folder_syncs < next), 'the folder is not synced after the renames');
  end
  % The write over the old recording swapped each old part out in the
  % step that put the new one in place (the old part then under the
  % temporary name), and removed them after the folder's sync.
  swapped = cellfun(@(n) n{1}, {ev(renames(4:6)).names}, 'UniformOutput', false);
  gone = find(strncmp(calls, 'unlink', 6) & cellfun(@(n) any(ismember(n, swapped)), {ev.names}));
  assert(all(strcmp(calls(renames(4:6)), 'renameat2')) && numel(gone) == 3 && all(gone > max(folder_syncs)), ...
         'the old parts were not swapped out while replaced and removed after the folder''s sync');
  touched = inside(scratch);
  assert(nnz(touched & strncmp(calls, 'rename', 6)) == 3 && ~any(touched & syncs), ...
         'with ''sync'', false the scratch files or their folder were synced');
end

function status = child(call, log, rc, prefix)
  % Runs CALL in a child Octave with the module and the toolbox on its
  % path, under the command PREFIX (''); with RC, in the background, its
  % exit status written to the file RC, else waited for (its status).
  paths = sprintf('addpath(''%s''); ', fileparts(which('zor_core')), fileparts(which('zor_write_raw')), ...
                  fileparts(mfilename('fullpath')));
  octave = fullfile(OCTAVE_HOME(), 'bin', 'octave-cli');
  cmd = sprintf('%s"%s" --no-gui --norc --no-history --eval "%s%s;" > "%s" 2>&1', prefix, octave, paths, call, log);
  if isempty(rc)
    status = system(cmd);
  else
    status = system(sprintf('(%s; echo $? > "%s") &', cmd, rc));
  end
end

function status = wait_for(rc, log)
  % The exit status the background child writes to RC.
  t0 = tic();
  text = '';
  while isempty(text)
    assert(toc(t0) < 120, 'the child did not end: %s', log_of(log));
    pause(0.05);
    if isfile(rc)
      text = strtrim(fileread(rc));
    end
  end
  status = str2double(text);
end

function text = log_of(log)
  text = '';
  if isfile(log)
    text = fileread(log);
  end
end
