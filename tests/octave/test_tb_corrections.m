function test_tb_corrections()
  % The corrections applied on reading, against MNE-Python on the same files
  % (tests/fixtures/mne_read_corrections.py answers the whole table in one
  % run): zor_raw_open's 'proj' (raw.apply_proj()) and 'grade'
  % (raw.apply_gradient_compensation(g)), alone and together, on whole
  % recordings, ranges inside and across buffers, picks that need channels
  % they do not return, repeated picks, bad channels; zor_raw_save of a
  % corrected recording read back by MNE beside MNE's own save; the events
  % of a projected recording; zor_read_evoked and zor_read_epochs with
  % 'proj' true (MNE's defaults) and false (the stored values). Computed
  % values match within 1e-10 of each channel's largest magnitude; where
  % nothing is to be applied (channels no projector touches, the stored
  % grade, projectors all active) the read is the plain one, bit for bit.
  % Then the options and grades that are refused.
  nm = tb_fixture('tb_corr_proj_raw.fif');       % 2345 samples, buffers of 100
  act = tb_fixture('tb_corr_active_raw.fif');
  ctf = tb_fixture('tb_corr_ctf_raw.fif');       % 1500 samples, buffers of 300
  short = tb_fixture('tb_raw_short.fif');
  ave = tb_fixture('tb_corr-ave.fif');
  epo = tb_fixture('tb_corr-epo.fif');
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  P = {'proj', true};

  % The files zor_raw_save writes of corrected recordings (cases below read
  % them back through MNE): projected with picks that drop channels a
  % projector reads, and compensated to grade 2 (which then, as a stored
  % grade, is read back at grade 0: a grade whose matrix reads a
  % compensated channel).
  zp = fullfile(tmp, 'zor_proj_raw.fif');
  zg = fullfile(tmp, 'zor_grade2_raw.fif');
  mp = fullfile(tmp, 'mne_proj_raw.fif');
  mg = fullfile(tmp, 'mne_grade2_raw.fif');
  save_picks = [1 2 4:12 13 16 18];
  quiet(@() zor_raw_save(zor_raw_open(nm, P{:}), zp, [], [], save_picks, 'format', 'double'));
  zor_raw_save(zor_raw_open(ctf, 'grade', 2), zg, [], [], [], 'format', 'double');

  % name, file, options, first, last, picks (1-based, [] all), projectors
  % MNE warns about
  R = {
    'neuromag proj, whole',              nm, P, [], [], [], 2
    'neuromag proj, inside a buffer',    nm, P, 5, 40, [], 2
    'neuromag proj, across buffers',     nm, P, 60, 2300, [14 1 2], 2
    'neuromag proj, tail, repeats',      nm, P, 2340, 2345, [15 15 4 3], 2
    'neuromag proj, a bad channel',      nm, P, 1, 700, [3 15], 2
    'neuromag proj, untouched channels', nm, P, 90, 1234, [17 18], 2
    'short proj (bad EEG channel)',      short, P, [], [], [], 1
    'gzipped proj (bytes in memory)',    tb_fixture('tb_raw_short.fif.gz'), P, 7, 900, [6 4], 1
    'split proj, across parts',          tb_fixture('tb_split_raw.fif'), P, 1000, 29000, [], 1
    'skips proj',                        tb_fixture('tb_skip_raw.fif'), P, [], [], [], 1
    'all active',                        act, P, [], [], [], 0
    'ctf grade 0',                       ctf, {'grade', 0}, [], [], [], 0
    'ctf grade 1, across buffers',       ctf, {'grade', 1}, 250, 920, [], 0
    'ctf grade 2, picks',                ctf, {'grade', 2}, 1, 1500, [9 2 6], 0
    'ctf grade 3 (stored)',              ctf, {'grade', 3}, [], [], [], 0
    'ctf grade 0 then proj',             ctf, {'grade', 0, 'proj', true}, 299, 601, [], 0
    'ctf grade 1 then proj, picks',      ctf, {'grade', 1, 'proj', true}, [], [], [4 1 12], 0
    'ctf proj at grade 3',               ctf, P, [], [], [5 3], 0
    'ctf saved at grade 2, to grade 0',  zg, {'grade', 0}, [], [], [], 0
  };
  cases = {};
  for k = 1:size(R, 1)
    c = struct('kind', 'raw', 'file', R{k, 2}, 'proj', double(has(R{k, 3}, 'proj')), ...
               'grade', grade_of(R{k, 3}), 'start', 0, 'stop', -1, 'picks', {picks0(R{k, 6})});
    if ~isempty(R{k, 4})
      c.start = R{k, 4} - 1;
      c.stop = R{k, 5};
    end
    cases{end + 1} = c; %#ok<AGROW>
  end
  nr = numel(cases);
  % MNE's own saves of the same recordings, and its reading of ours.
  cases{end + 1} = struct('kind', 'save', 'file', nm, 'proj', 1, 'grade', -1, 'picks', {picks0(save_picks)}, 'out', mp);
  cases{end + 1} = struct('kind', 'raw', 'file', zp, 'proj', 0, 'grade', -1, 'start', 0, 'stop', -1, 'picks', {{}});
  cases{end + 1} = struct('kind', 'save', 'file', ctf, 'proj', 0, 'grade', 2, 'picks', {{}}, 'out', mg);
  cases{end + 1} = struct('kind', 'raw', 'file', zg, 'proj', 0, 'grade', -1, 'start', 0, 'stop', -1, 'picks', {{}});
  cases{end + 1} = struct('kind', 'events', 'file', nm, 'proj', 1, 'grade', -1, 'stim', 'STI 014');
  cases{end + 1} = struct('kind', 'evoked', 'file', ave, 'proj', 1);
  cases{end + 1} = struct('kind', 'evoked', 'file', ave, 'proj', 0);
  cases{end + 1} = struct('kind', 'epochs', 'file', epo, 'proj', 1);
  cases{end + 1} = struct('kind', 'epochs', 'file', epo, 'proj', 0);
  m = mne_cases(cases, tmp);

  % Raw reads.
  for k = 1:nr
    [what, file, opts, first, last, picks, nwarn] = R{k, :};
    a = m.(sprintf('case%d', k));
    assert(reduced(a) == nwarn, '%s: MNE warned of %d reduced vectors, the table says %d', what, reduced(a), nwarn);
    [raw, printed] = quiet(@() zor_raw_open(file, opts{:}));
    assert(numel(strfind(printed, 'is reduced to')) == nwarn && numel(strfind(printed, 'warning:')) == nwarn, ...
           '%s: the warnings: %s', what, printed);
    x = zor_raw_read(raw, first, last, picks);
    plain = zor_raw_open(file);
    close_to(x, a.data, what, zor_raw_read(plain, first, last, picks));
    assert(isequal([raw.info.chs.coil_type], row(a.coil_types)), '%s: coil types', what);
    assert(isequal(double([raw.info.projs.active]), row(a.projs_active)), '%s: projectors active', what);
    assert(isequal(raw.info.comps, plain.info.comps), '%s: the compensation matrices changed', what);
    if ~isfield(raw.fiff, 'mix') || any(strcmp(what, {'neuromag proj, untouched channels'}))
      % Nothing to apply: the plain read, bit for bit.
      assert(isequal(x, quiet(@() zor_raw_read(plain, first, last, picks))), '%s: not the plain read', what);
    end
    % The fast path of a whole read of all channels gives the same; a
    % range or a pick of channels gives the whole read's values bit for bit
    % (the sums run in one order, whatever the pieces and threads).
    whole = zor_raw_read(raw, 1, raw.n_times);
    if isempty(first)
      first = 1;
      last = raw.n_times;
    end
    if isempty(picks)
      picks = 1:raw.info.nchan;
    end
    assert(isequal(x, whole(picks, first:last)), '%s: not the whole read''s values', what);
  end
  assert(~isfield(zor_raw_open(act, P{:}).fiff, 'mix'), 'projectors all active were applied again');

  % zor_raw_save of corrected recordings, as MNE reads them back, against
  % MNE's own save after the same corrections.
  k = nr;
  for pair = {'projected, picks', 'grade 2'}
    mine = m.(sprintf('case%d', k + 2));
    theirs = m.(sprintf('case%d', k + 1));
    what = ['raw_save, ' pair{1}];
    close_to(mine.data, theirs.data, what, theirs.data);
    for f = {'coil_types', 'projs_active', 'ch_names', 'bads', 'ncomp'}
      assert(isequal(mine.(f{1}), theirs.(f{1})), '%s: %s differ from MNE''s file', what, f{1});
    end
    k = k + 2;
  end
  % Events of the projected recording.
  ev = quiet(@() zor_find_events(zor_raw_open(nm, P{:}), 'STI 014'));
  assert(isequal(ev, m.(sprintf('case%d', nr + 5)).data), 'events of a projected recording');

  % Evoked and epochs: 'proj' true is MNE's default reading, false the
  % stored values exactly.
  stored_ev = m.(sprintf('case%d', nr + 7));
  stored_ep = m.(sprintf('case%d', nr + 9)).data;
  for proj = [true false]
    a = m.(sprintf('case%d', nr + 7 - proj));
    [evs, printed] = quiet(@() zor_read_evoked(ave, 'proj', proj));
    assert(numel(strfind(printed, 'warning:')) == reduced(a), 'evoked proj %d: warnings %s', proj, printed);
    assert(numel(evs) == a.nset, 'evoked: sets');
    for s = 1:numel(evs)
      y = a.(sprintf('set%d', s));
      if proj
        close_to(evs(s).data, y, sprintf('evoked set %d, proj', s), stored_ev.(sprintf('set%d', s)));
      else
        assert(isequal(evs(s).data, y), 'evoked set %d without proj is not the stored data', s);
      end
      assert(isequal(double([evs(s).info.projs.active]), row(a.(sprintf('active%d', s)))), 'evoked set %d: active', s);
    end
    a = m.(sprintf('case%d', nr + 9 - proj));
    [ep, printed] = quiet(@() zor_read_epochs(epo, 'proj', proj));
    % (MNE's read_epochs builds the projector, and warns, with proj=False
    % too; the stored values need none.)
    assert(numel(strfind(printed, 'warning:')) == proj * reduced(a), 'epochs proj %d: warnings %s', proj, printed);
    y = permute(a.data, [2 3 1]);
    if proj
      before = permute(stored_ep, [2 3 1]);
      close_to(reshape(ep.data, size(y, 1), []), reshape(y, size(y, 1), []), 'epochs, proj', ...
               reshape(before, size(y, 1), []));
    else
      assert(isequal(ep.data, y), 'epochs without proj are not the stored data');
    end
    assert(isequal(double([ep.info.projs.active]), row(a.projs_active)), 'epochs proj %d: active', proj);
  end

  % A correction read on many threads (100 s of a 72 MB recording) gives
  % the values of reads too small for more than one thread, bit for bit,
  % and those of the product (I + A * B) x in the interpreter.
  big = zor_raw_open(tb_fixture('tb_large_raw.fif'));
  nc = big.info.nchan;
  rng_ = linspace(-1, 1, 3 * nc);
  mix = struct('A', reshape(rng_, nc, 3), 'B', reshape(rng_(end:-1:1), 3, nc) .* (mod((1:3)' + (1:nc), 3) ~= 0), ...
               'cals', big.fiff.cals);
  mix.A(5, :) = 0;          % a row with nothing to apply
  t = big.fiff;
  picks = [5 1 nc 7 7];
  here = pwd();
  back = onCleanup(@() cd(here));
  cd(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox', 'private'));
  span = [200000 300000];
  many = fiff_engine('read', mix, t.engine{:}, picks, t.cals(picks), span(1), span(2), t.sources{:});
  few = zeros(size(many));
  for a = span(1):5000:span(2) - 1
    few(:, a - span(1) + 1:a - span(1) + 5000) = fiff_engine('read', mix, t.engine{:}, picks, t.cals(picks), ...
                                                             a, a + 5000, t.sources{:});
  end
  cd(here);
  assert(isequal(many, few), 'a corrected read differs with its pieces and threads');
  x = zor_raw_read(big, span(1) + 1, span(2));
  want = x(picks, :) + mix.A(picks, :) * (mix.B * x);
  close_to(many, want, 'many threads', x(picks, :));
  assert(isequal(many(1, :), x(5, :)), 'a row with nothing to apply is not the plain read');

  % Refused: before anything is read.
  expect_error(@() zor_raw_open(ctf, 'grade', 4), 'zor:badGrade', ...
               'tb_corr_ctf_raw.fif: there is no compensation matrix of grade 4 (the file has grades 0, 1, 2, 3)');
  expect_error(@() zor_raw_open(nm, 'grade', 1), 'zor:badGrade', 'the file has grades 0)');
  expect_error(@() zor_raw_open(ctf, 'grade', -1), 'zor:badArgument', 'grade must be a whole number');
  expect_error(@() zor_raw_open(ctf, 'grade', 1.5), 'zor:badArgument', 'grade must be a whole number');
  expect_error(@() zor_raw_open(nm, 'proj', 'yes'), 'zor:badArgument', 'proj must be true or false');
  expect_error(@() zor_raw_open(nm, 'proj'), 'zor:badArgument', 'name-value pairs');
  expect_error(@() zor_raw_open(nm, 'projs', true), 'zor:badArgument', 'unknown option ''projs''');
  expect_error(@() zor_read_evoked(ave, 'grade', 0), 'zor:badArgument', 'unknown option ''grade''');
  expect_error(@() zor_read_epochs(epo, 2, true), 'zor:badArgument', 'option names must be text');
  assert(isequal(zor_raw_open(nm, 'grade', 0).fiff.engine, zor_raw_open(nm).fiff.engine), ...
         'the stored grade 0 asked for changed the read');
  % MEG channels at two grades: refused for a new grade, as MNE refuses it.
  mixed = zor_raw_open(ctf);
  info = mixed.info;
  info.chs(2).coil_type = info.chs(2).coil_type - 2 * 65536;
  two = fullfile(tmp, 'two_grades_raw.fif');
  zor_write_raw(two, info, zor_raw_read(mixed), 'format', 'double');
  expect_error(@() zor_raw_open(two, 'grade', 0), 'zor:badStructure', 'not all at one compensation grade ([1 3])');
  % Projectors applied in the file: its grade cannot change (MNE's
  % apply_gradient_compensation refuses data whose projectors are all
  % active); the stored grade stays readable.
  info = mixed.info;
  [info.projs.active] = deal(true);
  done = fullfile(tmp, 'projected_raw.fif');
  zor_write_raw(done, info, zor_raw_read(mixed), 'format', 'double');
  expect_error(@() zor_raw_open(done, 'grade', 1), 'zor:badGrade', 'the projectors of the file are all active');
  assert(isequal(zor_raw_read(zor_raw_open(done, 'grade', 3)), zor_raw_read(mixed)), 'the stored grade of projected data');
  % A compensation matrix that reads a channel the data do not have (MNE:
  % 'Channel ... is not available in data').
  info = mixed.info;
  info.comps(3).data.col_names{2} = 'NOT-A-CHANNEL';
  lost = fullfile(tmp, 'lost_ref_raw.fif');
  zor_write_raw(lost, info, zor_raw_read(mixed), 'format', 'double');
  expect_error(@() zor_raw_open(lost, 'grade', 0), 'zor:badStructure', ...
               'compensation grade 3 reads channel NOT-A-CHANNEL, which the data have 0 times');
  % No projectors: 'proj' changes nothing.
  bare = zor_raw_open(tb_fixture('tb_engine_short_1_raw.fif'), P{:});
  assert(isempty(bare.info.projs) && ~isfield(bare.fiff, 'mix'), 'proj on a recording without projectors');
end

function close_to(x, y, what, before)
  % Within 1e-10 of each channel's (row's) largest magnitude, the larger
  % of MNE's and the uncorrected one's BEFORE (a channel the projection
  % takes to zero keeps only the rounding of its input's scale); rows of
  % zeros exactly.
  assert(isequal(size(x), size(y)), '%s: %s, MNE %s', what, mat2str(size(x)), mat2str(size(y)));
  scale = max(max(abs(y), [], 2), max(abs(before), [], 2));
  err = max(abs(x - y), [], 2);
  bad = find(err > 1e-10 * scale | (scale == 0 & err > 0), 1);
  assert(isempty(bad), '%s: row %d is off by %g of its largest magnitude %g', what, bad, ...
         err(max([bad 1])) / scale(max([bad 1])), scale(max([bad 1])));
end

function n = reduced(a)
  % The projection vectors MNE warned were reduced by the bad channels
  % (each once: read_epochs builds its projector twice, and warns twice).
  w = a.warnings(~cellfun(@isempty, strfind(a.warnings, 'has been reduced')));
  n = numel(unique(w));
end

function [v, printed] = quiet(f)
  % f() with what it prints (its warnings) caught, and the text.
  v = [];
  if nargout == 0
    printed = evalc('f();');
  else
    printed = evalc('v = f();');
  end
end

function m = mne_cases(cases, tmp)
  % MNE's answers to the cases (mne_read_corrections.py, one run).
  list = fullfile(tmp, 'cases.json');
  fid = fopen(list, 'w');
  fprintf(fid, '%s', jsonencode(cases));
  fclose(fid);
  m = mne_read('cases', list, 'mne_read_corrections.py');
end

function tf = has(opts, name)
  tf = any(strcmp(opts(1:2:end), name));
end

function g = grade_of(opts)
  g = -1;
  at = find(strcmp(opts(1:2:end), 'grade'));
  if ~isempty(at)
    g = opts{2 * at};
  end
end

function p = picks0(p)
  % 0-based picks for MNE ([] for all; a single pick stays a list).
  p = num2cell(p - 1);
end

function r = row(x)
  r = reshape(double(x), 1, []);
end
