function v = mne_read(what, file)
  % What MNE-Python reads from FILE (see tests/fixtures/mne_read.py), as the
  % struct saved there: mne_read('info', f), mne_read('raw', f).
  here = fileparts(mfilename('fullpath'));
  out = [tempname() '.mat'];
  cleanup = onCleanup(@() delete(out));
  cmd = sprintf('/usr/bin/python3 "%s" %s "%s" "%s" 2>&1', ...
                fullfile(here, '..', 'fixtures', 'mne_read.py'), what, file, out);
  [status, text] = system(cmd);
  assert(status == 0, ['mne_read.py failed: ' text]);
  s = load(out);
  v = s.mne;
end
