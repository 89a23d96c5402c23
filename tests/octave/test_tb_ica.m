function test_tb_ica()
  % ICA solutions (zor_read_ica, zor_apply_ica, zor_write_ica) against
  % MNE-Python on the files make_ica_fixtures.py writes: every attribute
  % read as read_ica restores it (matrices exactly, integers int64),
  % cleaned raw ranges, evoked sets and epochs within 1e-10 of each
  % channel's largest magnitude, our files read back by MNE equal to its
  % own, and the errors of bad input and damaged files.
  icas = {'tb_ica_full-ica.fif', 'tb_ica_max-ica.fif', 'tb_ica_pca-ica.fif', 'tb_ica_cov-ica.fif', 'tb_ica_proj-ica.fif', ...
          'tb_ica_noinfo-ica.fif'};
  for k = 1:numel(icas)
    check_read(icas{k});
  end
  check_apply();
  check_baseline();
  check_errors();
  check_write(icas);
  check_damaged();
  check_texts();
end

function m = mne_ica(what, file, extra)
  if nargin < 3
    extra = '';
  end
  m = mne_read(what, file, 'mne_ica.py', extra);
end

function check_read(name)
  file = tb_fixture(name);
  ica = zor_read_ica(file);
  m = mne_ica('read', file);
  assert(isequal(ica.ch_names, m.ch_names), [name ': ch_names']);
  % Matrices exactly; a 1-D array of MNE's as a row.
  for f = {'pca_components_', 'pca_mean_', 'pca_explained_variance_', 'unmixing_matrix_', 'pre_whitener_'}
    assert(isequal(class(ica.(f{1})), 'double') && isequal(ica.(f{1}), m.(f{1})), [name ': ' f{1}]);
  end
  mix = m.mixing_matrix_;
  assert(isequal(size(ica.mixing_matrix_), size(mix)) && ...
         max(abs(ica.mixing_matrix_(:) - mix(:))) <= 1e-10 * max(abs(mix(:))), [name ': mixing_matrix_']);
  % Scalars: the value and whether MNE holds an int (int64 here), a float
  % (double), None ([]) or text.
  for f = {'n_components_', 'n_pca_components', 'n_samples_', 'n_components', 'n_iter_', ...
           'allow_ref_meg', 'max_pca_components', 'method', 'current_fit', 'noise_cov'}
    ours = ica.(f{1});
    theirs = m.(strrep(f{1}, 'max_pca', 'max_pca'));
    t = m.types.(f{1});
    switch t
      case 'int'
        ok = isa(ours, 'int64') && isscalar(ours) && double(ours) == theirs;
      case {'float', 'float64'}
        ok = isa(ours, 'double') && isscalar(ours) && ours == theirs;
      case 'NoneType'
        ok = isempty(ours) && isa(ours, 'double');
      case 'str'
        ok = ischar(ours) && strcmp(ours, theirs);
      otherwise
        ok = false;
    end
    assert(ok, sprintf('%s: %s is %s, MNE''s a %s', name, f{1}, class(ours), t));
  end
  % Component indices 1-based.
  assert(isa(ica.exclude, 'int64') && isequal(double(ica.exclude), m.exclude + 1), [name ': exclude']);
  check_dict(ica.labels_, m.labels_, m.types.labels_, 1, [name ': labels_']);
  check_dict(ica.fit_params, m.fit_params, m.types.fit_params, 0, [name ': fit_params']);
  if strcmp(m.types.reject_, 'NoneType')
    assert(isempty(ica.reject_) && isa(ica.reject_, 'double'), [name ': reject_']);
  else
    check_dict(ica.reject_, m.reject_, m.types.reject_, 0, [name ': reject_']);
  end
  if m.has_info
    assert(isequal(ica.info.ch_names, m.info_ch_names) && numel(ica.info.projs) == m.info_nproj, [name ': info']);
  else
    assert(isempty(ica.info), [name ': no info']);
  end
end

function check_dict(ours, theirs, types, shift, where)
  % An m x 2 cell of key and value against MNE's dict, the value types from
  % the 'dict:t1,t2,...' text (a list of ints: 'list:int,...').
  if isempty(theirs)
    assert(iscell(ours) && isequal(size(ours), [0 2]), where);
    return;
  end
  assert(iscell(ours) && isequal(size(ours), size(theirs)) && isequal(ours(:, 1), theirs(:, 1)), [where ': keys']);
  t = regexp(types(6:end), '(list:[a-z,]*?int(,int)*|[A-Za-z0-9]+)(,|$)', 'tokens');
  for k = 1:size(ours, 1)
    v = ours{k, 2};
    w = theirs{k, 2};
    tk = t{k}{1};
    if strncmp(tk, 'list', 4)
      ok = isa(v, 'int64') && isequal(double(v), reshape(w, 1, []) + shift);
    elseif strcmp(tk, 'int')
      ok = isa(v, 'int64') && double(v) == w;
    elseif strcmp(tk, 'float')
      ok = isa(v, 'double') && isequal(v, w);
    elseif strcmp(tk, 'NoneType')
      ok = isempty(v) && isa(v, 'double');
    elseif strcmp(tk, 'bool')
      ok = islogical(v) && v == w;
    else
      ok = ischar(v) && strcmp(v, w);
    end
    assert(ok, sprintf('%s: %s (%s)', where, ours{k, 1}, tk));
  end
end

function check_apply()
  % {ICA, data, kind, exclude, first, last / evoked set}
  cases = {'tb_ica_full-ica.fif', 'tb_ica_raw.fif', 'raw', [3 5], 1, 800; ...
           'tb_ica_pca-ica.fif', 'tb_ica_raw.fif', 'raw', 4, 101, 357; ...
           'tb_ica_max-ica.fif', 'tb_ica_raw.fif', 'raw', 2, 500, 800; ...
           'tb_ica_max-ica.fif', 'tb_ica-epo.fif', 'epochs', [], [], []; ...
           'tb_ica_cov-ica.fif', 'tb_ica_raw.fif', 'raw', [], 20, 20; ...
           'tb_ica_proj-ica.fif', 'tb_ica_raw.fif', 'raw', 1, 1, 400; ...
           'tb_ica_full-ica.fif', 'tb_ica-ave.fif', 'evoked', 2, 2, []; ...
           'tb_ica_pca-ica.fif', 'tb_ica-ave.fif', 'evoked', [], 1, []; ...
           'tb_ica_cov-ica.fif', 'tb_ica-ave.fif', 'evoked', [2 3], 1, []; ...
           'tb_ica_proj-ica.fif', 'tb_ica-ave.fif', 'evoked', [], 2, []; ...
           'tb_ica_pca-ica.fif', 'tb_ica-epo.fif', 'epochs', [1 8], [], []; ...
           'tb_ica_cov-ica.fif', 'tb_ica-epo.fif', 'epochs', 5, [], []; ...
           'tb_ica_proj-ica.fif', 'tb_ica-epo.fif', 'epochs', 2, [], []};
  for r = 1:size(cases, 1)
    [icaname, dataname, kind, ex, a, b] = cases{r, :};
    ica = zor_read_ica(tb_fixture(icaname));
    dfile = tb_fixture(dataname);
    args = sprintf(' %d', ex - 1);
    where = sprintf('%s on %s (%s)', icaname, dataname, kind);
    switch kind
      case 'raw'
        got = zor_apply_ica(ica, zor_raw_open(dfile), 'exclude', ex, 'first', a, 'last', b);
        m = mne_ica('apply', tb_fixture(icaname), sprintf('"%s" raw %d %d%s', dfile, a, b, args));
      case 'evoked'
        ev = zor_read_evoked(dfile);
        out = zor_apply_ica(ica, ev(a), 'exclude', ex);
        got = out.data;
        assert(isequaln(rmfield(out, 'data'), rmfield(ev(a), 'data')), [where ': the other fields']);
        m = mne_ica('apply', tb_fixture(icaname), sprintf('"%s" evoked %d%s', dfile, a, args));
      case 'epochs'
        ep = zor_read_epochs(dfile);
        out = zor_apply_ica(ica, ep, 'exclude', ex);
        got = out.data;
        m = mne_ica('apply', tb_fixture(icaname), sprintf('"%s" epochs%s', dfile, args));
        m.data = permute(m.data, [2 3 1]);   % MNE's epochs x channels x times
    end
    want = m.data;
    assert(isequal(size(got), size(want)), [where ': shape']);
    g = reshape(got, size(got, 1), []);
    w = reshape(want, size(want, 1), []);
    scale = max(abs(w), [], 2);
    err = max(abs(g - w), [], 2);
    assert(all(err <= 1e-10 * scale), sprintf('%s: off by %g of the channel''s largest', where, max(err ./ max(scale, realmin))));
  end
end

function check_baseline()
  % Baseline-corrected data are cleaned all the same, with MNE's warning.
  ica = zor_read_ica(tb_fixture('tb_ica_pca-ica.fif'));
  ev = zor_read_evoked(tb_fixture('tb_ica-ave.fif'));
  b = ev(1);
  b.baseline = [-0.1 0];
  out = tb_warns(@() zor_apply_ica(ica, b), 'zor:baselineCorrected', 'baseline-corrected');
  plain = zor_apply_ica(ica, ev(1));
  assert(isequal(out.data, plain.data) && ~isequal(plain.data, ev(1).data));
end

function check_errors()
  ica = zor_read_ica(tb_fixture('tb_ica_pca-ica.fif'));
  raw = zor_raw_open(tb_fixture('tb_ica_raw.fif'));
  ev = zor_read_evoked(tb_fixture('tb_ica-ave.fif'));
  eeg = zor_read_ica(tb_fixture('tb_ica_proj-ica.fif'));
  badraw = raw;
  badraw.info.bads = {'MEG 0003'};
  badev = ev(1);
  badev.info.bads = {'EEG 001'};
  few = zor_read_ica(tb_fixture('tb_ica_full-ica.fif'));
  few.max_pca_components = int64(15);
  ctf = ica;
  meg = find([ctf.info.chs.kind] == 1);
  for c = meg
    ctf.info.chs(c).coil_type = ctf.info.chs(c).coil_type + 3 * 65536;
  end
  tb_error_table({ ...
    'another compensation grade', @() zor_apply_ica(ctf, raw), 'zor:badArgument', 'grade 3, the data are at grade 0'; ...
    'component 0', @() zor_apply_ica(ica, raw, 'exclude', 0), 'zor:badArgument', 'components 1..8'; ...
    'fewer PCA components than ICA ones', @() zor_apply_ica(few, raw), 'zor:badArgument', ...
      'n_pca_components (15) must be >= n_components_ (27)'; ...
    'component past the last', @() zor_apply_ica(ica, raw, 'exclude', 9), 'zor:badArgument', 'components 1..8'; ...
    'fractional component', @() zor_apply_ica(ica, raw, 'exclude', 1.5), 'zor:badArgument', 'exclude'; ...
    'a channel the data mark bad', @() zor_apply_ica(ica, badraw, 'first', 1, 'last', 2), 'zor:unknownChannel', ...
      'not the 27 channels'; ...
    'evoked data that mark a channel bad', @() zor_apply_ica(eeg, badev, 'exclude', 1), 'zor:unknownChannel', ...
      'not the 7 channels'; ...
    'range past the end', @() zor_apply_ica(ica, raw, 'last', 801), 'zor:badArgument', '<= 800'; ...
    'range of evoked data', @() zor_apply_ica(ica, ev(1), 'first', 1), 'zor:badArgument', 'raw recording'; ...
    'unknown option', @() zor_apply_ica(ica, raw, 'excluded', 1), 'zor:badArgument', 'unknown option'; ...
    'not an ICA', @() zor_apply_ica(raw, raw), 'zor:badArgument', 'ICA solution'; ...
    'n_pca_components of text', @() zor_apply_ica(setfield(ica, 'n_pca_components', 'all'), raw), ...
      'zor:badArgument', 'ica.n_pca_components must be a number'; ...
    'an ICA of other sizes', @() zor_apply_ica(setfield(ica, 'pca_mean_', 1), raw), 'zor:badArgument', ...
      'do not agree in size'; ...
    'not data', @() zor_apply_ica(ica, 3), 'zor:badArgument', 'zor_raw_open'; ...
    'another kind of file', @() zor_read_ica(tb_fixture('tb_ica_raw.fif')), 'zor:wrongKind', 'not an ICA solution'; ...
    });
end

function check_write(icas)
  % MNE reads our writing equal to its own: each fixture as read, gzipped,
  % and with values of every JSON kind changed (whose types MNE must see
  % as they were given).
  dir_ = tempname();
  mkdir(dir_);
  cleanup = onCleanup(@() rmdir(dir_, 's'));
  for k = 1:numel(icas)
    src = tb_fixture(icas{k});
    ica = zor_read_ica(src);
    out = fullfile(dir_, icas{k});
    zor_write_ica(out, ica);
    mne_same(out, src);
    zor_write_ica([out '.gz'], ica);
    mne_same([out '.gz'], src);
    % Our reading of our file, gzipped, is our reading of MNE's (the ids of
    % the info aside).
    back = zor_read_ica([out '.gz']);
    if ~isempty(ica.info)
      back.info.file_id = ica.info.file_id;
    end
    assert(isequaln(back, ica), [icas{k} ': read back']);
  end
  % Changed values: MNE's writing of the same changes is the reference.
  ica = zor_read_ica(tb_fixture('tb_ica_pca-ica.fif'));
  ica.exclude = int64([3 1 8]);
  ica.labels_ = {'ecg/0/ECG 063', int64([]); 'muscle', int64([2 4 5])};
  ica.fit_params = {'tol', 1; 'whiten', true; 'fun_args', {'alpha', 1.5}; 'name', ['tab' char(9) ' "q"\ caf' char([195 169 127])];
                    'w', {int64(1); 2.5; -3.5}; 'v', {2.5; int64(1); 'x'}};
  ica.reject_ = {'mag', 4e-12; 'eog', int64(250)};
  ica.n_components = 0.5;
  ica.max_pca_components = int64(25);
  ica.allow_ref_meg = true;
  out = fullfile(dir_, 'changed-ica.fif');
  zor_write_ica(out, ica);
  ref = fullfile(dir_, 'mne-ica.fif');
  [status, text] = system(sprintf('/usr/bin/python3 "%s" changed "%s" "%s" 2>&1', ...
    fullfile(fileparts(mfilename('fullpath')), '..', 'fixtures', 'mne_ica.py'), tb_fixture('tb_ica_pca-ica.fif'), ref));
  assert(status == 0, ['MNE failed to write the reference: ' text]);
  mne_same(out, ref);
  back = zor_read_ica(out);
  assert(isequal(back.fit_params{4, 2}, ica.fit_params{4, 2}) && isequal(back.labels_{1, 2}, zeros(1, 0, 'int64')));
  % MNE writes a list that starts with an integer as integers (truncated).
  assert(isequal(back.fit_params{5, 2}, {int64(1); int64(2); int64(-3)}));
  % Bad input: nothing written.
  bad = @(f, v) setfield(ica, f, v);
  target = fullfile(dir_, 'bad-ica.fif');
  tb_error_table({ ...
    'exclude past the components', @() zor_write_ica(target, bad('exclude', int64(9))), 'zor:badArgument', ...
      'ica.exclude must hold components 1..8'; ...
    'labels_ of component 0', @() zor_write_ica(target, bad('labels_', {'eog', int64(0)})), 'zor:badArgument', ...
      'ica.labels_{1, :}'; ...
    'a whitener of other channels', @() zor_write_ica(target, bad('pre_whitener_', ones(3, 1))), 'zor:badArgument', ...
      'ica.pre_whitener_'; ...
    'text with a semicolon', @() zor_write_ica(target, bad('method', 'fast;ica')), 'zor:badArgument', 'splits at'; ...
    'a value JSON cannot hold', @() zor_write_ica(target, bad('fit_params', {'w', ones(2)})), 'zor:badArgument', ...
      'ica.fit_params'; ...
    'a field missing', @() zor_write_ica(target, rmfield(ica, 'reject_')), 'zor:badArgument', 'reject_'; ...
    'an existing file', @() zor_write_ica(out, ica), 'zor:fileExists', 'the file exists'; ...
    });
  assert(~exist(target, 'file'));
  zor_write_ica(out, ica, 'overwrite', true, 'sync', false);
  mne_same(out, ref);
end

function mne_same(ours, theirs)
  [status, text] = system(sprintf('/usr/bin/python3 "%s" compare "%s" "%s" 2>&1', ...
    fullfile(fileparts(mfilename('fullpath')), '..', 'fixtures', 'mne_ica.py'), ours, theirs));
  assert(status == 0, sprintf('MNE reads %s other than %s:\n%s', ours, theirs, text));
end

function check_damaged()
  % Damaged ICA files, each the PCA fixture with one part changed in place
  % (the same sizes, so that the rest of the file stays as it was).
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  B = tb_bytes(tb_fixture('tb_ica_pca-ica.fif'));
  K = struct('interface', 3601, 'whitener', 3603, 'unmixing', 3607, 'bads', 3608, 'misc', 3609, 'reject', 3802);
  put = @(name, X) tb_write(fullfile(tmp, name), X);
  % Text of the interface parameters: "null" made "nul!", ';' made ','.
  bad_json = put('json-ica.fif', replace_in(B, K.interface, 'null;', 'nul!;'));
  no_colon = put('colon-ica.fif', replace_in(B, K.misc, 'n_samples_:', 'n_samples_='));
  bad_reject = put('reject-ica.fif', replace_in(B, K.reject, '{"reject":', '["reject",'));
  bad_labels = put('labels-ica.fif', replace_in(B, K.misc, '"ecg": [6, 2]', '"ecg": "6, 2"'));
  % The second excluded component made 99.
  p = tag_at(B, K.bads);
  X = B;
  X(p + 21:p + 24) = uint8([0 0 0 99]);
  bad_exclude = put('exclude-ica.fif', X);
  % The pre-whitener's kind changed: the file has none.
  no_whitener = put('nowhite-ica.fif', set_kind(B, K.whitener, 9999));
  % The unmixing matrix stored as 8 x 8 read as 4 x 16 (its trailer).
  p = tag_at(B, K.unmixing);
  n = double(swapbytes(typecast(B(p + 9:p + 12), 'int32')));
  X = B;
  X(p + 16 + n - 12 + (1:8)) = uint8([0 0 0 16 0 0 0 4]);
  bad_shape = put('shape-ica.fif', X);
  cut = put('cut-ica.fif', B(1:round(numel(B) * 0.7)));
  tb_error_table({ ...
    'invalid JSON', @() zor_read_ica(bad_json), 'zor:badStructure', 'ICA interface parameters at byte'; ...
    'an item without a colon', @() zor_read_ica(no_colon), 'zor:badStructure', 'an item without'; ...
    'rejection limits not an object', @() zor_read_ica(bad_reject), 'zor:badStructure', 'rejection limits'; ...
    'labels_ of text', @() zor_read_ica(bad_labels), 'zor:badStructure', 'labels_ are not an object'; ...
    'an excluded component past the last', @() zor_read_ica(bad_exclude), 'zor:badStructure', 'hold 99, not one of the 8'; ...
    'no pre-whitener', @() zor_read_ica(no_whitener), 'zor:badStructure', 'has no pre-whitener'; ...
    'a non-square unmixing matrix', @() zor_read_ica(bad_shape), 'zor:badStructure', '4 x 16'; ...
    'cut short', @() zor_read_ica(cut), 'zor:truncated', 'cut-ica.fif'; ...
    'not a file', @() zor_read_ica(fullfile(tmp, 'none-ica.fif')), 'zor:fileNotFound', 'none-ica.fif'; ...
    });
end

function check_texts()
  % The parameter texts with characters changed at random into JSON's own
  % (so that many still parse, as values of other types): reading, and
  % applying and writing what was read, return or raise a zor: error.
  rand('seed', 3);
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  B = tb_bytes(tb_fixture('tb_ica_pca-ica.fif'));
  raw = zor_raw_open(tb_fixture('tb_ica_raw.fif'));
  [k, pos] = tb_list(B);
  tags = pos(ismember(k, [3601 3609 3802]));
  chars = double('{}[]:;,"0123456789.e-+ntfalsu\ ');
  read = 0;
  for it = 1:200
    X = B;
    p = tags(randi(numel(tags)));
    n = double(swapbytes(typecast(B(p + 9:p + 12), 'int32')));
    X(p + 16 + randi(n, 1, randi(3))) = uint8(chars(randi(numel(chars), 1, 1)));
    file = tb_write(fullfile(tmp, 'm-ica.fif'), X);
    where = sprintf('text image %d', it);
    ica = zor_only(@() zor_read_ica(file), where, true);
    if isstruct(ica)
      read = read + 1;
      zor_only(@() zor_apply_ica(ica, raw, 'first', 1, 'last', 10), [where ', applied'], true);
      zor_only(@() zor_write_ica(fullfile(tmp, 'w-ica.fif'), ica, 'overwrite', true, 'sync', false), ...
               [where ', written'], false);
    end
  end
  assert(read > 20 && read < 200, 'the changed texts should parse now and then: %d of 200 did', read);
end

function v = zor_only(f, where, returns)
  % f's value (when it returns one), or [] when it raised a zor: error;
  % any other error fails.
  v = [];
  try
    if returns
      v = f();
    else
      f();
    end
  catch err
    assert(strncmp(err.identifier, 'zor:', 4), '%s: %s (%s)', where, err.message, err.identifier);
  end
end

function p = tag_at(B, kind)
  % The zero-based position of the first tag of a kind.
  [k, pos] = tb_list(B);
  p = pos(find(k == kind, 1));
end

function B = set_kind(B, kind, newkind)
  p = tag_at(B, kind);
  B(p + 1:p + 4) = typecast(swapbytes(int32(newkind)), 'uint8');
end

function B = replace_in(B, kind, from, to)
  % One piece of text of the first tag of a kind replaced by another of
  % the same length.
  p = tag_at(B, kind);
  n = double(swapbytes(typecast(B(p + 9:p + 12), 'int32')));
  payload = char(B(p + 17:p + 16 + n));
  at = strfind(payload, from);
  assert(~isempty(at) && numel(from) == numel(to), ['no ' from ' in the tag']);
  payload(at(1):at(1) + numel(to) - 1) = to;
  B(p + 17:p + 16 + n) = uint8(payload);
end
