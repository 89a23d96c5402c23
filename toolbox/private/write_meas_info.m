function bytes = write_meas_info(info, data_type, reset_range, file)
% WRITE_MEAS_INFO  The measurement-info block of INFO as bytes (a uint8
%   row), in the order MNE writes it, followed by the processing-history
%   block (which MNE writes right after the info block), made by the
%   engine in one call (fiff_engine 'info_write', engine/zor_write_info.h):
%   the measurement id, events and HPI records, digitized points,
%   acquisition parameters, the device-to-head and CTF transforms,
%   projectors, bad channels, the general tags, the channel records (and,
%   when any name is longer than 15 characters, one extended channel block
%   per channel with the whole name), then subject, device, helium, HPI
%   subsystem, compensation and KIT records. A field that is missing or
%   empty is not written. DATA_TYPE (a FIFF type, [] for none) is stored
%   as the data-pack tag; with RESET_RANGE every channel record's range is
%   stored as 1, as MNE does for floating-point data. Scan numbers are
%   stored as 1..nchan. A field of the wrong class or size is refused with
%   zor:badArgument naming it, before any bytes are made; FILE names the
%   file in errors. The transforms' inverses are the host's
%   (WRITE_INFO_INVERSES).
if nargin < 4
  file = '';
end
try
  bytes = fiff_engine('info_write', 'meas', info, file, data_type, logical(reset_range), ...
                      write_info_inverses(info)).';
catch err
  base_engine_error(err, file);
end
end
