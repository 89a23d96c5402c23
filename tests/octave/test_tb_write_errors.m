function test_tb_write_errors()
  % The writers refuse bad input before any byte is written, and no failed
  % write leaves a file behind: an error table (each row checks that the
  % folder is as it was), then failed writes in the middle of a file (a
  % disk that fills up, simulated by ZOR_WRITE_FAULT on any file system),
  % of a split recording, of a gzipped file, commits that fail at each of
  % their steps (ZOR_COMMIT_FAULT: the old files are back, whole, under
  % their names, and nothing else is left; an old file that cannot be put
  % back is named with the second name that keeps it), and a streamed save
  % stopped by a value that does not fit its format.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  at = @(name) fullfile(tmp, name);
  src = tb_fixture('tb_raw_short.fif');
  raw = zor_raw_open(src);
  info = raw.info;
  x = zor_raw_read(raw);
  out = at('out_raw.fif');
  ev = zor_read_evoked(tb_fixture('tb_evoked-ave.fif'));
  ep = zor_read_epochs(tb_fixture('tb_epochs_double-epo.fif'));
  cov = zor_read_cov(tb_fixture('tb_full-cov.fif'));
  tr = zor_read_trans(tb_fixture('tb_head-trans.fif'));
  pj = zor_read_proj(tb_fixture('tb_ssp-proj.fif'));
  existing = at('old_raw.fif');
  copyfile(src, existing);

  bad = @(field, value) setfield(info, field, value);
  chs_loc = info.chs;
  chs_loc(3).loc = zeros(11, 1);
  % One bad field of one channel among good ones: the channels are checked
  % field by field over all of them, the message still names the first.
  chs_field = @(k, f, v) setfield(info, 'chs', setfield(info.chs, {k}, f, v));
  big = x;
  big(2, 700) = 1e3;                 % far outside int16 once divided by cal
  nan_ = x;
  nan_(4, 5) = NaN;
  edge = x;                          % EEG 001: cal 1e-6 (as stored), range 1
  edge(4, 1:3) = [-32768.9 32767.9 32768.5] * (info.chs(4).cal * info.chs(4).range);
  ev_bad = ev;
  ev_bad(2).data = ev_bad(2).data(:, 1:end - 1);
  ep_bad = ep;
  ep_bad.events = ep_bad.events(1:end - 1, :);
  cov_bad = cov;
  cov_bad.names = cov_bad.names(1:end - 1);
  pj_bad = pj;
  pj_bad(1).data = pj_bad(1).data(:, 1:end - 1);
  cases = {
    'info without nchan', @() zor_write_raw(out, rmfield(info, 'nchan'), x), 'zor:badArgument', 'info.nchan is missing'
    'nchan against chs', @() zor_write_raw(out, bad('nchan', 8), x), 'zor:badArgument', 'info.ch_names'
    'a loc of 11 values', @() zor_write_raw(out, bad('chs', chs_loc), x), 'zor:badArgument', 'info.chs(3).loc'
    'a non-finite cal', @() zor_write_raw(out, chs_field(5, 'cal', NaN), x), 'zor:badArgument', 'info.chs(5).cal must be one finite'
    'a kind as text', @() zor_write_raw(out, chs_field(2, 'kind', 'm'), x), 'zor:badArgument', 'info.chs(2).kind'
    'a logical range', @() zor_write_raw(out, chs_field(7, 'range', true), x), 'zor:badArgument', 'info.chs(7).range'
    'two unit values', @() zor_write_raw(out, chs_field(1, 'unit', [1 2]), x), 'zor:badArgument', 'info.chs(1).unit'
    'a complex loc', @() zor_write_raw(out, chs_field(4, 'loc', complex(zeros(12, 1))), x), 'zor:badArgument', 'info.chs(4).loc'
    'a loc of text', @() zor_write_raw(out, chs_field(6, 'loc', repmat('a', 1, 12)), x), 'zor:badArgument', 'info.chs(6).loc'
    'non-finite sfreq', @() zor_write_raw(out, bad('sfreq', Inf), x), 'zor:badArgument', 'info.sfreq'
    'a name that is not the channel''s', @() zor_write_raw(out, bad('ch_names', info.ch_names([2 1 3:end])), x), 'zor:badArgument', 'info.chs(1).ch_name'
    'data of too few rows', @() zor_write_raw(out, info, x(2:end, :)), 'zor:badArgument', 'info.nchan'
    'data of integers', @() zor_write_raw(out, info, int16(x)), 'zor:badArgument', 'data must be'
    'complex data', @() zor_write_raw(out, info, complex(x)), 'zor:badArgument', 'data must be'
    'an unknown format', @() zor_write_raw(out, info, x, 'format', 'float'), 'zor:badArgument', 'format'
    'an unknown option', @() zor_write_raw(out, info, x, 'buffer_size', 1), 'zor:badArgument', 'buffer_size'
    'a zero buffer', @() zor_write_raw(out, info, x, 'buffer_seconds', 0), 'zor:badArgument', 'buffer_seconds'
    'split size below a buffer', @() zor_write_raw(out, info, x, 'split_size', 2^20), 'zor:badArgument', 'split_size'
    'bad annotations', @() zor_write_raw(out, info, x, 'annotations', struct('onset', 1, 'duration', [1 2], 'description', {{'a'}})), 'zor:badArgument', 'annotations.duration'
    'short overflow', @() zor_write_raw(out, info, big, 'format', 'short'), 'zor:outOfRange', 'channel MEG 0112, sample 700'
    'NaN as int', @() zor_write_raw(out, info, nan_, 'format', 'int'), 'zor:outOfRange', 'channel EEG 001, sample 5'
    'just past int16', @() zor_write_raw(out, info, edge, 'format', 'short'), 'zor:outOfRange', 'channel EEG 001, sample 3'
    'an existing file', @() zor_write_raw(existing, info, x), 'zor:fileExists', 'old_raw.fif'
    'a missing folder', @() zor_write_raw(at('none/x_raw.fif'), info, x), 'zor:badArgument', 'does not exist'
    'save: last past the end', @() zor_raw_save(raw, out, 1, raw.n_times + 1), 'zor:badArgument', 'last'
    'save: a channel twice', @() zor_raw_save(raw, out, [], [], [1 1]), 'zor:badArgument', 'twice'
    'save: an unknown name', @() zor_raw_save(raw, out, [], [], {'MEG 9999'}), 'zor:unknownChannel', 'MEG 9999'
    'save: not a recording', @() zor_raw_save(info, out), 'zor:badArgument', 'zor_raw_open'
    'save: an existing file', @() zor_raw_save(raw, existing), 'zor:fileExists', 'old_raw.fif'
    'evoked: data of other size', @() zor_write_evoked(at('x-ave.fif'), ev_bad), 'zor:badArgument', 'evoked(2).data'
    'epochs: an integer format', @() zor_write_epochs(at('x-epo.fif'), ep, 'format', 'int'), 'zor:badArgument', 'format'
    'epochs: events of other length', @() zor_write_epochs(at('x-epo.fif'), ep_bad), 'zor:badArgument', 'epochs.events'
    'events: fractions', @() zor_write_events(at('x-eve.fif'), [1 0 1.5]), 'zor:badArgument', 'whole numbers'
    'events: none', @() zor_write_events(at('x-eve.fif'), zeros(0, 3)), 'zor:badArgument', 'empty'
    'cov: names of other length', @() zor_write_cov(at('x-cov.fif'), cov_bad), 'zor:badArgument', 'cov.names'
    'cov: complex eigenvectors', @() zor_write_cov(at('x-cov.fif'), setfield(setfield(cov, 'eig', [1 2 3 4 5]), 'eigvec', 1i * eye(5))), 'zor:badArgument', 'cov.eigvec'
    'cov: method not text', @() zor_write_cov(at('x-cov.fif'), setfield(cov, 'method', {'x'})), 'zor:badArgument', 'cov.method'
    'cov: loglik not a number', @() zor_write_cov(at('x-cov.fif'), setfield(cov, 'loglik', 'x')), 'zor:badArgument', 'cov.loglik'
    'trans: a 3 x 3 matrix', @() zor_write_trans(at('x-trans.fif'), setfield(tr, 'trans', eye(3))), 'zor:badArgument', 'trans.trans'
    'proj: data against col_names', @() zor_write_proj(at('x-proj.fif'), pj_bad), 'zor:badArgument', 'projs(1).data'
    'overwrite not logical', @() zor_write_proj(at('x-proj.fif'), pj, 'overwrite', 'yes'), 'zor:badArgument', 'overwrite'
    'sync not logical', @() zor_write_trans(at('x-trans.fif'), tr, 'sync', 2), 'zor:badArgument', 'sync must be true or false'
  };
  before = listing(tmp);
  for i = 1:size(cases, 1)
    tb_error_table(cases(i, :));
    assert(isequal(listing(tmp), before), '%s: the folder changed', cases{i, 1});
  end
  old = tb_bytes(existing);

  % The values that truncate into int16 at both ends are stored.
  edge(4, 3) = 0;
  zor_write_raw(out, info, edge, 'format', 'short');
  y = zor_raw_read(zor_raw_open(out), 1, 2, 4);
  c = info.chs(4);
  assert(isequal(y, [-32768 32767] * (c.cal * c.range)), 'int16 ends: %s', mat2str(y));
  delete(out);

  % A disk that fills up in the middle of the data, with 'overwrite': the
  % old file stays whole and no temporary file is left. Then the same for
  % a gzipped file, an evoked file and a split recording (whose earlier
  % parts are complete when a later one fails).
  split_file = at('split_raw.fif');
  sraw = zor_raw_open(tb_fixture('tb_split_raw.fif'));
  sx = zor_raw_read(sraw);
  faults = {
    'raw', existing, @() zor_write_raw(existing, info, x, 'overwrite', true), 20000
    'gzipped raw', [existing '.gz'], @() zor_write_raw([existing '.gz'], info, x, 'overwrite', true), 20000
    'evoked', at('old-ave.fif'), @() zor_write_evoked(at('old-ave.fif'), ev, 'overwrite', true), 5000
    'split raw, third part', split_file, @() zor_write_raw(split_file, sraw.info, sx, 'split_size', 1500000, ...
                                                             'buffer_seconds', 0.1, 'overwrite', true), '100000@split_raw-2.fif'
  };
  copyfile(src, [existing '.gz']);
  copyfile(src, at('old-ave.fif'));
  % The split recording exists whole before the failing write.
  zor_write_raw(split_file, sraw.info, sx, 'split_size', 1500000, 'buffer_seconds', 0.1);
  parts = {split_file, at('split_raw-1.fif'), at('split_raw-2.fif')};
  assert(all(cellfun(@(f) exist(f, 'file') == 2, parts)), 'the split recording has not three parts');
  olds = cellfun(@tb_bytes, parts, 'UniformOutput', false);
  for i = 1:size(faults, 1)
    [what, file, call, nbytes] = faults{i, :};
    keep = tb_bytes(file);
    here = listing(tmp);
    if isnumeric(nbytes)
      nbytes = sprintf('%d', nbytes);
    end
    faulty(what, 'ZOR_WRITE_FAULT', nbytes, call, 'no space left');
    assert(isequal(tb_bytes(file), keep), '%s: the old file changed', what);
    assert(isequal(listing(tmp), here), '%s: a file was left behind', what);
  end
  assert(isequal(cellfun(@tb_bytes, parts, 'UniformOutput', false), olds), 'split: a part changed');
  assert(isequal(tb_bytes(existing), old), 'the old file changed');

  % A commit that fails at any of its steps, on the split recording (new
  % samples over it), on more parts than it has (the new ones removed), on
  % a recording written for the first time, a gzipped and an evoked file:
  % every file in the folder is as it was, with nothing added.
  rewrite = @(file, split) @() zor_write_raw(file, sraw.info, 2 * sx, 'split_size', split, ...
                                             'buffer_seconds', 0.1, 'overwrite', true);
  five = at('five_raw.fif');
  zor_write_raw(five, sraw.info, sx, 'split_size', 1300000, 'buffer_seconds', 0.1, 'sync', false);
  assert(exist(at('five_raw-4.fif'), 'file') == 2, 'split_size 1300000 makes fewer than five parts');
  cellfun(@delete, {five, at('five_raw-1.fif'), at('five_raw-2.fif'), at('five_raw-3.fif'), at('five_raw-4.fif')});
  commits = {
    'the second part''s rename', 'rename@split_raw-1.fif', rewrite(split_file, 1500000), 'cannot rename'
    'the first part''s rename', 'rename@split_raw.fif', rewrite(split_file, 1500000), 'cannot rename'
    'the last part''s second name', 'keep@split_raw-2.fif', rewrite(split_file, 1500000), 'second name'
    'a rename after a hard link', 'exchange,rename@split_raw.fif', rewrite(split_file, 1500000), 'cannot rename'
    'a rename after an old part moved away', 'exchange,protected,rename@split_raw-1.fif', rewrite(split_file, 1500000), 'cannot rename'
    'a sync with old parts moved away', 'exchange,protected,folder', rewrite(split_file, 1500000), 'cannot sync'
    'a temporary file''s sync', 'sync@split_raw-1.fif', rewrite(split_file, 1500000), 'cannot sync'
    'the folder''s sync after the renames', 'folder', rewrite(split_file, 1500000), 'cannot sync'
    'five parts over three', 'rename@split_raw.fif', rewrite(split_file, 1300000), 'cannot rename'
    'a recording written for the first time', 'folder', rewrite(at('first_raw.fif'), 1500000), 'cannot sync'
    'a gzipped file', 'folder', @() zor_write_raw([existing '.gz'], info, x, 'overwrite', true), 'cannot sync'
    'an evoked file', 'rename', @() zor_write_evoked(at('old-ave.fif'), ev, 'overwrite', true), 'cannot rename'
    'an evoked file moved away', 'exchange,protected,folder', @() zor_write_evoked(at('old-ave.fif'), ev, 'overwrite', true), 'cannot sync'
  };
  for i = 1:size(commits, 1)
    before = tb_snapshot(tmp);
    faulty(commits{i, 1}, 'ZOR_COMMIT_FAULT', commits{i, 2}, commits{i, 3}, commits{i, 4});
    assert(isequal(tb_snapshot(tmp), before), '%s: the folder is not as it was', commits{i, 1});
  end

  % An old part that cannot be put back: the error names the second name
  % that holds it, from which it is renamed back by hand.
  before = tb_snapshot(tmp);
  msg = faulty('a failed restore', 'ZOR_COMMIT_FAULT', 'rename@split_raw.fif,restore@split_raw-2.fif', ...
               rewrite(split_file, 1500000), 'the old files could not all be put back: ');
  kept = regexp(msg, 'split_raw-2\.fif is kept as (\S+\.(?:old|part)) ', 'tokens', 'once');
  assert(~isempty(kept) && isequal(tb_bytes(kept{1}), olds{3}), 'the kept part is not named: %s', msg);
  assert(~isequal(tb_bytes(parts{3}), olds{3}), 'a failed restore: the new part is not in place');
  [err, text] = rename(kept{1}, parts{3});
  assert(err == 0, text);
  assert(isequal(tb_snapshot(tmp), before), 'a failed restore: the folder is not as it was once renamed back');
  % The same write without a fault replaces every part and leaves nothing
  % else (no second name of an old part), whichever way the old parts are
  % kept: swapped out, under hard links, or renamed away where a hard link
  % is refused (as fs.protected_hardlinks refuses one to another user's
  % file).
  here = listing(tmp);
  ways = {'', 'exchange', 'exchange,protected'};
  for i = 1:numel(ways)
    setenv('ZOR_COMMIT_FAULT', ways{i});
    clear_way = onCleanup(@() setenv('ZOR_COMMIT_FAULT', ''));
    feval(rewrite(split_file, 1500000));
    clear clear_way;
    assert(isequal(listing(tmp), here), 'a committed write (%s) left a file behind', ways{i});
    assert(isequal(zor_raw_read(zor_raw_open(split_file)), 2 * sx), 'the committed write (%s) does not read back', ways{i});
  end

  % A part name that exists is refused before any part is written.
  fresh = at('fresh_raw.fif');
  copyfile(src, at('fresh_raw-2.fif'));
  here = listing(tmp);
  expect_error(@() zor_write_raw(fresh, sraw.info, sx, 'split_size', 1500000, 'buffer_seconds', 0.1), ...
               'zor:fileExists', 'fresh_raw-2.fif');
  assert(isequal(listing(tmp), here), 'existing part: a file was left behind');

  % A streamed save stopped by a value that does not fit int16, chunks
  % after the first were written: nothing under the name, no temporary.
  wide = at('wide_raw.fif');
  winfo = info;
  winfo.chs = repmat(info.chs(4), 1, 200);
  names = arrayfun(@(k) sprintf('EEG %03d', k), 1:200, 'UniformOutput', false);
  [winfo.chs.ch_name] = names{:};
  winfo.ch_names = names;
  winfo.nchan = 200;
  winfo.bads = {};
  winfo.projs = winfo.projs([]);
  wx = 1e-6 * ones(200, 20000);
  wx(37, 15000) = 1;                 % 1 V: 10^6 in units of the EEG cal (1e-6)
  zor_write_raw(wide, winfo, wx, 'buffer_seconds', 0.1);
  here = listing(tmp);
  saved = at('saved_raw.fif');
  expect_error(@() zor_raw_save(zor_raw_open(wide), saved, 101, [], [], 'format', 'short'), ...
               'zor:outOfRange', 'channel EEG 037, sample 15000');
  assert(isequal(listing(tmp), here), 'interrupted save: a file was left behind');
  % The same save in int32 goes through; values are truncated to whole
  % units of cal, as MNE stores them.
  zor_raw_save(zor_raw_open(wide), saved, [], [], [], 'format', 'int');
  d = zor_raw_read(zor_raw_open(saved)) - wx;
  assert(all(d(:) <= 0 & d(:) > -1e-6), 'the int save does not read back');

  % A relative name is the current folder's: files of the same names in
  % a folder on the host's path (where exist() also looks) do not count
  % as existing ones.
  onpath = at('onpath');
  mkdir(onpath);
  mkdir(at('cwd'));
  copyfile(src, fullfile(onpath, 'same_raw.fif'));
  copyfile(src, fullfile(onpath, 'same-eve.fif'));
  addpath(onpath);
  unpath = onCleanup(@() rmpath(onpath));
  back = pwd();
  goback = onCleanup(@() cd(back));
  cd(at('cwd'));
  zor_write_raw('same_raw.fif', info, x);
  zor_write_events('same-eve.fif', [1 0 1]);
  assert(isequal(zor_raw_read(zor_raw_open(at('cwd/same_raw.fif'))), zor_raw_read(raw)) && ...
         isequal(zor_read_events(at('cwd/same-eve.fif')), [1 0 1]), 'the relative writes do not read back');
  expect_error(@() zor_write_raw('same_raw.fif', info, x), 'zor:fileExists', 'same_raw.fif');
end

function msg = faulty(what, variable, value, call, fragment)
  % Calls CALL with the environment variable VARIABLE (a simulated fault)
  % set to VALUE: it must fail with zor:writeFailed and FRAGMENT; msg is
  % its message. The variable is cleared whatever happens.
  setenv(variable, value);
  clear_fault = onCleanup(@() setenv(variable, ''));
  try
    call();
    got = 'no error';
  catch err
    msg = err.message;
    got = '';
    if ~strcmp(err.identifier, 'zor:writeFailed') || isempty(strfind(msg, fragment))
      got = [err.identifier ': ' msg];
    end
  end
  assert(isempty(got), '%s: expected zor:writeFailed with "%s", got %s', what, fragment, got);
end

function names = listing(folder)
  % The names in FOLDER, hidden ones (the writers' temporary files) too.
  d = dir(folder);
  names = sort({d.name});
end
