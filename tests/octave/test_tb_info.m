function test_tb_info()
  % The whole measurement info (compensation matrices, HPI parts, MaxFilter
  % history, subject, device and helium records, ids, ...) against MNE's
  % reading of the same files, through each reader that returns an info.
  % Rows: {fixture, how it is read}. Every value is exact, also the
  % transforms that both compute (an inverse, a product).
  cases = {'tb_info_full_raw.fif', 'info'; 'tb_info_full_raw.fif', 'raw'; ...
           'tb_info_full-ave.fif', 'evoked'; 'tb_info_full-epo.fif', 'epochs'; 'tb_info_bare_raw.fif', 'info'; ...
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
      case 'epochs'
        ep = zor_read_epochs(file);
        info = ep.info;
    end
    tb_check_parts(info, mne_read('parts', file, 'mne_read_info.py'), what);
    if any(strcmp(cases{c, 1}, {'tb_info_full_raw.fif', 'tb_info_hand_raw.fif'}))
      tb_check_info(info, mne_read('info', file), what);
    end
  end
  check_full(zor_read_info(tb_fixture('tb_info_full_raw.fif')));
  % A compensation matrix naming a channel the file lacks: MNE refuses it.
  expect_error(@() zor_read_info(tb_fixture('tb_info_badcomp_raw.fif')), 'zor:badStructure', ...
               'compensation channel NOT-A-CHANNEL appears 0 times');
  check_written();
  check_layout();
  check_refused();
  check_hostile();
  check_kinds();
end

function check_kinds()
  % The engine decodes the info with its own table of kinds: every entry
  % must be the toolbox's number of that name. The widths and codings of
  % the element types in it, which the toolbox's readers and writers take
  % through tag_elem_type, must be those MNE-Python reads the types with.
  here = pwd();
  back = onCleanup(@() cd(here));
  cd(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox', 'private'));
  E = fiff_engine('kinds');
  K = base_kinds();
  elem = {'type_width', 'type_coding', 'coding'};
  groups = setdiff(fieldnames(E), elem);
  assert(numel(groups) == 5 && all(isfield(E, elem)), 'the engine''s kinds: groups %s', strjoin(fieldnames(E)', ' '));
  for g = 1:numel(groups)
    names = fieldnames(E.(groups{g}));
    for j = 1:numel(names)
      assert(isfield(K.(groups{g}), names{j}) && K.(groups{g}).(names{j}) == E.(groups{g}).(names{j}), ...
             'the engine''s %s.%s is %d, the toolbox''s table says otherwise', groups{g}, names{j}, ...
             E.(groups{g}).(names{j}));
    end
  end
  mne = mne_view('-', 'types');
  names = fieldnames(E.type_width);
  assert(isequal(names, fieldnames(E.type_coding)), 'the engine''s type widths and codings name other types');
  codes = cellfun(@(t) K.type.(t), names)';
  assert(isequal(sort(codes), mne.types(:, 1)'), 'the engine''s plain types are %s, MNE''s %s', ...
         mat2str(sort(codes)), mat2str(mne.types(:, 1)'));
  [cls, width] = tag_elem_type(codes);
  for j = 1:numel(names)
    r = find(mne.types(:, 1) == codes(j));
    coding = E.coding.(struct('u', 'unsigned', 'i', 'signed', 'f', 'float').(mne.type_kinds(r)));
    assert(E.type_width.(names{j}) == mne.types(r, 2) && E.type_coding.(names{j}) == coding, ...
           'type %s: the engine gives %d bytes of coding %d, MNE reads %d bytes of kind %s', names{j}, ...
           E.type_width.(names{j}), E.type_coding.(names{j}), mne.types(r, 2), mne.type_kinds(r));
    % The host class the toolbox reads the type as holds those bytes so.
    sample = zeros(1, 1, cls{j});
    if mne.type_kinds(r) == 'f'
      coded = isfloat(sample);
    else
      coded = isinteger(sample) && (intmin(cls{j}) < 0) == (mne.type_kinds(r) == 'i');
    end
    assert(coded && numel(typecast(sample, 'uint8')) == mne.types(r, 2) && width(j) == mne.types(r, 2), ...
           'type %s is read as %s of %d bytes', names{j}, cls{j}, width(j));
  end
end

function check_hostile()
  % The tags of the info's parts given other stored types (every simple
  % type, structs, dense and sparse matrices, nonsense) or garbled bytes,
  % the measurement ids among them: zor_read_info returns or raises a zor:
  % error, never another.
  rand('seed', 4);
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  K = tb_kinds();
  types = [0:37, K.type.matrix + [2 3 4 5 10 30], K.type.matrix_ccs + [3 4], K.type.matrix_rcs + 4, -1, 65539];
  skip = [K.tag.file_id K.tag.dir_pointer K.tag.block_start K.tag.block_end K.tag.free_list K.tag.nop ...
          K.tag.ch_info K.tag.data_buffer K.tag.nchan K.tag.sfreq];
  ids = [K.tag.file_id K.tag.block_id K.tag.parent_file_id K.tag.parent_block_id];
  settype = @(X, at, type) subsasgn(X, substruct('()', {at + (5:8)}), typecast(swapbytes(int32(type)), 'uint8'));
  n = 0;
  for name = {'tb_info_full_raw.fif', 'tb_info_hand_raw.fif'}
    B = tb_bytes(tb_fixture(name{1}));
    [kinds, pos] = tb_list(B);
    % Every id tag as a number, a float, a string and a digitized point.
    images = {};
    for t = find(ismember(kinds, ids))
      for type = [K.type.int K.type.float K.type.string K.type.dig_point_struct]
        images(end + 1, :) = {settype(B, pos(t), type), kinds(t)}; %#ok<AGROW>
      end
    end
    % Random tags of the parts with another type, or with garbled bytes.
    parts = find(~ismember(kinds, skip));
    for k = 1:50
      t = parts(randi(numel(parts)));
      X = B;
      if k <= 35
        X = settype(X, pos(t), types(randi(numel(types))));
      end
      sz = double(swapbytes(typecast(X(pos(t) + (9:12)), 'int32')));
      if k > 25 && sz > 0
        at = pos(t) + 16 + max(1, sz - randi(min(sz, 16), 1, 4) + 1);
        X(at) = uint8(randi(256, 1, 4) - 1);
      end
      images(end + 1, :) = {X, kinds(t)}; %#ok<AGROW>
    end
    for k = 1:size(images, 1)
      file = tb_write(fullfile(tmp, sprintf('p%d.fif', k)), images{k, 1});
      tb_hostile_call(@(f) zor_read_info(f), file, sprintf('%s image %d (tag kind %d)', name{1}, k, images{k, 2}));
      n = n + 1;
    end
  end
  assert(n > 130);
end

function check_written()
  % Written by the toolbox's writers, every part reads back in MNE as it
  % does from MNE's own writing of the same content (the file id is made
  % anew; a raw writer stores every range as 1, so an uncalibrated
  % compensation matrix comes back calibrated otherwise, in MNE as here),
  % and in our reader as MNE reads our file. Rows: {fixture, writer}.
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  cases = {'tb_info_full_raw.fif', 'raw'; 'tb_info_hand_raw.fif', 'info'; 'tb_info_full-ave.fif', 'evoked'};
  for c = 1:size(cases, 1)
    src = tb_fixture(cases{c, 1});
    out = fullfile(tmp, sprintf('w%d%s', c, cases{c, 1}(numel('tb_info_') + 1:end)));
    switch cases{c, 2}
      case 'raw'
        raw = zor_raw_open(src);
        zor_write_raw(out, raw.info, zor_raw_read(raw), 'first_samp', raw.first_samp);
      case 'info'
        % An info without samples: one second of zeros.
        info = zor_read_info(src);
        zor_write_raw(out, info, zeros(info.nchan, info.sfreq));
      case 'evoked'
        zor_write_evoked(out, zor_read_evoked(src));
    end
    what = [cases{c, 1} ' written (' cases{c, 2} ')'];
    theirs = mne_read(['resave_' cases{c, 2}], src, 'mne_read_info.py', ...
                      ['"' fullfile(tmp, ['mne_' cases{c, 1}]) '"']);
    back = mne_read('parts', out, 'mne_read_info.py');
    theirs.present = rmfield(theirs.present, 'file_id');
    back.present = rmfield(back.present, 'file_id');
    tb_check_parts(zor_read_info(out), theirs, what);
    tb_check_parts(zor_read_info(out), back, [what ', read by MNE']);
  end
end

function check_layout()
  % The measurement info is encoded byte for byte as MNE's writer encodes
  % it, and in its order: the info block and the processing history after
  % it that the engine makes of the info read from a file MNE wrote (a raw
  % recording saved as single, so data pack float and ranges 1) is a
  % stretch of that file. (MNE's writing of the fixture itself holds
  % transform inverses made from the values before they were stored as
  % floats, so the fixture is read back from MNE's resave.)
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  file = fullfile(tmp, 'mne_raw.fif');
  mne_read('resave_raw', tb_fixture('tb_info_full_raw.fif'), 'mne_read_info.py', ['"' file '"']);
  info = zor_read_info(file);
  here = pwd();
  back = onCleanup(@() cd(here));
  cd(fullfile(fileparts(mfilename('fullpath')), '..', '..', 'toolbox', 'private'));
  K = base_kinds();
  block = write_meas_info(info, K.type.float, true, file);
  clear back
  fid = fopen(file, 'r');
  bytes = fread(fid, Inf, 'uint8=>char')';
  fclose(fid);
  assert(numel(strfind(bytes, char(block))) == 1, 'the info block is not a stretch of the file MNE wrote');
  % Every part is there: HPI, comps, subject, history, ...
  for part = {'hpi_results', 'hpi_meas', 'comps', 'subject_info', 'device_info', 'helium_info', ...
              'hpi_subsystem', 'proc_history', 'meas_id', 'events', 'kit_system_id'}
    assert(isfield(info, part{1}) && ~isempty(info.(part{1})), 'the fixture has no %s', part{1});
  end
end

function check_refused()
  % A mistyped part is refused before a byte is written, naming the field.
  % Rows: {change to the info, the field named in the message}.
  info = zor_read_info(tb_fixture('tb_info_full_raw.fif'));
  data = zeros(info.nchan, 10);
  cases = {@(i) setfield(i, 'ctf_head_t', struct('from', 1004, 'to', 4, 'trans', eye(3))), 'info.ctf_head_t'; ...
           @(i) setfield(i, 'comps', setfield(i.comps, {1}, 'data', setfield(i.comps(1).data, 'row_names', {'MLC11-4408'}))), ...
           'info.comps(1).data.row_names'; ...
           @(i) setfield(i, 'comps', setfield(i.comps, {1}, 'rowcals', [1 0 1])), 'info.comps(1).rowcals'; ...
           @(i) setfield(i, 'subject_info', setfield(i.subject_info, 'birthday', [1987 6])), 'info.subject_info.birthday'; ...
           @(i) setfield(i, 'hpi_results', setfield(i.hpi_results, {1}, 'order', [1 2.5 3])), 'info.hpi_results(1).order'; ...
           @(i) setfield(i, 'meas_id', setfield(i.meas_id, 'machid', [1 2 3])), 'info.meas_id'; ...
           @(i) setfield(i, 'proj_name', 7), 'info.proj_name'; ...
           @(i) setfield(i, 'gantry_angle', Inf), 'info.gantry_angle'; ...
           @(i) setfield(i, 'proc_history', fiff_set_cal(i.proc_history, NaN)), ...
           'info.proc_history(1).max_info.sss_cal.cal_corrs'};
  tmp = tempname();
  mkdir(tmp);
  cleanup = onCleanup(@() rmdir(tmp, 's'));
  out = fullfile(tmp, 'refused_raw.fif');
  for c = 1:size(cases, 1)
    bad = cases{c, 1}(info);
    expect_error(@() zor_write_raw(out, bad, data), 'zor:badArgument', cases{c, 2});
    assert(numel(dir(tmp)) == 2, '%s: the folder is not left empty', cases{c, 2});
  end
end

function h = fiff_set_cal(h, v)
  h(1).max_info.sss_cal.cal_corrs(2, 3) = v;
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
