function test_tb_info()
  % The whole measurement info (compensation matrices, HPI parts, MaxFilter
  % history, subject, device and helium records, ids, ...) against MNE's
  % reading of the same files, through each reader that returns an info.
  % Rows: {fixture, how it is read}. Every value is exact, also the
  % transforms that both compute (an inverse, a product).
  cases = {'tb_info_full_raw.fif', 'info'; 'tb_info_full_raw.fif', 'raw'; ...
           'tb_info_full-ave.fif', 'evoked'; 'tb_info_bare_raw.fif', 'info'; ...
           'tb_info_hand_raw.fif', 'info'; 'tb_raw_single.fif', 'info'; 'tb_evoked-ave.fif', 'evoked'};
  for c = 1:size(cases, 1)
    file = tb_fixture(cases{c, 1});
    what = [cases{c, 1} ' (' cases{c, 2} ')'];
    switch cases{c, 2}
      case 'info'
        info = zor_read_info(file);
      case 'raw'
        raw = zor_raw_open(file);
        info = raw.info;
      case 'evoked'
        ev = zor_read_evoked(file);
        info = ev(1).info;
    end
    tb_check_parts(info, mne_read('parts', file, 'mne_read_info.py'), what);
    if c == 1 || c == 5
      tb_check_info(info, mne_read('info', file), what);
    end
  end
  check_full(zor_read_info(tb_fixture('tb_info_full_raw.fif')));
  % A compensation matrix naming a channel the file lacks: MNE refuses it.
  expect_error(@() zor_read_info(tb_fixture('tb_info_badcomp_raw.fif')), 'zor:badStructure', ...
               'compensation channel NOT-A-CHANNEL appears 0 times');
end

function check_full(info)
  % What the comparison with MNE takes for granted: the parts are there,
  % the uncalibrated matrix was calibrated, and absent parts are empty in
  % the documented way.
  assert(numel(info.comps) == 2 && isequal([info.comps.kind], [1 3]));
  c = info.comps(1);
  chs = info.chs;
  f = [chs.range] .* [chs.cal];
  assert(~c.save_calibrated && isequal(c.rowcals, f(1:3)) && isequal(c.colcals, 1 ./ f(4:6)));
  assert(info.comps(2).save_calibrated && isequal(info.comps(2).rowcals, [1 1 1]));
  assert(isequal(info.dev_ctf_t.from, 1) && isequal(info.dev_ctf_t.to, 1004));
  assert(issparse(info.proc_history(1).max_info.sss_ctc.decoupler));
  assert(isequal(info.subject_info.birthday, [1987 6 5]));
  bare = zor_read_info(tb_fixture('tb_info_bare_raw.fif'));
  for k = {'comps', 'hpi_results', 'hpi_meas', 'events', 'proc_history'}
    assert(isstruct(bare.(k{1})) && isempty(bare.(k{1})), 'bare: %s', k{1});
  end
  for k = {'ctf_head_t', 'dev_ctf_t', 'hpi_subsystem', 'subject_info', 'device_info', 'helium_info', ...
           'proj_id', 'gantry_angle', 'kit_system_id'}
    assert(isequal(bare.(k{1}), []), 'bare: %s', k{1});
  end
  for k = {'proj_name', 'utc_offset', 'acq_pars', 'acq_stim', 'xplotter_layout'}
    assert(ischar(bare.(k{1})) && isempty(bare.(k{1})), 'bare: %s', k{1});
  end
  assert(bare.custom_ref_applied == 0);
end
