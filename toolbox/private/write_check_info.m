function info = write_check_info(info, file)
% WRITE_CHECK_INFO  Refuse an info struct that cannot be written: nchan,
%   sfreq, ch_names and chs must be present and agree (zor:badArgument
%   naming the field); every other field may be missing or empty, but
%   bads, meas_date, the filter edges, the line frequency, dev_head_t, dig
%   and projs must be of their class and size. The engine's checks
%   (fiff_engine 'info_write', engine/zor_write_info.h), which its info
%   encoder (WRITE_MEAS_INFO) makes again. Returns INFO with ch_names
%   taken as a row.
try
  fiff_engine('info_write', 'check', info, file);
catch err
  base_engine_error(err, file);
end
info.ch_names = reshape(info.ch_names, 1, []);
end
