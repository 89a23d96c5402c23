function meas = write_parent_meas(info, file)
% WRITE_PARENT_MEAS  The parent measurement block of a forward solution or
%   an inverse operator (MNE's write_forward_meas_info) as bytes: the
%   measurement file's name and id, the MEG-to-head transform (dev_head_t,
%   else ctf_head_t), every channel of info.chs and info.bads, the channel
%   records (long names cut and kept whole as MNE keeps them) and the bad
%   channels made by the engine's info writer (fiff_engine 'info_write',
%   'chs'), whose faults name FILE.
K = base_kinds();
str = K.type.string;
meas = write_tag(K.tag.mne_file_name, str, write_field(info, 'meas_file', ''));
if ~isempty(write_field(info, 'meas_id', []))
  meas = [meas, write_tag(K.tag.parent_block_id, K.type.id_struct, info.meas_id)];
end
meg_head_t = write_field(info, 'dev_head_t', []);
if isempty(meg_head_t)
  meg_head_t = info.ctf_head_t;
end
try
  chs = fiff_engine('info_write', 'chs', write_light_info(info), file).';
catch err
  base_engine_error(err, file);
end
meas = [meas, write_tag(K.tag.coord_trans, K.type.coord_trans_struct, meg_head_t), ...
        write_tag(K.tag.nchan, K.type.int, numel(info.chs)), chs];
meas = write_block(K.block.mne_parent_meas_file, meas);
end
