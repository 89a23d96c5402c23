function name = tb_engine_mex()
  % The engine's MEX gateway (what MATLAB runs), built with mkoctfile --mex
  % against Octave's own MEX interface into build/engine-mex, once a
  % session, and put on the path: its name, to call beside the oct-file
  % fiff_engine. The caller removes the folder from the path when done.
  persistent built
  root = fullfile(fileparts(mfilename('fullpath')), '..', '..');
  out = fullfile(root, 'build', 'engine-mex');
  name = 'fiff_engine_mex';
  if isempty(built)
    if ~exist(out, 'dir')
      mkdir(out);
    end
    % The MEX gateway's sources, from the lists every build reads.
    sources = {};
    for list = {'engine_mex', 'engine', 'kernels'}
      paths = regexp(fileread(fullfile(root, 'sources', [list{1} '.list'])), '\S+', 'match');
      sources = [sources, cellfun(@(p) fullfile(root, p), paths, 'UniformOutput', false)]; %#ok<AGROW>
    end
    includes = sprintf(' -I"%s"', fullfile(root, 'engine'), fullfile(root, 'bigendian'), fullfile(root, 'fiff'));
    cmd = sprintf(['cd "%s" && rm -f *.o && CXXFLAGS="$(mkoctfile -p CXXFLAGS) -std=c++17 -O1 -ffp-contract=off" ' ...
                   'mkoctfile --mex -o %s.mex%s -pthread%s -lz 2>&1 && rm -f *.o'], out, name, includes, ...
                  sprintf(' "%s"', sources{:}));
    [status, text] = system(cmd);
    assert(status == 0, 'the MEX gateway does not build: %s', text);
    built = true;
  end
  addpath(out);
end
