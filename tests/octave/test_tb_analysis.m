function test_tb_analysis()
  % The analysis readers (zor_read_evoked, _epochs, _events, _cov, _trans,
  % _proj) against MNE-Python reading the same generated files, field by
  % field and exactly (MNE's values come through a .mat file).
  check_evoked('tb_evoked-ave.fif', 4);
  check_evoked('tb_evoked-ave.fif.gz', 4);
  check_oldpack();
  check_epochs('tb_epochs-epo.fif', 3);
  check_epochs('tb_epochs-epo-1.fif', 2);      % from a later part on, as MNE
  check_epochs('tb_epochs_double-epo.fif', 1);
  check_epochs('tb_epochs_double-epo.fif.gz', 1);
  check_epochs('tb_long-epo.fif', 1);          % data read from the file
  check_renamed_split();
  check_negative_events();
  for name = {'tb_events-eve.fif', 'tb_epochs-epo.fif'}
    file = tb_fixture(name{1});
    assert(isequal(zor_read_events(file), mne_analysis('events', file).events), name{1});
  end
  for name = {'tb_full-cov.fif', 'tb_diag-cov.fif'}
    check_cov(name{1});
  end
  file = tb_fixture('tb_head-trans.fif');
  t = zor_read_trans(file);
  m = mne_analysis('trans', file);
  same([t.from t.to], [m.from_ m.to], 'transform frames');
  assert(isequal(t.trans, m.trans));
  % Projectors: {file, how many MNE's read_proj finds}. Any FIFF file
  % without projectors gives none, as in MNE.
  projs = {'tb_ssp-proj.fif', 2; 'tb_raw_short.fif', 1; 'tb_stims_raw.fif', 0; 'tb_events-eve.fif', 0; ...
           'tb_full-cov.fif', 2; 'tb_head-trans.fif', 0};
  for r = 1:size(projs, 1)
    file = tb_fixture(projs{r, 1});
    m = mne_analysis('proj', file);
    p = zor_read_proj(file);
    same(m.nproj, projs{r, 2}, [projs{r, 1} ': MNE''s projectors']);
    check_projs(p, m, projs{r, 1});
  end
  p = zor_read_proj(tb_fixture('tb_ssp-proj.fif'));
  assert(any([p.active]) && ~all([p.active]));
end

function m = mne_analysis(what, file)
  m = mne_read(what, file, 'mne_read_analysis.py');
end

function check_evoked(name, nset)
  file = tb_fixture(name);
  ev = zor_read_evoked(file);
  m = mne_analysis('evoked', file);
  same(numel(ev), nset, name);
  same(m.nset, nset, name);
  assert(numel(unique({ev.comment})) > 1 && numel(unique({ev.kind})) > 1, ...
         'the fixture should hold sets of different comments and kinds');
  for s = 1:nset
    w = m.(sprintf('set%d', s));
    e = ev(s);
    where = sprintf('%s set %d', name, s);
    same(e.comment, w.comment, where);
    same(e.kind, w.kind, where);
    same([e.nave e.first e.last e.sfreq], [w.nave w.first w.last w.sfreq], where);
    assert(isequal(e.times, w.times), [where ': times']);
    assert(isequal(size(e.data), size(w.data)) && isequal(e.data, w.data), [where ': data']);
    same(e.last - e.first + 1, numel(e.times), where);
    same(reshape(e.baseline, 1, []), reshape(w.baseline, 1, []), [where ': baseline']);
    tb_check_info(e.info, w.info, where);
  end
end

function check_oldpack()
  % The fixture must really hold one old-pack tag (type 23) a channel.
  file = tb_fixture('tb_oldpack-ave.fif');
  fid = fopen(file);
  B = fread(fid, Inf, 'uint8=>uint8')';
  fclose(fid);
  [kind, type] = zor_core(7, B, numel(B));
  ev = zor_read_evoked(file);
  assert(sum(kind == 302 & type == 23), numel(ev.info.ch_names));
  assert(~any(kind == 302 & type ~= 23));
  m = mne_analysis('evoked', file);
  assert(isequal(ev.data, m.set1.data), 'old-pack data differ from MNE''s');
  assert(isequal(ev.times, m.set1.times));
  assert([ev.first ev.last ev.nave], [m.set1.first m.set1.last m.set1.nave]);
  % cal alone scales the data: range differs from 1 for some channels.
  assert(any([ev.info.chs.range] ~= 1));
end

function check_epochs(name, nparts)
  file = tb_fixture(name);
  ep = zor_read_epochs(file);
  m = mne_analysis('epochs', file);
  same(numel(ep.files), nparts, name);
  same(ep.files{end}, m.last_file, name);
  assert(isequal(size(ep.data), [size(m.data, 2) size(m.data, 3) size(m.data, 1)]), name);
  assert(isequal(ep.data, permute(m.data, [2 3 1])), [name ': data']);
  assert(isequal(ep.events, m.events), [name ': events']);
  assert(isequal(ep.event_names, m.event_names), [name ': event names']);
  assert(isequal(ep.event_codes, m.event_codes), [name ': event codes']);
  assert(isequal(ep.tmin, m.tmin) && isequal(ep.times, m.times), [name ': times']);
  same(reshape(ep.baseline, 1, []), reshape(m.baseline, 1, []), [name ': baseline']);
  tb_check_info(ep.info, m.info, name);
  if nparts > 1
    assert(numel(unique(ep.events(:, 3))) >= 3, 'several event types');
  end
end

function check_negative_events()
  % Negative event samples are renumbered 1..n with a warning, as MNE does.
  d = tempname();
  mkdir(d);
  cleanup = onCleanup(@() rmdir(d, 's'));
  B = tb_bytes(tb_fixture('tb_epochs_double-epo.fif'));
  [kind, pos] = tb_list(B);
  p = pos(kind == 3561);
  B(p(1) + (17:20)) = typecast(swapbytes(int32(-5)), 'uint8');   % the first event's sample
  file = tb_write(fullfile(d, 'negative-epo.fif'), B);
  want = zor_read_epochs(tb_fixture('tb_epochs_double-epo.fif'));
  n = size(want.events, 1);
  ep = tb_warns(@() zor_read_epochs(file), 'zor:badEvents', ...
                sprintf('zor_read_epochs: negative-epo.fif: negative event samples, renumbered 1..%d', n));
  assert(isequal(ep.events(:, 1), (1:n)') && isequal(ep.events(:, 2:3), want.events(:, 2:3)) && ...
         isequal(ep.data, want.data), 'negative events: renumbered');
  % In a later part of a split file: that part's events, and the warning
  % names that part.
  parts = {'tb_epochs-epo.fif', 'tb_epochs-epo-1.fif', 'tb_epochs-epo-2.fif'};
  for k = [1 3]
    copyfile(tb_fixture(parts{k}), fullfile(d, parts{k}));
  end
  B = tb_bytes(tb_fixture(parts{2}));
  [kind, pos] = tb_list(B);
  p = pos(kind == 3561);
  B(p(1) + (17:20)) = typecast(swapbytes(int32(-5)), 'uint8');
  tb_write(fullfile(d, parts{2}), B);
  want = zor_read_epochs(tb_fixture(parts{1}));
  n1 = size(zor_read_events(tb_fixture(parts{1})), 1);
  n2 = size(zor_read_events(tb_fixture(parts{2})), 1);
  ep = tb_warns(@() zor_read_epochs(fullfile(d, parts{1})), 'zor:badEvents', ...
                sprintf('zor_read_epochs: %s: negative event samples, renumbered 1..%d', parts{2}, n2));
  assert(isequal(ep.events(n1 + (1:n2), 1), (1:n2)') && isequal(ep.events([1:n1 n1 + n2 + 1:end], :), ...
         want.events([1:n1 n1 + n2 + 1:end], :)) && isequal(ep.data, want.data), 'negative events in a later part');
end

function check_renamed_split()
  % A renamed first part still finds the parts it names.
  d = tempname();
  mkdir(d);
  cleanup = onCleanup(@() rmdir(d, 's'));
  copyfile(tb_fixture('tb_epochs-epo.fif'), fullfile(d, 'renamed.fif'));
  copyfile(tb_fixture('tb_epochs-epo-1.fif'), fullfile(d, 'tb_epochs-epo-1.fif'));
  copyfile(tb_fixture('tb_epochs-epo-2.fif'), fullfile(d, 'tb_epochs-epo-2.fif'));
  ep = zor_read_epochs(fullfile(d, 'renamed.fif'));
  want = zor_read_epochs(tb_fixture('tb_epochs-epo.fif'));
  assert(numel(ep.files), 3);
  assert(isequal(ep.data, want.data) && isequal(ep.events, want.events));
end

function check_cov(name)
  file = tb_fixture(name);
  c = zor_read_cov(file);
  m = mne_analysis('cov', file);
  assert(isequal(c.data, m.data), [name ': data']);
  assert(isequal(c.data, c.data.'), [name ': symmetric']);
  assert(isequal(c.names, m.names), [name ': names']);
  assert(isequal(c.bads, m.bads) && ~isempty(c.bads), [name ': bads']);
  same([c.nfree c.is_diag c.dim], [m.nfree m.is_diag size(m.data, 1)], name);
  assert(m.nproj >= 1);
  check_projs(c.projs, m, name);
end

function check_projs(p, m, where)
  same(numel(p), m.nproj, where);
  for k = 1:numel(p)
    w = m.(sprintf('proj%d', k));
    same(p(k).desc, w.desc, where);
    same([p(k).kind double(p(k).active)], [w.kind w.active], where);
    assert(isequal(p(k).col_names, w.col_names), where);
    assert(isequal(p(k).data, w.data), [where ': projector data']);
    assert(isequal(p(k).explained_var, reshape(w.explained_var, 1, [])) || ...
           (isempty(p(k).explained_var) && isempty(w.explained_var)), where);
  end
end

function same(a, b, where)
  % a and b equal in class-blind value and shape; where names the case.
  if ~isequaln(a, b)
    error('%s: %s differs from MNE''s %s', where, mat2str_any(a), mat2str_any(b));
  end
end

function s = mat2str_any(v)
  if ischar(v)
    s = [ v ];
  elseif isnumeric(v) || islogical(v)
    s = mat2str(v);
  else
    s = class(v);
  end
end
