function name = fiff_kind_name(kind, group)
  % The usual FIFF name of a tag kind, or '' for kinds not in this table.
  % fiff_kind_name(kind, 'channel') names a channel kind instead (the kind
  % field of a channel record: 'MEG', 'EEG', 'REF_MEG', 'MISC', ...), as
  % MNE-Python's constants name them, or '' for kinds they do not name.
  % 'coord' names coordinate frames ('device', 'head', 'MRI', ...) and
  % 'proj' projector kinds ('field', 'EEG average reference', ...). Given a
  % name, each form gives the number ('ch_info' is 203; 'STIM' with
  % 'channel' is 3): the demo writes its kinds by name this way.
  if nargin < 2
    group = 'tag';
  end
  switch group
    case 'channel'
      table = channel_kinds();
    case 'coord'
      table = small_table({0, 'unknown'; 1, 'device'; 2, 'isotrak'; 3, 'HPI'; 4, 'head';
                           5, 'MRI'; 6, 'MRI slice'; 7, 'MRI display'; 8, 'DICOM device';
                           9, 'imaging device'});
    case 'proj'
      table = small_table({0, 'none'; 1, 'field'; 2, 'fixed dipole'; 3, 'rotating dipole';
                           4, 'homogeneous gradient'; 5, 'homogeneous field';
                           10, 'EEG average reference'});
    otherwise
      table = tag_kinds();
  end
  if ischar(kind)
    numbers = cell2mat(keys(table));
    names = values(table);
    at = find(strcmp(names, kind), 1);
    if isempty(at)
      error('zor_demo:kindName', 'fiff_kind_name: no kind is named %s', kind);
    end
    name = numbers(at);
  elseif isKey(table, double(kind))
    name = table(double(kind));
  else
    name = '';
  end
end

function table = tag_kinds()
  persistent tags
  if isempty(tags)
    table = containers.Map('KeyType', 'double', 'ValueType', 'any');
    pairs = {100, 'file_id'; 101, 'dir_pointer'; 102, 'dir'; 103, 'block_id';
             104, 'block_start'; 105, 'block_end'; 106, 'free_list'; 107, 'free_block';
             108, 'nop'; 109, 'parent_file_id'; 110, 'parent_block_id';
             111, 'block_name'; 112, 'block_version'; 113, 'creator'; 114, 'modifier';
             115, 'ref_role'; 116, 'ref_file_id'; 117, 'ref_file_num'; 118, 'ref_file_name';
             120, 'ref_block_id';
             200, 'nchan'; 201, 'sfreq'; 202, 'data_pack'; 203, 'ch_info'; 204, 'meas_date';
             205, 'subject'; 206, 'comment'; 207, 'nave'; 208, 'first_sample';
             209, 'last_sample'; 210, 'aspect_kind'; 211, 'ref_event'; 212, 'experimenter';
             213, 'dig_point'; 214, 'ch_pos'; 215, 'hpi_slopes'; 216, 'hpi_ncoil';
             217, 'req_event'; 218, 'req_limit'; 219, 'lowpass'; 220, 'bad_chs';
             221, 'artef_removal'; 222, 'coord_trans'; 223, 'highpass'; 224, 'ch_cals';
             225, 'hpi_bad_chs'; 226, 'hpi_corr_coeff'; 227, 'event_comment';
             228, 'no_samples'; 229, 'first_time'; 230, 'subave_size';
             231, 'subave_first'; 233, 'name'; 234, 'dig_string';
             235, 'line_freq'; 236, 'hpi_coil_freq'; 237, 'signal_channel';
             240, 'hpi_coil_moments'; 241, 'hpi_fit_goodness'; 242, 'hpi_fit_accept';
             243, 'hpi_fit_good_limit'; 244, 'hpi_fit_dist_limit'; 245, 'hpi_coil_no';
             246, 'hpi_coils_used'; 247, 'hpi_digitization_order';
             250, 'ch_scan_no'; 251, 'ch_logical_no'; 252, 'ch_kind';
             253, 'ch_range'; 254, 'ch_cal'; 255, 'ch_pos'; 256, 'ch_unit';
             257, 'ch_unit_mul'; 258, 'ch_dacq_name';
             263, 'sss_frame'; 264, 'sss_job'; 265, 'sss_origin';
             300, 'data_buffer'; 301, 'data_skip'; 302, 'epoch'; 303, 'data_skip_samp';
             3411, 'proj_item_kind'; 3412, 'proj_item_time'; 3414, 'proj_item_nvec';
             3415, 'proj_item_vectors'; 3416, 'proj_item_definition';
             3417, 'proj_item_ch_name_list'; 3105, 'bem_surf_nodes'; 3502, 'mne_row_names'; 3503, 'mne_col_names';
             3504, 'mne_nrow'; 3505, 'mne_ncol'; 3510, 'mne_source_space_points';
             3520, 'mne_forward_solution'; 3560, 'mne_proj_item_active'};
    for i = 1:size(pairs, 1)
      table(pairs{i, 1}) = pairs{i, 2};
    end
    tags = table;
  end
  table = tags;
end

function table = channel_kinds()
  % Channel kinds: the numbers are the format's; the names are MNE-Python's
  % constants without their FIFFV_ prefix and _CH suffix (its channel type
  % names where the constant has no such suffix: DIPOLE, GOF, GSR).
  persistent kinds
  if isempty(kinds)
    pairs = {1, 'MEG'; 2, 'EEG'; 3, 'STIM'; 102, 'BIO'; 201, 'MCG'; 202, 'EOG';
             301, 'REF_MEG'; 302, 'EMG'; 402, 'ECG'; 502, 'MISC'; 602, 'RESP';
             700, 'QUAT_0'; 701, 'QUAT_1'; 702, 'QUAT_2'; 703, 'QUAT_3';
             704, 'QUAT_4'; 705, 'QUAT_5'; 706, 'QUAT_6';
             707, 'HPI_G'; 708, 'HPI_ERR'; 709, 'HPI_MOV';
             802, 'SEEG'; 803, 'DBS'; 900, 'SYST'; 902, 'ECOG'; 910, 'IAS';
             920, 'EXCI'; 1000, 'DIPOLE'; 1001, 'GOF'; 1100, 'FNIRS';
             1200, 'TEMPERATURE'; 1300, 'GSR'};
    kinds = containers.Map(pairs(:, 1), pairs(:, 2));
  end
  table = kinds;
end

function table = small_table(pairs)
  table = containers.Map(pairs(:, 1), pairs(:, 2));
end
