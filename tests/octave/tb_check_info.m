function tb_check_info(info, m, what)
  % Every field of a toolbox info struct against MNE's reading of the same
  % file (the struct of tests/fixtures/mne_read.py's info_of).
  eqs = @(a, b, field) assert(isequaln(a, b), '%s: %s differs', what, field);
  for k = {'nchan', 'sfreq', 'highpass', 'lowpass', 'description', 'experimenter', 'line_freq'}
    eqs(info.(k{1}), m.(k{1}), k{1});
  end
  eqs(info.meas_date, m.meas_date, 'meas_date');
  eqs(info.ch_names, m.ch_names, 'ch_names');
  eqs(reshape(info.bads, 1, []), m.bads, 'bads');
  chs = info.chs;
  assert(isequal(size(chs), [1 info.nchan]), '%s: chs is not 1 x nchan', what);
  eqs({chs.ch_name}, m.ch_ch_name, 'chs.ch_name');
  for k = {'scanno', 'logno', 'kind', 'range', 'cal', 'coil_type', 'unit', 'unit_mul', 'coord_frame'}
    eqs([chs.(k{1})], m.(['ch_' k{1}]), ['chs.' k{1}]);
  end
  eqs([chs.loc], m.ch_loc, 'chs.loc');
  if isempty(m.dig)
    assert(isempty(info.dig), '%s: dig', what);
  else
    d = info.dig;
    eqs([[d.kind]; [d.ident]; [d.r]; [d.coord_frame]], m.dig, 'dig');
  end
  if m.has_dev_head_t
    t = info.dev_head_t;
    eqs([t.from t.to], [m.dev_head_t.from_ m.dev_head_t.to], 'dev_head_t frames');
    eqs(t.trans, m.dev_head_t.trans, 'dev_head_t.trans');
  else
    assert(isempty(info.dev_head_t), '%s: dev_head_t', what);
  end
  eqs(numel(info.projs), m.nproj, 'number of projectors');
  for p = 1:numel(info.projs)
    q = m.(sprintf('proj%d', p));
    pr = info.projs(p);
    eqs({pr.desc, pr.kind, pr.active}, {q.desc, q.kind, logical(q.active)}, 'projector desc, kind, active');
    eqs(reshape(pr.col_names, 1, []), q.col_names, 'projector col_names');
    eqs(pr.data, q.data, 'projector data');
  end
end
