function v = mne_read(what, file, script, extra)
  % What MNE-Python reads from FILE, as the struct that a reading script in
  % tests/fixtures saves: mne_read('info', f) and mne_read('raw', f) run
  % mne_read.py; mne_read(what, f, 'other.py') runs another such script with
  % the same calling form (script what FILE OUT.mat [extra]).
  if nargin < 3 || isempty(script)
    script = 'mne_read.py';
  end
  if nargin < 4
    extra = '';
  end
  here = fileparts(mfilename('fullpath'));
  out = [tempname() '.mat'];
  cleanup = onCleanup(@() delete(out));
  cmd = sprintf('/usr/bin/python3 "%s" %s "%s" "%s" %s 2>&1', ...
                fullfile(here, '..', 'fixtures', script), what, file, out, extra);
  [status, text] = system(cmd);
  assert(status == 0, ['mne_read.py failed: ' text]);
  s = load(out);
  v = s.mne;
end
