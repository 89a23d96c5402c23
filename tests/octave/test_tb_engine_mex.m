function test_tb_engine_mex()
  % The engine's MEX gateway (what MATLAB runs) beside its oct-file gateway
  % (what Octave runs): the MEX gateway built here with mkoctfile --mex
  % against Octave's own MEX interface, both called on the tag tables of
  % the toolbox's fixtures (raw, evoked, epochs, covariance, forward,
  % source-space, BEM, gzipped and hostile files) with every call form of
  % the tree and the measurement info, the open, the whole-file readers,
  % the checks, and the writers' file operations. Each pair of answers must be equal all the way down (class, shape,
  % sparseness and every value), or fail with the same error and message.
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  out = tempname();
  mkdir(out);
  cleaner = onCleanup(@() rmdir(out, 's'));
  % The MEX gateway's sources, from the lists every build reads.
  sources = {};
  for list = {'engine_mex', 'engine', 'kernels'}
    paths = regexp(fileread(fullfile(root, 'sources', [list{1} '.list'])), '\S+', 'match');
    sources = [sources, cellfun(@(p) fullfile(root, p), paths, 'UniformOutput', false)]; %#ok<AGROW>
  end
  includes = sprintf(' -I"%s"', fullfile(root, 'engine'), fullfile(root, 'bigendian'), fullfile(root, 'fiff'));
  cmd = sprintf(['cd "%s" && CXXFLAGS="$(mkoctfile -p CXXFLAGS) -std=c++17 -O1 -ffp-contract=off" ' ...
                 'mkoctfile --mex -o fiff_engine_mex.mex%s -pthread%s -lz 2>&1'], out, includes, ...
                sprintf(' "%s"', sources{:}));
  [status, text] = system(cmd);
  assert(status == 0, 'the MEX gateway does not build: %s', text);
  addpath(out);
  unpath = onCleanup(@() rmpath(out));
  % The fixtures (made by the other tests' makers when missing) and the
  % toolbox's private readers, which give file_open's tables.
  for name = {'tb_info_full_raw.fif', 'tb_info_full-ave.fif', 'tb_info_full-epo.fif', 'tb_info_hand_raw.fif', ...
              'tb_engine_split_raw.fif', 'tb_full-cov.fif', 'tb_free-fwd.fif'}
    tb_fixture(name{1});
  end
  files = [found(fullfile(root, 'build', 'fixtures', '*.fif')), ...
           found(fullfile(root, 'build', 'fixtures', '*.fif.gz'))];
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
    recs = find(f.kind == base_kinds().tag.ch_info);
    calls = {{2, 'tree', f}, {4, 'info', f, 'meas', 1}, {4, 'info', f, 'meas', 0}, {2, 'info', f, 'nchan'}, ...
             {1, 'info', f, 'projs', 0}, {1, 'info', f, 'bads', 0}, {2, 'info', f, 'chs', 0, recs}, ...
             {1, 'info', f, 'raw', f.cut, 2}, {1, 'kinds'}, {1, 'open', files{k}, 0}, {1, 'open', files{k}, 1}, ...
             {2, 'load', 'events', files{k}}, {2, 'load', 'trans', files{k}}, {2, 'load', 'forward', files{k}}, ...
             {1, 'check', 'missing', f}, {1, 'check', 'holds', f}};
    if k == 1                   % calls that are refused whatever the file
      calls = [calls, {{1, 'open', '', 0}, {1, 'open', 5}, {1, 'open', fullfile(out, 'nope.fif')}, {1, 'open', out}, ...
                       {1, 'open', files{k}, 2}, {2, 'load', 'nothing', files{k}}, {2, 'load', 'events', {}}, ...
                       {1, 'check', 'nothing', f}, {1, 'check', 'missing', 5}}]; %#ok<AGROW>
    end
    for c = 1:numel(calls)
      what = sprintf('%s: %s call %d', files{k}, calls{c}{2}, c);
      nequal = nequal + agree(calls{c}{1}, calls{c}(2:end), calls{c}(2:end), what);
    end
  end
  assert(nfiles >= 40 && nequal >= 200, 'only %d files and %d answers compared', nfiles, nequal);

  % The writers' file operations, each gateway linking to names of its own
  % (a second link to one name is refused): the same answers, the same
  % errors, and the files as the calls say.
  d = fullfile(out, 'files');
  mkdir(d);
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
    {1, 'list'}, {1, 'list'}
  };
  answered = 0;
  for c = 1:size(calls, 1)
    answered = answered + agree(calls{c, 1}{1}, calls{c, 1}(2:end), calls{c, 2}(2:end), ...
                                sprintf('%s call %d', calls{c, 1}{2}, c));
  end
  assert(answered == 4, 'only %d of the file operations answered', answered);
  assert(isequal(tb_bytes(at('.a.oct')), uint8(1:3)) && isequal(tb_bytes(at('.a.mex')), uint8(1:3)) && ...
         ~exist(at('.n.oct'), 'file') && ~exist(at('.n.mex'), 'file'), 'the links are not as the calls say');
end

function yes = agree(n, oct_args, mex_args, what)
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
    [b{:}] = fiff_engine_mex(mex_args{:});
  catch err
    eb = [err.identifier ' ' regexprep(err.message, '^fiff_engine_mex: ', '')];
  end
  assert(strcmp(ea, eb), '%s: the gateways fail differently:\n  oct-file: %s\n  MEX: %s', what, ea, eb);
  yes = isempty(ea);
  if yes
    tb_same(a, b, what);
  end
end

function names = found(pattern)
  % Full paths of the files that match PATTERN, as a row cell.
  d = dir(pattern);
  names = cellfun(@(n) fullfile(fileparts(pattern), n), {d.name}, 'UniformOutput', false);
end
