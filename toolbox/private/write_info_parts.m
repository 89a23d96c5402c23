function [bytes, history] = write_info_parts(info, file, form)
% WRITE_INFO_PARTS  The parts of INFO beyond channels, bad channels,
%   projectors, digitized points, the device-to-head transform, the date
%   and the general numbers (which WRITE_MEAS_INFO writes), as FIFF
%   bytes that MNE reads back as the same values:
%     meas_id, events, hpi_results, hpi_meas, acq_pars / acq_stim,
%     ctf_head_t, dev_ctf_t, proj_id, proj_name, utc_offset, gantry_angle,
%     custom_ref_applied, xplotter_layout, subject_info, device_info,
%     helium_info, hpi_subsystem, comps, kit_system_id, proc_history
%   A field that is missing or empty is not written (MNE writes nothing for
%   None or an empty list); custom_ref_applied 0 is not written either.
%
%   [bytes, history] = write_info_parts(info, file) gives the tags and
%   blocks that belong inside the measurement-info block, in the order
%   MNE's writer puts them, and the processing-history block, which MNE
%   writes after the measurement-info block, inside the measurement block.
%   With one output the history comes last in BYTES (MNE finds it anywhere
%   in the file).
%   S = write_info_parts(info, file, 'slots') gives the pieces apart, so
%   that a writer can put each where MNE's writer puts it:
%     S.id       the measurement id, the first tag of the info block
%     S.hpi      events, HPI results and measurements: before the
%                digitized points
%     S.acq      acquisition parameters: after the digitized points
%     S.trans    CTF head and device transforms: after device to head
%     S.proj     project id and name: after experimenter and description
%     S.utc      UTC offset: after the measurement date
%     S.gantry   gantry angle: after the line frequency
%     S.ref      custom reference and plotter layout: after the data pack
%     S.tail     subject, device, helium, HPI subsystem, compensation
%                matrices, KIT system id: after the channels, last
%     S.history  the processing-history block: after the info block
%   Compensation matrices name channels by their stored (cut, unique)
%   names, as the channel records do (WRITE_SHORT_NAMES); a matrix that is
%   not to be saved calibrated is stored with its calibration undone.
%   A field of the wrong class or size is refused with zor:badArgument
%   naming it, before any bytes are made. FILE names the file in errors.
if nargin < 2
  file = '';
end
K = base_kinds();
T = K.tag;
c = fiff_putter(file);
S.id = c.put(info, 'meas_id', T.parent_block_id, 'id');
S.hpi = [fiff_put_list(c, info, 'events', K.block.events, ...
                       {'channels', T.event_channels, 'ints'; 'list', T.event_list, 'ints'}), ...
         fiff_put_hpi_results(c, info), fiff_put_hpi_meas(c, info)];
S.acq = fiff_put_acq(c, info);
S.trans = [c.put(info, 'ctf_head_t', T.coord_trans, 'trans'), c.put(info, 'dev_ctf_t', T.coord_trans, 'trans')];
S.proj = [c.put(info, 'proj_id', T.proj_id, 'ints'), c.put(info, 'proj_name', T.proj_name, 'string')];
S.utc = c.put(info, 'utc_offset', T.utc_offset, 'string');
S.gantry = c.put(info, 'gantry_angle', T.gantry_angle, 'float');
S.ref = zeros(1, 0, 'uint8');
if isfield(info, 'custom_ref_applied') && ~isempty(info.custom_ref_applied) && ...
   ~isequal(info.custom_ref_applied, 0) && ~isequal(info.custom_ref_applied, false)
  S.ref = c.put(info, 'custom_ref_applied', T.mne_custom_ref, 'int');
end
S.ref = [S.ref, c.put(info, 'xplotter_layout', T.xplotter_layout, 'string')];
S.tail = [fiff_put_record(c, info, 'subject_info', K.block.subject, ...
            {'id', T.subj_id, 'int'; 'his_id', T.subj_his_id, 'string'; ...
             'last_name', T.subj_last_name, 'string'; 'first_name', T.subj_first_name, 'string'; ...
             'middle_name', T.subj_middle_name, 'string'; 'birthday', T.subj_birth_day, 'julian'; ...
             'sex', T.subj_sex, 'int'; 'hand', T.subj_hand, 'int'; ...
             'weight', T.subj_weight, 'float'; 'height', T.subj_height, 'float'}), ...
          fiff_put_record(c, info, 'device_info', K.block.device, ...
            {'type', T.device_type, 'string'; 'model', T.device_model, 'string'; ...
             'serial', T.device_serial, 'string'; 'site', T.device_site, 'string'}), ...
          fiff_put_record(c, info, 'helium_info', K.block.helium, ...
            {'he_level_raw', T.he_level_raw, 'float'; 'helium_level', T.helium_level, 'float'; ...
             'orig_file_guid', T.orig_file_guid, 'string'; 'meas_date', T.meas_date, 'ints'}), ...
          fiff_put_subsystem(c, info), fiff_put_comps(c, info), ...
          c.put(info, 'kit_system_id', T.mne_kit_system_id, 'int')];
S.history = fiff_put_history(c, info);
if nargin > 2 && strcmp(form, 'slots')
  bytes = S;
  return;
end
bytes = [S.id, S.hpi, S.acq, S.trans, S.proj, S.utc, S.gantry, S.ref, S.tail];
if nargout > 1
  history = S.history;
else
  bytes = [bytes, S.history];
end
end

function c = fiff_putter(file)
% The one place that checks a value and encodes it as a tag. how is one of
% 'int' (one whole number), 'ints' (whole numbers), 'float' (one number),
% 'floats' (numbers), 'string', 'id', 'trans', 'julian', 'imatrix' and
% 'fmatrix' (2-D matrices of whole numbers or numbers), 'sparse'.
c.put = @(s, name, kind, how) fiff_put_field(file, s, name, kind, how, name);
c.value = @(v, name, kind, how) fiff_put_value(file, v, kind, how, name);
c.file = file;
end

function bytes = fiff_put_field(file, s, field, kind, how, name)
bytes = zeros(1, 0, 'uint8');
if isstruct(s) && isfield(s, field) && ~isempty(s.(field))
  bytes = fiff_put_value(file, s.(field), kind, how, name);
end
end

function bytes = fiff_put_value(file, v, kind, how, name)
% One tag of VALUE (checked for HOW), or none for an empty value.
K = base_kinds();
bytes = zeros(1, 0, 'uint8');
if isempty(v) && ~ischar(v)
  return;
end
num = (isnumeric(v) || islogical(v)) && isreal(v) && ~issparse(v);
whole = false;
if num
  v = double(v);
  whole = all(isfinite(v(:))) && all(v(:) == round(v(:))) && all(abs(v(:)) < 2^31);
end
switch how
  case {'int', 'ints'}
    if ~whole || (strcmp(how, 'int') && ~isscalar(v))
      fiff_put_bad(file, name, 'whole number', how);
    end
    bytes = write_tag(kind, K.type.int, v);
  case {'float', 'floats'}
    if ~num || ~all(isfinite(v(:))) || (strcmp(how, 'float') && ~isscalar(v))
      fiff_put_bad(file, name, 'finite number', how);
    end
    bytes = write_tag(kind, K.type.float, v);
  case 'string'
    if ~ischar(v) || size(v, 1) > 1
      base_fail('badArgument', file, 'info.%s must be a character row', name);
    end
    bytes = write_tag(kind, K.type.string, v);
  case 'id'
    ok = isstruct(v) && isscalar(v) && all(isfield(v, {'version', 'machid', 'secs', 'usecs'}));
    if ok
      w = [v.version, reshape(v.machid, 1, []), v.secs, v.usecs];
      ok = isnumeric(w) && numel(w) == 5 && all(isfinite(w)) && all(w == round(w));
    end
    if ~ok
      base_fail('badArgument', file, 'info.%s must be an id struct: version, machid (2), secs, usecs', name);
    end
    bytes = write_tag(kind, K.type.id_struct, w);
  case 'trans'
    ok = isstruct(v) && isscalar(v) && all(isfield(v, {'from', 'to', 'trans'})) && ...
         isnumeric(v.trans) && isequal(size(v.trans), [4 4]) && all(isfinite(v.trans(:))) && ...
         isnumeric(v.from) && isscalar(v.from) && isnumeric(v.to) && isscalar(v.to);
    if ~ok
      base_fail('badArgument', file, 'info.%s must be a transform: from, to and a finite 4 x 4 trans', name);
    end
    bytes = write_tag(kind, K.type.coord_trans_struct, v);
  case 'julian'
    if ~whole || numel(v) ~= 3
      base_fail('badArgument', file, 'info.%s must be a date [year month day]', name);
    end
    bytes = write_tag(kind, K.type.julian, reshape(v, 1, []));
  case {'imatrix', 'fmatrix'}
    type = K.type.float;
    what = 'numbers';
    if strcmp(how, 'imatrix')
      type = K.type.int;
      what = 'whole numbers';
    end
    if ~num || ndims(v) ~= 2 || ~all(isfinite(v(:))) || (strcmp(how, 'imatrix') && ~whole)
      base_fail('badArgument', file, 'info.%s must be a 2-D matrix of finite %s', name, what);
    end
    bytes = write_tag(kind, bitor(K.type.matrix, type), v);
  case 'sparse'
    if ~(isnumeric(v) || islogical(v)) || ndims(v) ~= 2 || ~all(isfinite(nonzeros(v)))
      base_fail('badArgument', file, 'info.%s must be a 2-D matrix of finite numbers', name);
    end
    bytes = fiff_put_sparse(kind, v);
end
end

function fiff_put_bad(file, name, what, how)
if any(strcmp(how, {'int', 'float'}))
  base_fail('badArgument', file, 'info.%s must be one %s', name, what);
end
base_fail('badArgument', file, 'info.%s must hold %ss only', name, what);
end

function bytes = fiff_put_sparse(kind, S)
% A column-compressed float matrix: values, row indices, column pointers,
% then nnz, rows, columns and 2, as MNE stores a sparse matrix.
K = base_kinds();
[i, j, v] = find(S);                 % column by column, rows ascending
[nrow, ncol] = size(S);
ptr = [0 cumsum(accumarray(j(:), 1, [ncol 1]))'];
be = @(x, type) fiff_payload_of(write_tag(kind, type, x));
payload = [be(double(v), K.type.float), be(i - 1, K.type.int), be(ptr, K.type.int), ...
           be([numel(v) nrow ncol 2], K.type.int)];
head = be([kind, bitor(K.type.matrix_ccs, K.type.float), numel(payload), 0], K.type.int);
bytes = [head, payload];
end

function p = fiff_payload_of(tag)
% The payload of one encoded tag (its big-endian values).
p = tag(17:end);
end

function s = fiff_item(c, v, name)
% A struct item of a list or record, or a clear refusal.
if ~isstruct(v) || ~isscalar(v)
  base_fail('badArgument', c.file, 'info.%s must be a struct', name);
end
s = v;
end

function bytes = fiff_put_fields(c, s, table, path)
% The tags of the fields of struct s named in TABLE ({field, kind, how}).
parts = cell(1, size(table, 1));
for r = 1:size(table, 1)
  name = [path '.' table{r, 1}];
  v = [];
  if isfield(s, table{r, 1})
    v = s.(table{r, 1});
  end
  parts{r} = c.value(v, name, table{r, 2}, table{r, 3});
end
bytes = [zeros(1, 0, 'uint8'), parts{:}];
end

function bytes = fiff_put_list(c, info, field, block, table)
% One block per item of the struct array info.(field).
bytes = zeros(1, 0, 'uint8');
if ~isfield(info, field) || isempty(info.(field))
  return;
end
list = info.(field);
if ~isstruct(list)
  base_fail('badArgument', c.file, 'info.%s must be a struct array', field);
end
parts = cell(1, numel(list));
for k = 1:numel(list)
  parts{k} = write_block(block, fiff_put_fields(c, list(k), table, sprintf('%s(%d)', field, k)));
end
bytes = [parts{:}];
end

function bytes = fiff_put_record(c, info, field, block, table)
% The block of a record (subject, device, helium), when there is one.
bytes = zeros(1, 0, 'uint8');
if ~isfield(info, field) || isempty(info.(field))
  return;
end
s = fiff_item(c, info.(field), field);
bytes = write_block(block, fiff_put_fields(c, s, table, field));
end

function bytes = fiff_put_hpi_results(c, info)
K = base_kinds();
T = K.tag;
bytes = zeros(1, 0, 'uint8');
if ~isfield(info, 'hpi_results') || isempty(info.hpi_results)
  return;
end
table = {'order', T.hpi_digitization_order, 'ints'; 'used', T.hpi_coils_used, 'ints'; ...
         'moments', T.hpi_coil_moments, 'fmatrix'; 'goodness', T.hpi_fit_goodness, 'floats'; ...
         'good_limit', T.hpi_fit_good_limit, 'float'; 'dist_limit', T.hpi_fit_dist_limit, 'float'; ...
         'accept', T.hpi_fit_accept, 'int'; 'coord_trans', T.coord_trans, 'trans'};
list = info.hpi_results;
parts = cell(1, numel(list));
for k = 1:numel(list)
  r = fiff_item(c, list(k), 'hpi_results');
  path = sprintf('hpi_results(%d)', k);
  dig = zeros(1, 0, 'uint8');
  if isfield(r, 'dig_points') && ~isempty(r.dig_points)
    dig = fiff_put_points(c, r.dig_points, [path '.dig_points']);
  end
  parts{k} = write_block(K.block.hpi_result, [dig, fiff_put_fields(c, r, table, path)]);
end
bytes = [parts{:}];
end

function bytes = fiff_put_points(c, d, name)
K = base_kinds();
ok = isstruct(d) && all(isfield(d, {'kind', 'ident', 'r'}));
if ok
  for k = 1:numel(d)
    ok = ok && isnumeric(d(k).r) && numel(d(k).r) == 3 && all(isfinite(d(k).r(:))) && ...
         isnumeric(d(k).kind) && isscalar(d(k).kind) && isnumeric(d(k).ident) && isscalar(d(k).ident);
  end
end
if ~ok
  base_fail('badArgument', c.file, 'info.%s must be digitized points: kind, ident, r (3 values)', name);
end
bytes = write_tag(K.tag.dig_point, K.type.dig_point_struct, d);
end

function bytes = fiff_put_hpi_meas(c, info)
K = base_kinds();
T = K.tag;
bytes = zeros(1, 0, 'uint8');
if ~isfield(info, 'hpi_meas') || isempty(info.hpi_meas)
  return;
end
table = {'creator', T.creator, 'string'; 'sfreq', T.sfreq, 'float'; 'nchan', T.nchan, 'int'; ...
         'nave', T.nave, 'int'; 'ncoil', T.hpi_ncoil, 'int'; 'first_samp', T.first_sample, 'int'; ...
         'last_samp', T.last_sample, 'int'};
coil = {'number', T.hpi_coil_no, 'int'; 'epoch', T.epoch, 'fmatrix'; 'slopes', T.hpi_slopes, 'floats'; ...
        'corr_coeff', T.hpi_corr_coeff, 'floats'; 'coil_freq', T.hpi_coil_freq, 'float'};
list = info.hpi_meas;
parts = cell(1, numel(list));
for k = 1:numel(list)
  m = fiff_item(c, list(k), 'hpi_meas');
  path = sprintf('hpi_meas(%d)', k);
  coils = zeros(1, 0, 'uint8');
  if isfield(m, 'hpi_coils') && ~isempty(m.hpi_coils)
    coils = fiff_put_list(c, struct('x', m.hpi_coils), 'x', K.block.hpi_coil, coil);
  end
  parts{k} = write_block(K.block.hpi_meas, [fiff_put_fields(c, m, table, path), coils]);
end
bytes = [parts{:}];
end

function bytes = fiff_put_acq(c, info)
K = base_kinds();
inner = [c.put(info, 'acq_pars', K.tag.dacq_pars, 'string'), c.put(info, 'acq_stim', K.tag.dacq_stim, 'string')];
bytes = zeros(1, 0, 'uint8');
if ~isempty(inner)
  bytes = write_block(K.block.dacq_pars, inner);
end
end

function bytes = fiff_put_subsystem(c, info)
K = base_kinds();
bytes = zeros(1, 0, 'uint8');
if ~isfield(info, 'hpi_subsystem') || isempty(info.hpi_subsystem)
  return;
end
s = fiff_item(c, info.hpi_subsystem, 'hpi_subsystem');
inner = fiff_put_fields(c, s, {'ncoil', K.tag.hpi_ncoil, 'int'; 'event_channel', K.tag.event_channel, 'string'}, ...
                        'hpi_subsystem');
if isfield(s, 'hpi_coils') && ~isempty(s.hpi_coils)
  inner = [inner, fiff_put_list(c, struct('hpi_coils', s.hpi_coils), 'hpi_coils', K.block.hpi_coil, ...
                                {'event_bits', K.tag.event_bits, 'ints'})];
end
bytes = write_block(K.block.hpi_subsystem, inner);
end

function bytes = fiff_put_comps(c, info)
% The compensation block: per matrix its kind, whether it is stored
% calibrated, and the named matrix (calibration undone unless it is to be
% saved calibrated).
K = base_kinds();
T = K.tag;
bytes = zeros(1, 0, 'uint8');
if ~isfield(info, 'comps') || isempty(info.comps)
  return;
end
comps = info.comps;
need = {'ctfkind', 'data'};
if ~isstruct(comps) || ~all(isfield(comps, need))
  base_fail('badArgument', c.file, 'info.comps must be a struct array with ctfkind and data');
end
names = {};
cut = {};
if isfield(info, 'ch_names') && iscellstr(info.ch_names)
  names = reshape(info.ch_names, 1, []);
  cut = write_short_names(names);
end
parts = cell(1, numel(comps));
for k = 1:numel(comps)
  p = comps(k);
  path = sprintf('comps(%d)', k);
  m = p.data;
  if ~isstruct(m) || ~isscalar(m) || ~all(isfield(m, {'data', 'row_names', 'col_names'}))
    base_fail('badArgument', c.file, 'info.%s.data must be a struct with data, row_names and col_names', path);
  end
  D = double(m.data);
  [nrow, ncol] = size(D);
  if ~isnumeric(m.data) || ndims(m.data) ~= 2 || ~all(isfinite(D(:)))
    base_fail('badArgument', c.file, 'info.%s.data.data must be a finite 2-D matrix', path);
  end
  for side = {'row_names', nrow, 'nrow'; 'col_names', ncol, 'ncol'}'
    list = m.(side{1});
    if ~(iscellstr(list) || isempty(list)) || (~isempty(list) && numel(list) ~= side{2})
      base_fail('badArgument', c.file, 'info.%s.data.%s must be a cell of %d names', path, side{1}, side{2});
    end
    if isfield(m, side{3}) && ~isempty(m.(side{3})) && ~isequal(m.(side{3}), side{2})
      base_fail('badArgument', c.file, 'info.%s.data.%s is %g, but the matrix has %d', path, side{3}, ...
                m.(side{3}), side{2});
    end
  end
  calibrated = false;
  if isfield(p, 'save_calibrated') && ~isempty(p.save_calibrated)
    calibrated = logical(p.save_calibrated(1));
  end
  inner = c.value(p.ctfkind, [path '.ctfkind'], T.mne_ctf_comp_kind, 'int');
  if calibrated
    inner = [inner, write_tag(T.mne_ctf_comp_calibrated, K.type.int, 1)];
  else
    % Stored as the file's calibration gives it: rowcals and colcals undone.
    cals = {'rowcals', nrow; 'colcals', ncol};
    for r = 1:2
      v = [];
      if isfield(p, cals{r, 1})
        v = p.(cals{r, 1});
      end
      if ~isnumeric(v) || numel(v) ~= cals{r, 2} || ~all(isfinite(v(:))) || any(v(:) == 0)
        base_fail('badArgument', c.file, 'info.%s.%s must hold %d finite nonzero factors', path, cals{r, 1}, cals{r, 2});
      end
    end
    D = bsxfun(@times, bsxfun(@times, 1 ./ double(p.rowcals(:)), D), 1 ./ double(reshape(p.colcals, 1, [])));
  end
  named = [write_tag(T.mne_nrow, K.type.int, nrow), write_tag(T.mne_ncol, K.type.int, ncol)];
  for side = {'row_names', T.mne_row_names; 'col_names', T.mne_col_names}'
    list = m.(side{1});
    if ~isempty(list)
      stored = write_map_names(list, names, cut);
      named = [named, write_tag(side{2}, K.type.string, write_names(stored))]; %#ok<AGROW>
    end
  end
  named = [named, write_tag(T.mne_ctf_comp_data, bitor(K.type.matrix, K.type.float), D)];
  parts{k} = write_block(K.block.mne_ctf_comp_data, [inner, write_block(K.block.mne_named_matrix, named)]);
end
bytes = write_block(K.block.mne_ctf_comp, [parts{:}]);
end

function bytes = fiff_put_history(c, info)
% The processing history: a record block per record, each with its ids,
% date, experimenter and creator, then its MaxFilter parts and IAS blocks.
K = base_kinds();
T = K.tag;
bytes = zeros(1, 0, 'uint8');
if ~isfield(info, 'proc_history') || isempty(info.proc_history)
  return;
end
record = {'parent_file_id', T.parent_file_id, 'id'; 'block_id', T.block_id, 'id'; ...
          'parent_block_id', T.parent_block_id, 'id'; 'date', T.meas_date, 'ints'; ...
          'experimenter', T.experimenter, 'string'; 'creator', T.creator, 'string'};
parts = {'sss_info', K.block.sss_info, ...
         {'job', T.sss_job, 'int'; 'frame', T.sss_frame, 'int'; 'origin', T.sss_origin, 'floats'; ...
          'in_order', T.sss_ord_in, 'int'; 'out_order', T.sss_ord_out, 'int'; 'nchan', T.sss_nmag, 'int'; ...
          'components', T.sss_components, 'ints'; 'nfree', T.sss_nfree, 'int'; ...
          'hpi_g_limit', T.hpi_fit_good_limit, 'float'; 'hpi_dist_limit', T.hpi_fit_dist_limit, 'float'}; ...
         'max_st', K.block.sss_st_info, ...
         {'job', T.sss_job, 'int'; 'subspcorr', T.sss_st_corr, 'float'; 'buflen', T.sss_st_length, 'float'}; ...
         'sss_ctc', K.block.channel_decoupler, ...
         {'block_id', T.block_id, 'id'; 'date', T.meas_date, 'ints'; 'creator', T.creator, 'string'; ...
          'decoupler', T.decoupler_matrix, 'sparse'}; ...
         'sss_cal', K.block.sss_cal, ...
         {'cal_chans', T.sss_cal_chans, 'imatrix'; 'cal_corrs', T.sss_cal_corrs, 'fmatrix'}};
list = info.proc_history;
if ~isstruct(list)
  base_fail('badArgument', c.file, 'info.proc_history must be a struct array');
end
recs = cell(1, numel(list));
for k = 1:numel(list)
  r = list(k);
  path = sprintf('proc_history(%d)', k);
  inner = fiff_put_fields(c, r, record, path);
  mx = [];
  if isfield(r, 'max_info')
    mx = r.max_info;
  end
  for p = 1:size(parts, 1)
    name = parts{p, 1};
    if ~isstruct(mx) || ~isfield(mx, name) || isempty(mx.(name))
      continue;
    end
    s = fiff_item(c, mx.(name), [path '.max_info.' name]);
    body = fiff_put_fields(c, s, parts{p, 3}, [path '.max_info.' name]);
    if strcmp(name, 'sss_ctc') && isfield(s, 'proj_items_chs') && ~isempty(s.proj_items_chs)
      if ~iscellstr(s.proj_items_chs)
        base_fail('badArgument', c.file, 'info.%s.max_info.sss_ctc.proj_items_chs must be a cell of names', path);
      end
      body = [body, write_tag(T.proj_item_ch_name_list, K.type.string, ...
                                 write_names(reshape(s.proj_items_chs, 1, [])))]; %#ok<AGROW>
    end
    if ~isempty(body)
      inner = [inner, write_block(parts{p, 2}, body)]; %#ok<AGROW>
    end
  end
  if isfield(r, 'ias')
    for j = 1:numel(r.ias)
      inner = [inner, write_block(K.block.ias, zeros(1, 0, 'uint8'))]; %#ok<AGROW>
    end
  end
  recs{k} = write_block(K.block.processing_record, inner);
end
bytes = write_block(K.block.processing_history, [recs{:}]);
end
