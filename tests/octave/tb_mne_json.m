function out = tb_mne_json(script, jobs, tmp)
  % Runs the judging script tests/fixtures/SCRIPT once over the struct
  % array JOBS (SCRIPT CASES.json OUT.json, both in the folder TMP) and
  % returns what it wrote, decoded; a failed run fails with its output.
  here = fileparts(mfilename('fullpath'));
  in = fullfile(tmp, 'cases.json');
  file = fullfile(tmp, 'diffs.json');
  fid = fopen(in, 'w');
  fprintf(fid, '%s', jsonencode(jobs));
  fclose(fid);
  [status, text] = system(sprintf('/usr/bin/python3 "%s" "%s" "%s" 2>&1', ...
                          fullfile(here, '..', 'fixtures', script), in, file));
  assert(status == 0, '%s failed: %s', script, text);
  out = jsondecode(fileread(file));
end
