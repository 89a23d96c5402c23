function v = mne_view(name, what)
  % What MNE-Python reads from fixture `name` (see tests/fixtures/mne_view.py),
  % as a struct of its variables.
  here = fileparts(mfilename('fullpath'));
  fixtures = fullfile(here, '..', 'fixtures');
  cmd = sprintf('/usr/bin/python3 "%s" "%s" %s', fullfile(fixtures, 'mne_view.py'), ...
                fullfile(fixtures, name), what);
  [status, text] = system(cmd);
  assert(status == 0, ['mne_view.py failed: ' text]);
  eval(text);
  names = who('mne_*');
  v = struct();
  for i = 1:numel(names)
    v.(names{i}(5:end)) = eval(names{i});
  end
end
