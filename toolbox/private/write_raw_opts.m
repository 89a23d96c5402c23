function r = write_raw_opts(file, o, info)
% WRITE_RAW_OPTS  The checked options of a raw writer: first_samp, fm
%   (WRITE_RAW_FORMAT), buffer_size (samples), split_size, annotations,
%   orig_time, overwrite, sync.
f = o.first_samp;
if ~isnumeric(f) || ~isscalar(f) || ~isreal(f) || f ~= round(f) || f < 0 || f > 2^31 - 1
  base_fail('badArgument', file, 'first_samp must be a whole number from 0 to 2^31 - 1');
end
r.first_samp = double(f);
r.fm = write_raw_format(o.format, file);
s = o.buffer_seconds;
if ~isnumeric(s) || ~isscalar(s) || ~isreal(s) || ~isfinite(s) || s <= 0
  base_fail('badArgument', file, 'buffer_seconds must be a positive number');
end
r.buffer_size = ceil(double(s) * info.sfreq);
z = o.split_size;
if ~isnumeric(z) || ~isscalar(z) || ~isreal(z) || z ~= round(z) || z <= 0 || z > 2^31
  base_fail('badArgument', file, 'split_size must be a whole number of bytes up to 2^31');
end
r.split_size = double(z);
r.annotations = write_check_annotations(o.annotations, file);
r.orig_time = [];
if isfield(info, 'meas_date') && ~isempty(info.meas_date)
  r.orig_time = info.meas_date;
end
r.overwrite = o.overwrite;
r.sync = o.sync;
end
