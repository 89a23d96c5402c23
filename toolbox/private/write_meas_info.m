function bytes = write_meas_info(info, data_type, reset_range, file)
% WRITE_MEAS_INFO  The measurement-info block of INFO as bytes, in the
%   order MNE writes it, followed by the processing-history block (which
%   MNE writes right after the info block): the measurement id, events and
%   HPI records, digitized points, acquisition parameters, the
%   device-to-head and CTF transforms, projectors, bad channels, the
%   general tags, the channel records (and, when any name is longer than 15
%   characters, one extended channel block per channel with the whole
%   name), then subject, device, helium, HPI subsystem, compensation and
%   KIT records. The parts beyond the channels and the main fields come
%   from WRITE_INFO_PARTS, each put in its place. DATA_TYPE (a FIFF
%   type, [] for none) is stored as the data-pack tag; with RESET_RANGE
%   every channel record's range is stored as 1, as MNE does for
%   floating-point data. Scan numbers are stored as 1..nchan. INFO must
%   have passed WRITE_CHECK_INFO; FILE names the file in errors.
if nargin < 4
  file = '';
end
K = base_kinds();
[cut, mapped] = write_short_names(info.ch_names);
S = write_info_parts(info, file, 'slots');
parts = {S.id, S.hpi};
if ~isempty(info.dig)
  parts{end + 1} = write_block(K.block.isotrak, ...
                                  write_tag(K.tag.dig_point, K.type.dig_point_struct, info.dig));
end
parts{end + 1} = S.acq;
if isfield(info, 'dev_head_t') && ~isempty(info.dev_head_t)
  parts{end + 1} = write_tag(K.tag.coord_trans, K.type.coord_trans_struct, info.dev_head_t);
end
parts{end + 1} = S.trans;
if isfield(info, 'projs') && ~isempty(info.projs)
  parts{end + 1} = write_projs(info.projs, info.ch_names, cut);
end
if isfield(info, 'bads') && ~isempty(info.bads)
  parts{end + 1} = write_block(K.block.mne_bad_channels, ...
                                  write_tag(K.tag.mne_ch_name_list, K.type.string, ...
                                               write_names(write_map_names(info.bads, info.ch_names, cut))));
end
parts{end + 1} = write_tag(K.tag.experimenter, K.type.string, fiff_field(info, 'experimenter', ''));
parts{end + 1} = write_tag(K.tag.comment, K.type.string, fiff_field(info, 'description', ''));
parts{end + 1} = S.proj;
date = fiff_field(info, 'meas_date', []);
if ~isempty(date)
  parts{end + 1} = write_tag(K.tag.meas_date, K.type.int, date(1:2));
end
parts{end + 1} = S.utc;
parts{end + 1} = write_tag(K.tag.nchan, K.type.int, info.nchan);
parts{end + 1} = write_tag(K.tag.sfreq, K.type.float, info.sfreq);
lowpass = fiff_field(info, 'lowpass', []);
if isempty(lowpass)
  lowpass = info.sfreq / 2;
end
parts{end + 1} = write_tag(K.tag.lowpass, K.type.float, lowpass);
highpass = fiff_field(info, 'highpass', []);
if isempty(highpass)
  highpass = 0;
end
parts{end + 1} = write_tag(K.tag.highpass, K.type.float, highpass);
line_freq = fiff_field(info, 'line_freq', []);
if ~isempty(line_freq)
  parts{end + 1} = write_tag(K.tag.line_freq, K.type.float, line_freq);
end
parts{end + 1} = S.gantry;
if ~isempty(data_type)
  parts{end + 1} = write_tag(K.tag.data_pack, K.type.int, data_type);
end
parts{end + 1} = S.ref;
parts{end + 1} = write_ch_infos(info.chs, cut, mapped, reset_range);
parts{end + 1} = S.tail;
bytes = [write_block(K.block.meas_info, [parts{:}]), S.history];
end

function v = fiff_field(s, name, default)
if isfield(s, name)
  v = s.(name);
else
  v = default;
end
end
