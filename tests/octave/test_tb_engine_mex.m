function test_tb_engine_mex()
  % The engine's MEX gateway (what MATLAB runs) beside its oct-file gateway
  % (what Octave runs): the MEX gateway built here with mkoctfile --mex
  % against Octave's own MEX interface, both called on the tag tables of
  % the toolbox's fixtures (raw, evoked, epochs, covariance, forward,
  % source-space, BEM, gzipped and hostile files) with every call form of
  % the tree and the measurement info. Each pair of answers must be equal
  % all the way down (class, shape, sparseness and every value), or fail
  % with the same error and message.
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
                 'mkoctfile --mex -o fiff_engine_mex.mex%s -pthread%s 2>&1'], out, includes, ...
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
             {1, 'info', f, 'raw', f.cut, 2}, {1, 'kinds'}};
    for c = 1:numel(calls)
      n = calls{c}{1};
      args = calls{c}(2:end);
      what = sprintf('%s: %s call %d', files{k}, args{1}, c);
      a = cell(1, n);
      b = cell(1, n);
      ea = '';
      eb = '';
      try
        [a{:}] = fiff_engine(args{:});
      catch err
        ea = [err.identifier ' ' err.message];
      end
      try
        [b{:}] = fiff_engine_mex(args{:});
      catch err
        eb = [err.identifier ' ' regexprep(err.message, '^fiff_engine_mex: ', '')];
      end
      assert(strcmp(ea, eb), '%s: the gateways fail differently:\n  oct-file: %s\n  MEX: %s', what, ea, eb);
      if isempty(ea)
        same(a, b, what);
        nequal = nequal + 1;
      end
    end
  end
  assert(nfiles >= 40 && nequal >= 200, 'only %d files and %d answers compared', nfiles, nequal);
end

function same(a, b, what)
  assert(strcmp(class(a), class(b)) && isequal(size(a), size(b)) && issparse(a) == issparse(b), ...
         '%s: %s %s against %s %s', what, class(a), mat2str(size(a)), class(b), mat2str(size(b)));
  if isstruct(a)
    fa = fieldnames(a);
    assert(isequal(fa, fieldnames(b)), '%s: the fields differ', what);
    for e = 1:numel(a)
      for j = 1:numel(fa)
        same(a(e).(fa{j}), b(e).(fa{j}), sprintf('%s(%d).%s', what, e, fa{j}));
      end
    end
  elseif iscell(a)
    for e = 1:numel(a)
      same(a{e}, b{e}, sprintf('%s{%d}', what, e));
    end
  else
    assert(isequaln(a, b), '%s: the values differ', what);
  end
end

function names = found(pattern)
  % Full paths of the files that match PATTERN, as a row cell.
  d = dir(pattern);
  names = cellfun(@(n) fullfile(fileparts(pattern), n), {d.name}, 'UniformOutput', false);
end
