function tb_child_write(pid_file, report, target, fixture)
  % Run in a child Octave by test_tb_write_durable: writes TARGET (with
  % 'overwrite') from random samples with the info of the raw FIXTURE,
  % 100 MB of them, which gzipped takes seconds; it writes its process id
  % to PID_FILE first. As the call unwinds (an interrupt, after the
  % writer's own cleanup ran), REPORT gets the names of the files the
  % process still has open, one a line.
  report_open = onCleanup(@() open_files(report));
  raw = zor_raw_open(fixture);
  x = rand(raw.info.nchan, round(25e6 / raw.info.nchan), 'single');
  fid = fopen(pid_file, 'w');
  fprintf(fid, '%d', getpid());
  fclose(fid);
  zor_write_raw(target, raw.info, x, 'overwrite', true);
end

function open_files(report)
  names = arrayfun(@(f) fopen(f), fopen('all'), 'UniformOutput', false);
  fid = fopen(report, 'w');
  fprintf(fid, '%s\n', names{:});
  fclose(fid);
end
