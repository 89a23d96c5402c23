function test_tb_engine_mex()
  % The engine's MEX gateway (what MATLAB runs) beside its oct-file gateway
  % (what Octave runs), on every operation and call form: the scan (from
  % disk and from bytes in memory), bytes, the tree, every part of the
  % measurement info, the open, the whole-file readers and the checks on
  % the tag tables of the toolbox's fixtures (raw, evoked, epochs,
  % covariance, forward, source-space, BEM, gzipped and hostile files);
  % reads (all channels, picks in any order, split parts on disk and in
  % memory, columns past the table), epochs, encode (with and without the
  % bad output, and a value out of range) and encode_epochs (double,
  % single) on data made here; source estimates (inverse) of a recording's
  % samples and of data in memory, against the kernel's product; the
  % source-estimate and label readers; the writers' file operations, the
  % small writers' files and the blocks of the inverse operator's. Each pair
  % of answers must be equal all the way down (class, shape, sparseness and
  % every value), or fail with the same error and message.
  mex = tb_engine_mex();
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  unpath = onCleanup(@() rmpath(fullfile(root, 'build', 'engine-mex')));
  % The fixtures (made by the other tests' makers when missing) and the
  % toolbox's private readers, which give file_open's tables.
  for name = {'tb_info_full_raw.fif', 'tb_info_full-ave.fif', 'tb_info_full-epo.fif', 'tb_info_hand_raw.fif', ...
              'tb_engine_split_raw.fif', 'tb_full-cov.fif', 'tb_free-fwd.fif'}
    tb_fixture(name{1});
  end
  files = [tb_found(fullfile(root, 'build', 'fixtures', '*.fif')), ...
           tb_found(fullfile(root, 'build', 'fixtures', '*.fif.gz'))];
  split = tb_fixture('tb_engine_split_raw.fif');
  here = pwd();
  back = onCleanup(@() cd(here));
  cd(fullfile(root, 'toolbox', 'private'));
  nfiles = 0;
  nequal = 0;
  for k = 1:numel(files)
    try
      f = file_open(files{k});
    catch %#ok<CTCH>
      continue;                 % a file the scan refuses has no table to decode
    end
    nfiles = nfiles + 1;
    bytes = f.mem;
    if isempty(bytes)
      bytes = tb_bytes(files{k});
    end
    recs = find(f.kind == base_kinds().tag.ch_info);
    calls = {{9, 'scan', f.file, 1024}, {9, 'scan', f.file, 0, bytes}, {3, 'scan', f.file, 1e9}, ...
             {1, 'bytes', f.file, 0, numel(bytes)}, {1, 'bytes', f.file, 3, 17, bytes}, ...
             {2, 'tree', f}, {4, 'info', f, 'meas', 1}, {4, 'info', f, 'meas', 0}, {2, 'info', f, 'nchan'}, ...
             {1, 'info', f, 'projs', 0}, {1, 'info', f, 'bads', 0}, {2, 'info', f, 'chs', 0, recs}, ...
             {1, 'info', f, 'raw', f.cut, 2}, {1, 'kinds'}, {1, 'open', files{k}, 0}, {1, 'open', files{k}, 1}, ...
             {1, 'open', files{k}}, {2, 'load', 'events', files{k}}, {2, 'load', 'trans', files{k}}, ...
             {2, 'load', 'forward', files{k}}, {2, 'load', 'inverse', files{k}}, ...
             {1, 'check', 'missing', f}, {1, 'check', 'holds', f}};
    if nfiles == 1              % calls that are refused whatever the file
      calls = [calls, {{1, 'open', '', 0}, {1, 'open', 5}, {1, 'open', [tempname() '.fif']}, {1, 'open', root}, ...
                       {1, 'open', files{k}, 2}, {2, 'load', 'nothing', files{k}}, {2, 'load', 'events', {}}, ...
                       {1, 'check', 'nothing', f}, {1, 'check', 'missing', 5}}]; %#ok<AGROW>
    end
    nequal = nequal + compare(mex, calls, files{k});
  end
  assert(nfiles >= 60 && nequal >= 1200, 'only %d files and %d answers compared', nfiles, nequal);

  % Reads of a recording in four parts, from disk and from memory.
  raw = zor_raw_open(split);
  t = raw.fiff;
  mem = t.sources;
  for p = 2:2:numel(mem)
    mem{p} = tb_bytes(mem{p - 1});
  end
  n = raw.n_times;
  nc = raw.info.nchan;
  cals = t.cals;
  calls = {{1, 'read', t.engine{:}, [], cals, 0, n, t.sources{:}}, ...
           {1, 'read', t.engine{:}, [], cals, 0, n, mem{:}}, ...
           {1, 'read', t.engine{:}, [3 1 3 nc], cals([3 1 3 nc]) * 2, 5, n - 7, t.sources{:}}, ...
           {1, 'read', t.engine{:}, nc, 1, n - 1, n, mem{:}}, ...
           {1, 'read', t.engine{:}, [2 1], cals([2 1]), 4, 4, t.sources{:}}, ...
           {1, 'read', t.engine{:}, [], cals, n - 2, n + 3, t.sources{:}}};   % zeros past the table
  nequal = compare(mex, calls, split);

  % Epochs: 3 epochs of 4 channels x 5 samples of float and double stored
  % behind 7 bytes of anything, from disk and from memory.
  values = reshape(1:60, 5, 4, 3) / 7 - 3;
  file = [tempname() '.fif'];
  gone = onCleanup(@() delete(file));
  precisions = {'float32', 'float64'};
  for type = [4 5]
    fid = fopen(file, 'w', 'ieee-be');
    fwrite(fid, 1:7, 'uint8');
    fwrite(fid, values, precisions{type - 3});
    fclose(fid);
    bytes = tb_bytes(file);
    calls = {{1, 'epochs', file, 7, 4, 5, 3, type, [1 2 3 4]}, {1, 'epochs', file, 7, 4, 5, 2, type, [1 -1 0 2], bytes}, ...
             {1, 'epochs', file, 7, 4, 0, 3, type, ones(1, 4)}, {1, 'epochs', file, 7, 4, 5, 4, type, ones(1, 4)}};
    nequal = nequal + compare(mex, calls, file);
  end

  % Encoding: every type, buffers that divide the samples and one that does
  % not, a value an integer type cannot hold, epochs of both classes.
  X = [1 -2 3.5 4 5 6 7; 0.25 8 -9 10 11 12 13] * 1e-3;
  big = X;
  big(2, 5) = 1e3;
  D = reshape(1:24, 2, 3, 4) / 3;
  calls = {};
  for type = [2 16 3 4 5]
    calls = [calls, {{2, 'encode', X, [1e-6; 1e-6], type, 7}, {1, 'encode', X, [1e-6 1e-5], type, 3}}]; %#ok<AGROW>
  end
  calls = [calls, {{2, 'encode', big, [1e-6 1e-6], 2, 3}, {1, 'encode', big, [1e-6 1e-6], 16, 3}, ...
                   {1, 'encode', big, [1e-6 1e-6], 3, 3}, ...
                   {1, 'encode', zeros(2, 0), [1 1], 4, 5}, ...
                   {1, 'encode_epochs', D, 2, 3, [2 0.5], 4}, {1, 'encode_epochs', single(D), 1, 4, [1 1], 5}, ...
                   {1, 'encode_epochs', D(:, :, 1), 1, 1, [1 1], 5}, {1, 'encode_epochs', D, 4, 0, [1 1], 4}}];
  nequal = nequal + compare(mex, calls, 'encode');

  % Source estimates: a kernel of 2307 rows (769 free sources, more than
  % one piece of rows) over more samples than one block, read from the split
  % recording (from disk and from memory, channels picked) or held in
  % memory (rows picked; one epoch of three); combined and weighted,
  % combined alone, and plain rows weighted. Each is the kernel's product so
  % combined, to rounding.
  K = sin((1:2307).' * (1:4) / 7);
  w = 1 + cos(1:769).' / 2;
  pick = [8 2 5 3];
  X = reshape(cos(1:4 * 1000 * 3) * 1e-12, 4, 1000, 3);
  Y = cat(1, X, -X);
  calls = {{1, 'inverse', K, w, 1, 'read', t.engine{:}, pick, cals(pick), 100, n - 3, t.sources{:}}, ...
           {1, 'inverse', K, [], 1, 'read', t.engine{:}, pick, cals(pick), 0, n, mem{:}}, ...
           {1, 'inverse', K, w, 1, X, [], []}, ...
           {1, 'inverse', K(1:12, :), 1:12, 0, Y, [5 6 3 8], 2}};
  nequal = nequal + compare(mex, calls, 'inverse');
  combined = @(S) sqrt((S(1:3:end, :) .^ 2 + S(2:3:end, :) .^ 2) + S(3:3:end, :) .^ 2);
  tb_near(fiff_engine(calls{1}{2:end}), bsxfun(@times, w, combined(K * zor_raw_read(raw, 101, n - 3, pick))), ...
          1e-13, 'the estimate of a recording''s samples');
  tb_near(fiff_engine(calls{2}{2:end}), combined(K * zor_raw_read(raw, 1, n, pick)), 1e-13, ...
          'the estimate of a whole recording in memory');
  tb_near(fiff_engine(calls{3}{2:end}), bsxfun(@times, w, combined(K * X(:, :))), 1e-13, ...
          'the estimate of all epochs''columns');
  tb_near(fiff_engine(calls{4}{2:end}), bsxfun(@times, (1:12).', K(1:12, :) * Y([5 6 3 8], :, 2)), 1e-13, ...
          'the weighted rows of one epoch''s picked rows');
  % Every call but the three made to fail (epochs past the file, a value
  % out of range) answers.
  assert(nequal == 33, '%d answers compared beside the tables, not 33', nequal);

  % The source-estimate and label readers on the toolbox's files of them
  % (single data made by each gateway), with the subject option.
  calls = {};
  for name = {'tb_sf_surf-lh.stc', 'tb_sf_unsorted-rh.stc', 'tb_sf_lhonly-lh.stc', 'tb_sf_vol-vl.stc', ...
              'tb_sf_one-rh.w', 'tb_sf_vol1-vl.w'}
    calls = [calls, {{5, 'stc', tb_fixture(name{1})}, {5, 'stc', tb_fixture(name{1}), 'subject', 'x'}}]; %#ok<AGROW>
  end
  for name = {'tb_sf_a-lh.label', 'lh.tb_sf_c.label'}
    calls = [calls, {{1, 'label', tb_fixture(name{1})}, {1, 'label', tb_fixture(name{1}), 'SUBJECT', 'y'}}]; %#ok<AGROW>
  end
  assert(compare(mex, calls, 'source files') == numel(calls), 'a source-file read failed');

  % The writers' file operations, each gateway linking, saving and
  % committing to names of its own (a second link to one name is refused,
  % a save over an old file without overwrite too): the same answers, the
  % same errors, and the files as the calls say.
  d = [tempname() '-links'];
  mkdir(d);
  rm = onCleanup(@() rmdir(d, 's'));
  old = tb_write(fullfile(d, 'a.fif'), uint8(1:3));
  none = fullfile(d, 'none.fif');
  at = @(name) fullfile(d, name);
  calls = {
    {1, 'link', old, at('.a.oct')}, {1, 'link', old, at('.a.mex')}
    {1, 'link', none, at('.n.oct')}, {1, 'link', none, at('.n.mex')}
    {1, 'link', old, old}, {1, 'link', old, old}
    {1, 'link', old}, {1, 'link', old}
    {1, 'link', 3, old}, {1, 'link', 3, old}
    {0, 'sync', old}, {0, 'sync', old}
    {0, 'sync', d}, {0, 'sync', d}
    {0, 'sync', none}, {0, 'sync', none}
    {0, 'sync'}, {0, 'sync'}
    {1, 'save', at('s.oct'), uint8(1:4), 0, 0, -1, ''}, {1, 'save', at('s.mex'), uint8(1:4), 0, 0, -1, ''}
    {1, 'save', old, uint8(1:4), 0, 0, -1, ''}, {1, 'save', old, uint8(1:4), 0, 0, -1, ''}
    {1, 'commit', 0, tb_write(at('.c.oct'), uint8(5)), at('c.oct'), ''}, {1, 'commit', 0, tb_write(at('.c.mex'), uint8(5)), at('c.mex'), ''}
    {1, 'commit', 0, at('.gone'), at('c.fif'), ''}, {1, 'commit', 0, at('.gone'), at('c.fif'), ''}
  };
  answered = 0;
  for c = 1:size(calls, 1)
    answered = answered + agree(mex, calls{c, 1}{1}, calls{c, 1}(2:end), calls{c, 2}(2:end), ...
                                sprintf('%s call %d', calls{c, 1}{2}, c));
  end
  assert(answered == 6, 'only %d of the file operations answered', answered);
  assert(isequal(tb_bytes(at('.a.oct')), uint8(1:3)) && isequal(tb_bytes(at('.a.mex')), uint8(1:3)) && ...
         ~exist(at('.n.oct'), 'file') && ~exist(at('.n.mex'), 'file'), 'the links are not as the calls say');
  assert(isequal(tb_bytes(at('s.oct')), uint8(1:4)) && isequal(tb_bytes(at('s.mex')), uint8(1:4)) && ...
         isequal(tb_bytes(at('c.oct')), uint8(5)) && isequal(tb_bytes(at('c.mex')), uint8(5)) && ...
         isequal(tb_bytes(old), uint8(1:3)), 'the saved and committed files are not as the calls say');

  % The small writers: values of other classes
  % (int32 events, logical flags), struct arrays and cells read alike
  % through both gateways, the same bytes written (gzipped ones read back
  % the same).
  h = uint8(1:5)';
  t = uint8(9);
  pj = struct('desc', {'a', 'b'}, 'kind', {1, 2}, 'active', {true, 0}, 'col_names', {{'x', 'yy'}, {'yy', 'x'}}, ...
              'data', {[1 2; 3 4], [5; 6]'}, 'explained_var', {0.5, []});
  cv = struct('data', [2 1; 1 3], 'names', {{'x', 'yy'}}, 'nfree', int16(4), 'is_diag', false, ...
              'bads', {{'yy'}}, 'projs', pj(2), 'method', 'shrunk', 'loglik', -1);
  tr = struct('from', 1, 'to', int8(4), 'trans', [eye(3) [1; 2; 3]; 0 0 0 1]);
  % Annotations with escaped and latin1 channel names and single onsets,
  % points of integer classes, surfaces of single vertices and int32
  % triangles, a solution of singles and a packed one.
  an = struct('onset', single([0.5; 2]), 'duration', [0 1.5], 'description', {{'a:b', ''}}, ...
              'ch_names', {{{'x"y', ['t' char(9) char(233)]}, []}}, 'orig_time', int32([12 34]));
  pt = struct('kind', {int8(1), 3}, 'ident', {1, uint16(2)}, 'r', {single([0 0.1 0.2]), [1; 2; 3]}, 'coord_frame', {[], 5});
  sf = struct('id', int32(4), 'sigma', single(0.3), 'coord_frame', 5, 'rr', single([0 0 0; 1 0 0; 0 1 0; 0 0 1]), ...
              'tris', int32([1 2 3; 1 3 4; 1 4 2; 2 4 3]), 'nn', [], 'np', uint8(4));
  sf(2) = setfield(sf, 'rr', 2 * double(sf.rr));
  sf(2).nn = sf(2).rr;
  bm = struct('surfs', sf, 'solution', single(reshape(1:64, 8, 8)), 'bem_method', int8(2));
  om = struct('surfs', sf(1), 'solution', (1:10)', 'solver', 'openmeeg');
  values = {'events', {int32([1 0 5; 9 5 0])}; 'trans', {tr, inv(tr.trans), 1}; 'proj', {pj}; 'cov', {cv}; ...
            'annotations', {an}; 'fiducials', {pt, 'mri'}; 'bem', {sf}; 'bem_solution', {bm}; 'bem_solution', {om}};
  % Source spaces (a volume's neighbour lists and interpolator, a surface's
  % distances: sparse matrices and cells as each host holds them) and a
  % forward solution, with the host's parts as the toolbox makes them.
  vol = zor_read_source_spaces(tb_fixture('tb_vol-src.fif'));
  surf = zor_read_source_spaces(tb_fixture('tb_surf-src.fif'));
  surf(2).dist = surf(2).dist ~= 0;   % a logical sparse matrix: every distance 1
  fwd = zor_read_forward(tb_fixture('tb_free-fwd.fif'));
  finv = struct('mri_head_t', write_trans_inverse(fwd.mri_head_t), ...
                'meg_head_t', write_trans_inverse(fwd.info.dev_head_t), 'rcond', 1, ...
                'src', {write_space_inverses(fwd.src)});
  env = struct('working_dir', '/w', 'command_line', 'c');
  values = [values; {'source_spaces', {vol, write_space_inverses(vol), env, write_new_id()}; ...
                     'source_spaces', {surf, write_space_inverses(surf), [], write_new_id()}; ...
                     'forward', {fwd, write_light_info(fwd.info), fwd.src, finv, write_new_id()}}];
  for k = 1:size(values, 1)
    for g = {'oct', 'mex'}
      name = at(sprintf('w%d.%s.fif.gz', k, g{1}));
      args = [{'write', values{k, 1}, name, h, t, -1, ''}, values{k, 2}, {'sync', false}];
      if strcmp(g{1}, 'oct')
        fiff_engine(args{:});
      else
        feval(mex, args{:});
      end
    end
    a = tb_bytes(at(sprintf('w%d.oct.fif.gz', k)));
    b = tb_bytes(at(sprintf('w%d.mex.fif.gz', k)));
    assert(isequal(a, b) && numel(a) > 20, 'the %s writer''s files differ between the gateways', values{k, 1});
  end

  % The info writers' measurement info, on the infos of the fixtures and on
  % one changed to use what the files do not: names cut and made unique,
  % projectors naming them, values of other classes.
  infos = {};
  for name = {'tb_info_full_raw.fif', 'tb_info_full-ave.fif', 'tb_info_hand_raw.fif', 'tb_info_bare_raw.fif', ...
              'tb_raw_single.fif', 'tb_info_full-epo.fif'}
    infos{end + 1} = zor_read_info(tb_fixture(name{1})); %#ok<AGROW>
  end
  v = infos{1};
  for c = 1:3
    v.ch_names{c} = sprintf('AVeryLongChannelName%d', c);
    v.chs(c).ch_name = v.ch_names{c};
  end
  pj(1).col_names = v.ch_names([2 1]);
  pj(2).col_names = v.ch_names([3 2]);
  v.projs = pj;
  v.bads = v.ch_names(2);
  v.sfreq = single(v.sfreq);
  v.chs(4).kind = int16(v.chs(4).kind);
  v.custom_ref_applied = true;
  infos{end + 1} = v;
  answered = 0;
  for k = 1:numel(infos)
    inv = write_info_inverses(infos{k});
    for call = {{'meas', 4, true}, {'meas', [], false}, {'chs'}, {'check'}}
      args = [{'info_write', call{1}{1}, infos{k}, 'f.fif'}, call{1}(2:end)];
      if strcmp(call{1}{1}, 'meas')
        args{end + 1} = inv; %#ok<AGROW>
      end
      answered = answered + agree(mex, 1, args, args, sprintf('info_write %s of info %d', call{1}{1}, k));
    end
  end
  assert(answered == 4 * numel(infos), 'only %d of the info writes answered', answered);

  % The blocks the inverse operator's writer takes of the engine, and a
  % neighbour list at fault.
  nb = vol.neighbor_vert;
  nb{3} = {1};
  blocks = {{'mne_blocks', 'src', surf, write_space_inverses(surf), 'inv.src', 'f.fif'}, ...
            {'mne_blocks', 'src', vol, write_space_inverses(vol), 'inv.src', 'f.fif'}, ...
            {'mne_blocks', 'src', setfield(vol, 'neighbor_vert', nb), write_space_inverses(vol), 'inv.src', 'f.fif'}, ...
            {'mne_blocks', 'parent_meas', fwd.info, write_light_info(fwd.info), finv.meg_head_t, 'inv.info', 'f.fif'}};
  answered = 0;
  for k = 1:numel(blocks)
    answered = answered + agree(mex, 1, blocks{k}, blocks{k}, sprintf('mne_blocks call %d', k));
  end
  assert(answered == 3, 'only %d of the block calls answered', answered);
end

function nequal = compare(mex, calls, label)
  % Runs each call {nargout, args...} on both gateways: the same answers, or
  % the same error. Returns the number of answers that were compared.
  nequal = 0;
  for c = 1:numel(calls)
    args = calls{c}(2:end);
    nequal = nequal + agree(mex, calls{c}{1}, args, args, sprintf('%s: %s call %d', label, args{1}, c));
  end
end

function yes = agree(mex, n, oct_args, mex_args, what)
  % Calls the oct-file with OCT_ARGS and the MEX gateway with MEX_ARGS for
  % N outputs: both must fail with the same error and message, or both
  % answer the same (yes).
  a = cell(1, n);
  b = cell(1, n);
  ea = '';
  eb = '';
  try
    [a{:}] = fiff_engine(oct_args{:});
  catch err
    ea = [err.identifier ' ' err.message];
  end
  try
    [b{:}] = feval(mex, mex_args{:});
  catch err
    eb = [err.identifier ' ' regexprep(err.message, ['^' mex ': '], '')];
  end
  assert(strcmp(ea, eb), '%s: the gateways fail differently:\n  oct-file: %s\n  MEX: %s', what, ea, eb);
  yes = isempty(ea);
  if yes
    tb_same(a, b, what);
  end
end
