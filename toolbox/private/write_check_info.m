function info = write_check_info(info, file)
% WRITE_CHECK_INFO  Refuse an info struct that cannot be written: nchan,
%   sfreq, ch_names and chs must be present and agree (zor:badArgument
%   naming the field); every other field may be missing or empty. Returns
%   INFO with ch_names taken as a row.
if ~isstruct(info) || numel(info) ~= 1
  base_fail('badArgument', file, 'info must be one struct (as zor_read_info returns it)');
end
for f = {'nchan', 'sfreq', 'ch_names', 'chs'}
  if ~isfield(info, f{1})
    base_fail('badArgument', file, 'info.%s is missing', f{1});
  end
end
n = info.nchan;
if ~isnumeric(n) || ~isscalar(n) || ~isreal(n) || n < 1 || n ~= round(n) || n > 2^31 - 1
  base_fail('badArgument', file, 'info.nchan must be a positive whole number');
end
s = info.sfreq;
if ~isnumeric(s) || ~isscalar(s) || ~isreal(s) || ~isfinite(s) || s <= 0
  base_fail('badArgument', file, 'info.sfreq must be a finite positive number');
end
if ~iscellstr(info.ch_names) || numel(info.ch_names) ~= n
  base_fail('badArgument', file, 'info.ch_names must be a cell of %d names (info.nchan)', n);
end
info.ch_names = reshape(info.ch_names, 1, []);
if numel(unique(info.ch_names)) ~= n
  base_fail('badArgument', file, 'info.ch_names holds a name twice');
end
chs = info.chs;
if ~isstruct(chs) || numel(chs) ~= n
  base_fail('badArgument', file, 'info.chs must be a struct array of %d channels (info.nchan)', n);
end
need = {'ch_name', 'logno', 'kind', 'range', 'cal', 'coil_type', 'loc', 'unit', 'unit_mul'};
for f = need
  if ~isfield(chs, f{1})
    base_fail('badArgument', file, 'info.chs lacks the field %s', f{1});
  end
end
if ~fiff_chs_ok(chs, info.ch_names, need)
  fiff_chs_refuse(chs, info.ch_names, need, file);
end
if isfield(info, 'bads') && ~isempty(info.bads) && ~iscellstr(info.bads)
  base_fail('badArgument', file, 'info.bads must be a cell of channel names');
end
if isfield(info, 'meas_date') && ~isempty(info.meas_date) && ...
    (~isnumeric(info.meas_date) || numel(info.meas_date) ~= 2 || any(~isfinite(info.meas_date)))
  base_fail('badArgument', file, 'info.meas_date must be [seconds microseconds] or empty');
end
for f = {'highpass', 'lowpass', 'line_freq'}
  if isfield(info, f{1}) && ~isempty(info.(f{1}))
    v = info.(f{1});
    if ~isnumeric(v) || ~isscalar(v) || ~isreal(v) || isnan(v)
      base_fail('badArgument', file, 'info.%s must be one number or empty', f{1});
    end
  end
end
if isfield(info, 'dev_head_t') && ~isempty(info.dev_head_t)
  t = info.dev_head_t;
  if ~isstruct(t) || ~isfield(t, 'trans') || ~isequal(size(t.trans), [4 4]) || ~isfield(t, 'from') || ~isfield(t, 'to')
    base_fail('badArgument', file, 'info.dev_head_t must be a struct with from, to and a 4 x 4 trans');
  end
end
if isfield(info, 'dig') && ~isempty(info.dig)
  d = info.dig;
  if ~isstruct(d) || ~all(isfield(d, {'kind', 'ident', 'r'})) || any(arrayfun(@(p) numel(p.r) ~= 3, d))
    base_fail('badArgument', file, 'info.dig must be a struct array of kind, ident and r (3 values)');
  end
end
if isfield(info, 'projs') && ~isempty(info.projs)
  write_check_projs(info.projs, file, 'info.projs');
end
end

function ok = fiff_chs_ok(chs, names, need)
% Whether every channel passes FIFF_CHS_REFUSE's checks, field by field
% over all channels at once (a loop over the channels costs tens of
% milliseconds for a few hundred of them).
ok = all(strcmp({chs.ch_name}, names)) && all(cellfun('isclass', {chs.ch_name}, 'char'));
loc = {chs.loc};
ok = ok && all(cellfun('prodofsize', loc) == 12) && all(cellfun('isreal', loc)) && ~any(cellfun('islogical', loc));
for f = need(2:end)
  if ~ok
    return;
  end
  c = {chs.(f{1})};
  if strcmp(f{1}, 'loc')
    ok = isnumeric(fiff_join(c));
    continue;
  end
  ok = all(cellfun('prodofsize', c) == 1) && ~any(cellfun('islogical', c)) && all(cellfun('isreal', c));
  if ok
    v = fiff_join(c);
    ok = isnumeric(v) && all(isfinite(v));
  end
end
end

function v = fiff_join(c)
% The values of the cell C side by side, or {} when they do not join (or
% are text, which would join numbers as text).
v = {};
if any(cellfun('isclass', c, 'char'))
  return;
end
try
  v = [c{:}];
catch
  v = {};
end
end

function fiff_chs_refuse(chs, names, need, file)
% The first channel field that cannot be written, as zor:badArgument.
for k = 1:numel(chs)
  c = chs(k);
  if ~ischar(c.ch_name) || ~strcmp(c.ch_name, names{k})
    base_fail('badArgument', file, 'info.chs(%d).ch_name differs from info.ch_names{%d}', k, k);
  end
  if ~isnumeric(c.loc) || numel(c.loc) ~= 12 || ~isreal(c.loc)
    base_fail('badArgument', file, 'info.chs(%d).loc must hold 12 numbers', k);
  end
  for f = need(2:end)
    v = c.(f{1});
    if strcmp(f{1}, 'loc')
      continue;
    end
    if ~isnumeric(v) || ~isscalar(v) || ~isreal(v) || ~isfinite(v)
      base_fail('badArgument', file, 'info.chs(%d).%s must be one finite number', k, f{1});
    end
  end
end
base_fail('badArgument', file, 'info.chs holds fields of classes that do not go together');
end
