function meas = write_parent_meas(info, file, what)
% WRITE_PARENT_MEAS  The parent measurement block of an inverse operator
%   (MNE's write_forward_meas_info) as a uint8 row, made by the engine
%   (fiff_engine 'mne_blocks', 'parent_meas', which the forward solution's
%   writer shares): the measurement file's name and id, the MEG-to-head
%   transform (dev_head_t, else ctf_head_t), every channel of info.chs
%   (long names cut and kept whole as MNE keeps them) and info.bads. Its
%   faults name FILE and the fields as WHAT.field (e.g. 'inv.info').
meg_head_t = write_field(info, 'dev_head_t', []);
if isempty(meg_head_t)
  meg_head_t = write_field(info, 'ctf_head_t', []);
end
try
  meas = fiff_engine('mne_blocks', 'parent_meas', info, write_light_info(info), write_trans_inverse(meg_head_t), ...
                     what, file).';
catch err
  base_engine_error(err, file);
end
end
