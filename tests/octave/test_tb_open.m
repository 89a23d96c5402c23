function test_tb_open()
  % The engine's one-call open (fiff_engine 'open', behind file_open) beside
  % the interpreted open it replaces (tb_open_reference: fopen, the host's
  % gunzip, the engine's scan and tree one call at a time) on every fixture
  % of the toolbox, plain and gzipped (one member or two), opened normally
  % and lean, by full and by relative name: every field equal in class,
  % shape and value. Then the files no reader can open, through a reader,
  % each refused with its identifier and a message naming the file: a
  % missing file, a folder, a pipe (which must not hang), a file that is not
  % FIFF (plain, gzipped, shorter than a header), gzip streams cut short or
  % broken, and file names that are not names.
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  tmp = tempname();
  mkdir(tmp);
  cleaner = onCleanup(@() rmdir(tmp, 's'));
  for name = {'tb_events-eve.fif', 'tb_head-trans.fif', 'tb_big-fwd.fif', 'tb_info_full_raw.fif', 'tb_full-cov.fif'}
    tb_fixture(name{1});
  end
  fixtures = fullfile(root, 'build', 'fixtures');
  files = [found(fixtures, '*.fif'), found(fixtures, '*.fif.gz')];
  % Gzipped copies, and one written as two gzip members back to back.
  for name = {'tb_events-eve.fif', 'tb_head-trans.fif', 'tb_big-fwd.fif', 'tb_info_full_raw.fif'}
    copyfile(fullfile(fixtures, name{1}), tmp);
    gzip(fullfile(tmp, name{1}));
    files{end + 1} = fullfile(tmp, [name{1} '.gz']); %#ok<AGROW>
  end
  B = tb_bytes(fullfile(fixtures, 'tb_full-cov.fif'));
  half = floor(numel(B) / 2);
  two = fullfile(tmp, 'two-cov.fif.gz');
  tb_write(two, [gz_bytes(tmp, B(1:half)), gz_bytes(tmp, B(half + 1:end))]);
  files{end + 1} = two;

  here = pwd();
  back = onCleanup(@() cd(here));
  cd(fullfile(root, 'toolbox', 'private'));
  engine = @fiff_engine;
  opened = 0;
  for k = 1:numel(files)
    for lean = [0 1]
      if lean && isempty(strfind(files{k}, 'fwd')) && isempty(strfind(files{k}, 'epo'))
        continue;               % lean differs only where tags pass 4 MB
      end
      what = sprintf('%s (lean %d)', files{k}, lean);
      try
        want = tb_open_reference(files{k}, lean);
      catch err
        expect_error(@() file_open(files{k}, lean), err.identifier);
        continue;
      end
      tb_same(file_open(files{k}, lean), want, what);
      opened = opened + 1;
    end
  end
  assert(opened >= 60, 'only %d files opened', opened);
  big = fullfile(fixtures, 'tb_large_raw.fif');
  if exist(big, 'file')
    f = file_open(big);
    assert(f.len > 64 * 2^20 && isequal(f.bpos < 0, f.size > 4 * 2^20 | f.kind == 300), ...
           'a file over 64 MB leaves the buffers and the tags over 4 MB on disk');
  end

  % Relative names become full paths against the current folder.
  copyfile(fullfile(fixtures, 'tb_events-eve.fif'), fullfile(tmp, 'rel-eve.fif'));
  cd(tmp);
  f = engine('open', 'rel-eve.fif', 0);
  assert(strcmp(f.file, fullfile(pwd(), 'rel-eve.fif')), 'relative name: %s', f.file);
  f = engine('open', './/rel-eve.fif', 0);
  assert(strcmp(f.file, fullfile(pwd(), './/rel-eve.fif')), 'doubled slashes: %s', f.file);
  cd(fullfile(root, 'toolbox', 'private'));

  % Files that cannot be opened, through a reader: the toolbox's messages.
  gz = gz_bytes(tmp, B);
  bad = gz;
  bad(end - 6) = bitxor(bad(end - 6), 255);            % the stored checksum
  text = fullfile(tmp, 'text-eve.fif');
  tb_write(text, uint8('not a FIFF file at all, only some text'));
  system(sprintf('mkfifo "%s"', fullfile(tmp, 'pipe-eve.fif')));
  [~, tmpname] = fileparts(tmp);
  cases = {
    'missing file',   fullfile(tmp, 'nope-eve.fif'),                       'zor:fileNotFound', 'nope-eve.fif: no such file ('
    'a folder',       tmp,                                                 'zor:fileNotFound', [tmpname ': no such file (']
    'a pipe',         fullfile(tmp, 'pipe-eve.fif'),                       'zor:fileNotFound', 'pipe-eve.fif: no such file'
    'text',           text,                                                'zor:notFiff', 'text-eve.fif: not a FIFF file: it does not start with a file-identification tag'
    'ten bytes',      write(tmp, 'ten-eve.fif', B(1:10)),                  'zor:notFiff', 'ten-eve.fif: not a FIFF file'
    'gzipped text',   write(tmp, 'text-eve.fif.gz', gz_bytes(tmp, uint8('some text'))), 'zor:notFiff', 'text-eve.fif.gz: not a FIFF file'
    'gzip magic only', write(tmp, 'magic-eve.fif.gz', gz(1:2)),            'zor:truncated', 'magic-eve.fif.gz: the gzip stream cannot be decompressed ('
    'gzip header only', write(tmp, 'head-eve.fif.gz', gz(1:10)),           'zor:truncated', 'head-eve.fif.gz: the gzip stream cannot be decompressed ('
    'gzip cut inside', write(tmp, 'cut-eve.fif.gz', gz(1:round(end / 2))), 'zor:truncated', 'cut-eve.fif.gz: the gzip stream cannot be decompressed (it ends before its last block'
    'gzip cut in trailer', write(tmp, 'trail-eve.fif.gz', gz(1:end - 3)),  'zor:truncated', 'trail-eve.fif.gz: the gzip stream cannot be decompressed ('
    'gzip bad check', write(tmp, 'crc-eve.fif.gz', bad),                   'zor:truncated', 'crc-eve.fif.gz: the gzip stream cannot be decompressed (incorrect data check)'
  };
  for c = 1:size(cases, 1)
    expect_error(@() zor_read_events(cases{c, 2}), cases{c, 3}, ['zor_read_events: ' cases{c, 4}]);
  end
  for name = {'', zeros(1, 0), 5, ['ab'; 'cd'], {'x.fif'}}
    expect_error(@() zor_read_events(name{1}), 'zor:badArgument', ...
                 'zor_read_events: the file name must be a non-empty character row');
  end
  % The readers are listed, the last after an "or".
  expect_error(@() engine('load', 'nothing', text), 'zor:badArgument', 'unknown reader ''nothing'' (events, trans, ');
  expect_error(@() engine('load', 'nothing', text), 'zor:badArgument', ' or ');
end

function bytes = gz_bytes(tmp, plain)
  % PLAIN gzipped by the host, as a uint8 row.
  name = fullfile(tmp, 'member.bin');
  tb_write(name, plain);
  gzip(name);
  bytes = tb_bytes([name '.gz']);
  delete(name);
  delete([name '.gz']);
end

function file = write(tmp, name, bytes)
  file = tb_write(fullfile(tmp, name), bytes);
end

function names = found(folder, pattern)
  d = dir(fullfile(folder, pattern));
  names = cellfun(@(n) fullfile(folder, n), {d.name}, 'UniformOutput', false);
end
