function tb_error_table(cases)
  % Runs a table of error cases, a row each: {what, function handle,
  % identifier, message fragment}. Each call must raise that error.
  for i = 1:size(cases, 1)
    try
      expect_error(cases{i, 2}, cases{i, 3}, cases{i, 4});
    catch err
      error('%s: %s', cases{i, 1}, err.message);
    end
  end
end
