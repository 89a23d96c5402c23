function meas = write_parent_meas(info)
% WRITE_PARENT_MEAS  The parent measurement block of a forward solution or
%   an inverse operator (MNE's write_forward_meas_info) as bytes: the
%   measurement file's name and id, the MEG-to-head transform (dev_head_t,
%   else ctf_head_t), every channel of info.chs (long names cut and kept
%   whole as MNE keeps them, see WRITE_SHORT_NAMES) and info.bads.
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
[cut, mapped] = write_short_names(info.ch_names);
meas = [meas, write_tag(K.tag.coord_trans, K.type.coord_trans_struct, meg_head_t), ...
        write_tag(K.tag.nchan, K.type.int, numel(info.chs)), write_ch_infos(info.chs, cut, mapped, false)];
bads = write_field(info, 'bads', {});
if ~isempty(bads)
  meas = [meas, write_block(K.block.mne_bad_channels, ...
                            write_tag(K.tag.mne_ch_name_list, str, write_names(write_map_names(bads, info.ch_names, cut))))];
end
meas = write_block(K.block.mne_parent_meas_file, meas);
end
