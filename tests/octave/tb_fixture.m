function path = tb_fixture(name)
  % The full path of a generated toolbox fixture. The fixtures are written
  % by the generators in tests/fixtures (make_*_fixtures.py) into
  % build/fixtures, or the folder named by ZOR_FIXTURES; a generator runs
  % here when its files are missing.
  here = fileparts(mfilename('fullpath'));
  root = fullfile(here, '..', '..');
  dir_ = getenv('ZOR_FIXTURES');
  if isempty(dir_)
    dir_ = fullfile(root, 'build', 'fixtures');
  end
  path = fullfile(dir_, name);
  if ~exist(path, 'file')
    gens = dir(fullfile(root, 'tests', 'fixtures', 'make_*_fixtures.py'));
    for g = 1:numel(gens)
      [status, text] = system(sprintf('/usr/bin/python3 "%s" "%s" 2>&1', ...
                              fullfile(gens(g).folder, gens(g).name), dir_));
      assert(status == 0, [gens(g).name ' failed: ' text]);
    end
  end
  assert(exist(path, 'file') == 2, ['no fixture ' name]);
end
