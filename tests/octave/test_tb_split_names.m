function test_tb_split_names()
  % The next part of a split file, found by one helper for the raw and the
  % epochs reader. The first part of each fixture chain is stored under
  % other names, with its reference either by name (as written) or by
  % number only (the name tag made a no-op), or with a hostile stored name.
  % {reader, first part, second part, third part}
  chains = {@zor_raw_open, 'tb_split_raw.fif', 'tb_split_raw-1.fif', 'tb_split_raw-2.fif'
            @zor_read_epochs, 'tb_epochs-epo.fif', 'tb_epochs-epo-1.fif', 'tb_epochs-epo-2.fif'};
  % {name of the first part, how its reference names the next part, the
  % name expected for the second part ('' for the stored name)}
  names = {'rec.fif',       'number', 'rec-1.fif'
           'rec',           'number', 'rec-1'
           'rec-7.fif',     'number', 'rec-1.fif'
           'my-rec.fif.gz', 'number', 'my-rec-1.fif.gz'
           'my-file-x.fif', 'number', 'my-file-x-1.fif'
           'rec-.fif',      'number', 'rec--1.fif'
           'r\xc3\xa9c.fif', 'number', 'r\xc3\xa9c-1.fif'
           'other.fif',     'name',   ''};
  for c = 1:size(chains, 1)
    read = chains{c, 1};
    want = read(tb_fixture(chains{c, 2}));
    B = tb_bytes(tb_fixture(chains{c, 2}));
    for r = 1:size(names, 1)
      d = tempname();
      mkdir(d);
      cleanup = onCleanup(@() rmdir(d, 's'));
      first = fullfile(d, sprintf(names{r, 1}));
      second = chains{c, 3};
      if ~isempty(names{r, 3})
        second = sprintf(names{r, 3});
      end
      tb_write(first, ref_by(B, names{r, 2}));
      copyfile(tb_fixture(chains{c, 3}), fullfile(d, second));
      copyfile(tb_fixture(chains{c, 4}), fullfile(d, chains{c, 4}));
      got = read(first);
      what = sprintf('%s, first part %s', func2str(read), names{r, 1});
      assert(isequal(got.files, {first, fullfile(d, second), fullfile(d, chains{c, 4})}), ...
             '%s: parts %s', what, strjoin(got.files, ', '));
      if isfield(want, 'n_times')
        assert(got.n_times == want.n_times, '%s: samples', what);
      else
        assert(isequal(got.data, want.data), '%s: data', what);
      end
      clear cleanup;
    end
    % Hostile stored names: a byte 0xff, a control byte, a folder, none.
    d = tempname();
    mkdir(d);
    cleanup = onCleanup(@() rmdir(d, 's'));
    hostile = {uint8(255), uint8(10), uint8('/'), []};
    for h = 1:numel(hostile)
      file = tb_write(fullfile(d, sprintf('hostile%d.fif', h)), named(B, hostile{h}));
      expect_error(@() read(file), 'zor:badStructure', 'not a plain file name');
    end
    % The stored name of a part that is not there.
    file = tb_write(fullfile(d, 'lonely.fif'), B);
    expect_error(@() read(file), 'zor:missingSplit', [chains{c, 3} ', does not exist']);
    clear cleanup;
  end
end

function B = ref_by(B, how)
  % The first part's bytes with the next part named by its stored name
  % (as written) or by its number only (the name tag's kind made a no-op).
  if strcmp(how, 'number')
    [kind, pos] = tb_list(B);
    p = pos(kind == 118);
    assert(numel(p) == 1 && any(kind == 117), 'the fixture names its next part by name and number');
    B(p + (1:4)) = typecast(swapbytes(int32(108)), 'uint8');
  end
end

function B = named(B, bad)
  % The stored name with its first byte replaced by BAD, or (BAD empty)
  % made a name of no bytes.
  [kind, pos] = tb_list(B);
  p = pos(kind == 118);
  if isempty(bad)
    n = double(swapbytes(typecast(B(p + (9:12)), 'int32')));
    tag = [B(p + (1:8)) typecast(swapbytes(int32(0)), 'uint8') B(p + (13:16))];
    B = [B(1:p) tag B(p + 16 + n + 1:end)];
  else
    B(p + 17) = bad;
  end
end
