function info = zor_read_info(filename)
% ZOR_READ_INFO  The measurement info of a FIFF file.
%   info = zor_read_info(filename) reads the measurement info of a raw,
%   evoked or epochs file (also gzipped, .fif.gz) without reading its data,
%   as mne.io.read_info does, with every part MNE reads and the same
%   values. Every number is a double; a part the file does not hold is ''
%   (text), [] (a number or a struct) or a 0 x 0 struct array (a list),
%   where MNE gives None or an empty list. Fields, a line each:
%     nchan              number of channels
%     sfreq              sampling rate (Hz)
%     highpass           high-pass corner (Hz; 0 when absent)
%     lowpass            low-pass corner (Hz; sfreq/2 when absent)
%     meas_date          [seconds microseconds] since 1970, from the date
%                        tag or else the measurement id; [] for none
%     description        the info's description ('' when absent)
%     experimenter       the experimenter ('' when absent)
%     line_freq          power-line frequency (Hz) or []
%     ch_names           1 x nchan cell of whole channel names
%     bads               cell of the names of bad channels
%     chs                1 x nchan struct: ch_name, scanno, logno, kind,
%                        range, cal, coil_type, loc (12 x 1), unit,
%                        unit_mul, coord_frame
%     dig                struct array: kind, ident, r (3 x 1, m), coord_frame
%     dev_head_t         device-to-head transform: from, to, trans (4 x 4)
%     projs              struct array: desc, kind, active (logical),
%                        col_names (cell), data (nvec x ncol), explained_var
%     ctf_head_t         CTF-head-to-head transform (or [])
%     dev_ctf_t          device-to-CTF-head transform; computed from the two
%                        above when the file holds them but not it, as MNE
%     comps              compensation matrices, a struct each: ctfkind,
%                        kind (1-3 for CTF's grades), save_calibrated,
%                        rowcals, colcals, data (nrow, ncol, row_names,
%                        col_names, data), calibrated for data in SI units
%     hpi_results        struct array: dig_points, order, used, moments,
%                        goodness, good_limit, dist_limit, accept,
%                        coord_trans
%     hpi_meas           struct array: creator, sfreq, nchan, nave, ncoil,
%                        first_samp, last_samp, hpi_coils (number, epoch,
%                        slopes, corr_coeff, coil_freq)
%     hpi_subsystem      ncoil, event_channel, hpi_coils (event_bits), or []
%     proc_history       MaxFilter records: parent_file_id, block_id,
%                        parent_block_id, date, experimenter, creator,
%                        max_info (sss_info, max_st, sss_ctc with a sparse
%                        decoupler, sss_cal; each [] when absent), ias
%     subject_info       id, his_id, last_name, first_name, middle_name,
%                        birthday ([year month day]), sex, hand, weight,
%                        height, or []
%     device_info        type, model, serial, site, or []
%     helium_info        he_level_raw, helium_level, orig_file_guid,
%                        meas_date, or []
%     proj_id            project id (or [])
%     proj_name          project name ('' when absent)
%     meas_id            measurement id: version, machid (1 x 2), secs, usecs
%     file_id            the file's id, the same form
%     utc_offset         UTC offset text, e.g. '+0100' ('' when absent)
%     custom_ref_applied custom EEG reference flag (0 when absent, as MNE)
%     events             struct array: channels, list
%     acq_pars           acquisition parameters text ('' when absent)
%     acq_stim           acquisition stimulus text ('' when absent)
%     gantry_angle       gantry angle (degrees) or []
%     xplotter_layout    plotter layout name ('' when absent)
%     kit_system_id      KIT system id or []
%   In a struct of a part every field MNE may give is present, [] where
%   the file holds none.
%   Errors (identifiers): zor:fileNotFound, zor:notFiff, zor:truncated,
%   zor:badStructure, zor:wrongKind (no measurement info in the file).
%
%   Example:
%     info = zor_read_info('sample_raw.fif');
%     megs = find([info.chs.kind] == 1);
%
%   See also ZOR_RAW_OPEN, ZOR_RAW_READ.
try
  f = file_open(filename);
  % As the raw reader: a file cut short after its info gives the info.
  check_cut_ok(f, fiff_info_whole(f), 'its measurement info is whole');
  info = info_meas(f);
catch err
  base_guard(err, filename);
end
end

function whole = fiff_info_whole(f)
% The one measurement-info block of the file ends before the file does.
K = base_kinds();
mi = tree_blocks(f, K.block.meas_info, tree_blocks(f, K.block.meas));
whole = numel(mi) == 1 && ~f.blk.open(mi);
end
