function info = anat_fwd_info(f, parent_mri)
% ANAT_FWD_INFO  The light measurement info a forward solution keeps: the
%   channels of the measurement it was computed for (the first parent
%   measurement block), their bad channels and the transforms, as
%   mne.read_forward_solution gives in fwd['info']. parent_mri is the
%   forward's parent-MRI block.
K = base_kinds();
meg = tree_blocks(f, K.block.mne_parent_meas_file);
if isempty(meg)
  base_fail('badStructure', f.file, 'the forward solution lacks its parent measurement block');
end
meg = meg(1);
tags = tree_in(f, meg);
[chs, mapping] = info_chs(f, meg, tags(f.kind(tags) == K.tag.ch_info));
info.nchan = numel(chs);
info.ch_names = {chs.ch_name};
info.chs = chs;
info.bads = info_rename(info_bads(f, meg), mapping);
info.bads = info.bads(ismember(info.bads, info.ch_names));
info.mri_head_t = anat_mri_head_t(f, parent_mri);
info.dev_head_t = [];
info.ctf_head_t = [];
t = tree_preferred(f, meg, K.tag.coord_trans);
if isempty(t)
  base_fail('badStructure', f.file, 'the forward solution lacks its device-to-head transform');
end
c = tag_trans(f, t);
if c.from == K.coord.device && c.to == K.coord.head
  info.dev_head_t = c;
elseif c.from == K.coord.ctf_head && c.to == K.coord.head
  info.ctf_head_t = c;
else
  base_fail('badStructure', f.file, 'the parent measurement transform goes from frame %d to %d, not to head coordinates', ...
            c.from, c.to);
end
info.mri_file = tag_string(f, tree_preferred(f, parent_mri, K.tag.mne_file_name));
info.mri_id = fiff_fwd_id(f, tree_preferred(f, parent_mri, K.tag.parent_file_id));
info.meas_file = tag_string(f, tree_preferred(f, meg, K.tag.mne_file_name));
info.meas_id = fiff_fwd_id(f, tree_preferred(f, meg, K.tag.parent_file_id));
info.custom_ref_applied = tag_number(f, tree_preferred(f, parent_mri, [K.tag.mne_custom_ref K.tag.mne_custom_ref_old]), ...
                                        'custom reference', 0);
env = anat_env(f);
info.working_dir = env.working_dir;
info.command_line = env.command_line;
end

function id = fiff_fwd_id(f, i)
% A file id: version, machine id (two words), time in seconds and
% microseconds; [] when absent.
id = [];
if isempty(i)
  return;
end
if f.size(i) < 20
  base_fail('badStructure', f.file, 'the file id at byte %d holds %d bytes, not 20', f.fpos(i), f.size(i));
end
w = double(tag_swap(file_payload(f, i), 'int32'));
id = struct('version', w(1), 'machid', w(2:3), 'secs', w(4), 'usecs', w(5));
end
