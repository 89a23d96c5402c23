% Runs every tests/octave/test_*.m against the zor_core module found first on
% the path, and exits with a failure status when any of them fails.
%   octave-cli --no-gui tests/octave/run_tests.m <module-dir> [name-filter]
args = argv();
here = fileparts(mfilename('fullpath'));
if numel(args) >= 1
  % An absolute entry: the host's gunzip changes folder while it works,
  % and a relative entry would then drop off the path.
  addpath(make_absolute_filename(args{1}));
end
addpath(here);
addpath(fullfile(here, '..', '..', 'toolbox'));
filter = '';
if numel(args) >= 2
  filter = args{2};
end
files = dir(fullfile(here, 'test_*.m'));
failed = {};
ran = 0;
for i = 1:numel(files)
  name = files(i).name(1:end-2);
  if ~isempty(filter) && isempty(strfind(name, filter))
    continue;
  end
  ran = ran + 1;
  try
    feval(name);
    printf('PASS %s\n', name);
  catch err
    printf('FAIL %s: %s\n', name, err.message);
    for s = err.stack(:)'
      printf('    at %s line %d\n', s.name, s.line);
    end
    failed{end+1} = name;
  end
end
printf('%d test files run, %d failed\n', ran, numel(failed));
exit(numel(failed) > 0);
