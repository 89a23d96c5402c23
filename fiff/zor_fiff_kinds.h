// The numbers of the FIFF format that the module's kernels and the
// toolbox's engine name: block kinds, tag kinds, data types, coordinate
// frames and channel kinds, under the names of the toolbox's table
// (toolbox/private/base_kinds.m; a C++ keyword gets a trailing underscore:
// type::int_). The engine's table of them (engine/zor_info_kinds.h) is
// compared with base_kinds by the Octave suite, so neither can drift.
#ifndef ZOR_FIFF_KINDS_H
#define ZOR_FIFF_KINDS_H

#include <cstdint>

namespace zor_kind {
namespace block {
// A block kind is the payload of a block_start or block_end tag, while the tag namespace numbers
// the tags themselves. The two sets overlap, so a number means nothing without its namespace: 104
// is evoked here and block_start there, 105 is aspect here and block_end there.
constexpr int32_t raw_data = 102;
// The samples of a recording can sit in a block of kind 102, 112 or 119, so a search for raw_data
// alone misses some recordings.
constexpr int32_t continuous_data = 112;
constexpr int32_t ias_raw_data = 119;
constexpr int32_t meas = 100;
constexpr int32_t meas_info = 101;
constexpr int32_t subject = 106;
constexpr int32_t isotrak = 107;
constexpr int32_t hpi_meas = 108;
constexpr int32_t hpi_result = 109;
constexpr int32_t hpi_coil = 110;
constexpr int32_t ch_info = 113;
constexpr int32_t events = 115;
constexpr int32_t dacq_pars = 117;
constexpr int32_t hpi_subsystem = 121;
constexpr int32_t device = 124;
constexpr int32_t helium = 125;
constexpr int32_t proj = 313;
constexpr int32_t proj_item = 314;
constexpr int32_t processing_history = 900;
constexpr int32_t processing_record = 901;
constexpr int32_t channel_decoupler = 501;
constexpr int32_t sss_info = 502;
constexpr int32_t sss_cal = 503;
constexpr int32_t sss_st_info = 504;
constexpr int32_t ias = 510;
// A named matrix block wraps one matrix tag together with its mne_nrow, mne_ncol, mne_row_names
// and mne_col_names tags. The matrix tag's own kind tells which matrix it is.
constexpr int32_t mne_named_matrix = 357;
constexpr int32_t mne_bad_channels = 359;
constexpr int32_t mne_ctf_comp = 370;
constexpr int32_t mne_ctf_comp_data = 371;
constexpr int32_t evoked = 104;
constexpr int32_t epochs_old = 122;
constexpr int32_t bem = 310;
constexpr int32_t mne = 350;   // the block of source spaces, forward solutions and inverse operators
constexpr int32_t mne_source_space = 351;
constexpr int32_t mne_forward_solution = 352;
constexpr int32_t mne_parent_meas_file = 354;   // the measurement a forward solution was computed for
// Several names exist as a block and as a tag with different numbers. mne_cov is 355 for the block
// and 3532 for the matrix inside it; mne_forward_solution, mne_ctf_comp_data, mne_morph_map,
// ch_info and dacq_pars are split the same way, so keep the namespace in view when using them.
constexpr int32_t mne_cov = 355;
constexpr int32_t mne_inverse_solution = 356;
constexpr int32_t mne_events = 361;
constexpr int32_t mne_morph_map = 362;
constexpr int32_t mne_epochs = 373;
constexpr int32_t mne_ica = 374;
// Anatomy: BEM surfaces, source spaces and what they were made from.
constexpr int32_t bem_surf = 311;
constexpr int32_t mne_parent_mri_file = 353;
constexpr int32_t mne_env = 358;
constexpr int32_t processed_data = 103;
constexpr int32_t aspect = 105;
constexpr int32_t ref = 118;
constexpr int32_t ias_aspect = 120;
constexpr int32_t mne_annotations = 3810;
}  // namespace block
namespace tag {
// This is the kind encode_all writes into its headers. Buffers carry no sample number, so their
// order in the file gives their place in time.
constexpr int32_t data_buffer = 300;
// The payload counts buffers left out at this point. With buffers of 1000 samples, a skip of 2
// moves the following data 2000 samples later; ignoring it would shift everything after the gap.
constexpr int32_t data_skip = 301;
constexpr int32_t file_id = 100;
constexpr int32_t block_id = 103;
// Starts and ends nest like brackets, and the end carries the same block kind as its start. The
// meaning of several tags below depends on the block they lie in.
constexpr int32_t block_start = 104;
constexpr int32_t block_end = 105;
constexpr int32_t parent_file_id = 109;
constexpr int32_t parent_block_id = 110;
constexpr int32_t creator = 113;
constexpr int32_t dacq_pars = 150;
constexpr int32_t dacq_stim = 151;
constexpr int32_t device_type = 152;
constexpr int32_t device_model = 153;
constexpr int32_t device_serial = 154;
constexpr int32_t device_site = 155;
constexpr int32_t he_level_raw = 156;
constexpr int32_t helium_level = 157;
constexpr int32_t orig_file_guid = 158;
constexpr int32_t utc_offset = 159;
constexpr int32_t nchan = 200;
constexpr int32_t sfreq = 201;
constexpr int32_t data_pack = 202;
constexpr int32_t ch_info = 203;
constexpr int32_t meas_date = 204;
constexpr int32_t comment = 206;
constexpr int32_t nave = 207;
constexpr int32_t first_sample = 208;
constexpr int32_t last_sample = 209;
constexpr int32_t experimenter = 212;
constexpr int32_t dig_point = 213;
constexpr int32_t hpi_slopes = 215;
constexpr int32_t hpi_ncoil = 216;
constexpr int32_t lowpass = 219;
constexpr int32_t coord_trans = 222;
constexpr int32_t highpass = 223;
constexpr int32_t hpi_corr_coeff = 226;
constexpr int32_t name = 233;
constexpr int32_t line_freq = 235;
constexpr int32_t gantry_angle = 282;
constexpr int32_t hpi_coil_freq = 236;
constexpr int32_t hpi_coil_moments = 240;
constexpr int32_t hpi_fit_goodness = 241;
constexpr int32_t hpi_fit_accept = 242;
constexpr int32_t hpi_fit_good_limit = 243;
constexpr int32_t hpi_fit_dist_limit = 244;
constexpr int32_t hpi_coil_no = 245;
constexpr int32_t hpi_coils_used = 246;
constexpr int32_t hpi_digitization_order = 247;
// Kinds 250 to 258, 350 and 351 hold a channel's properties as separate tags in a ch_info block,
// where tag ch_info (203) packs them into one fixed record.
constexpr int32_t ch_scan_no = 250;
constexpr int32_t ch_logical_no = 251;
constexpr int32_t ch_kind = 252;
// A stored sample times range times cal is the value in the channel's unit, and the raw encoder
// divides by that product. With range 0.5 and cal 4, a stored 7 means 14, and 14 / 2 gives 7
// again.
constexpr int32_t ch_range = 253;
constexpr int32_t ch_cal = 254;
constexpr int32_t ch_loc = 255;
constexpr int32_t ch_unit = 256;
constexpr int32_t ch_unit_mul = 257;
constexpr int32_t ch_dacq_name = 258;
constexpr int32_t ch_coil_type = 350;
constexpr int32_t ch_coord_frame = 351;
constexpr int32_t epoch = 302;
constexpr int32_t subj_id = 400;
constexpr int32_t subj_first_name = 401;
constexpr int32_t subj_middle_name = 402;
constexpr int32_t subj_last_name = 403;
constexpr int32_t subj_birth_day = 404;
constexpr int32_t subj_sex = 405;
constexpr int32_t subj_hand = 406;
constexpr int32_t subj_weight = 407;
constexpr int32_t subj_height = 408;
constexpr int32_t subj_his_id = 410;
constexpr int32_t proj_id = 500;
constexpr int32_t proj_name = 501;
constexpr int32_t event_channels = 600;
constexpr int32_t event_list = 601;
constexpr int32_t event_channel = 602;
constexpr int32_t event_bits = 603;
constexpr int32_t proj_item_kind = 3411;
constexpr int32_t proj_item_time = 3412;
constexpr int32_t proj_item_nvec = 3414;
constexpr int32_t proj_item_vectors = 3415;
// Name lists are a single string with colons between the names, so splitting it must give as many
// names as the vectors have columns.
constexpr int32_t proj_item_ch_name_list = 3417;
constexpr int32_t xplotter_layout = 3501;
constexpr int32_t mne_row_names = 3502;
constexpr int32_t mne_col_names = 3503;
constexpr int32_t mne_nrow = 3504;
constexpr int32_t mne_ncol = 3505;
constexpr int32_t mne_coord_frame = 3506;
constexpr int32_t mne_ch_name_list = 3507;
constexpr int32_t mne_cov_kind = 3530;
constexpr int32_t mne_cov_dim = 3531;
// A full covariance is stored as its packed lower triangle, so mne_cov_dim is needed to unpack it:
// dimension 3 takes 6 values, not 9. A diagonal one uses mne_cov_diag and holds just the dim
// variances.
constexpr int32_t mne_cov = 3532;
constexpr int32_t mne_cov_diag = 3533;
constexpr int32_t mne_cov_eigenvalues = 3534;
constexpr int32_t mne_cov_eigenvectors = 3535;
constexpr int32_t mne_cov_nfree = 3536;
constexpr int32_t mne_cov_method = 3537;
constexpr int32_t mne_cov_score = 3538;
// The inverse operator.
constexpr int32_t mne_inverse_leads = 3540;
constexpr int32_t mne_inverse_fields = 3541;
constexpr int32_t mne_inverse_sing = 3542;
constexpr int32_t mne_inverse_source_orientations = 3545;
// The choice between this kind and mne_inverse_leads carries information: here the source
// covariance weighting is already in the leads, and applying it again would scale the result
// twice.
constexpr int32_t mne_inverse_leads_weighted = 3546;
constexpr int32_t mne_inverse_source_unit = 3547;
constexpr int32_t mne_proj_item_active = 3560;
// The list is a flat run of int32 triples: sample, value before, value after. Twelve numbers are
// four events.
constexpr int32_t mne_event_list = 3561;
constexpr int32_t mne_custom_ref = 3567;
constexpr int32_t mne_ctf_comp_kind = 3580;
constexpr int32_t mne_ctf_comp_data = 3581;
constexpr int32_t mne_ctf_comp_calibrated = 3582;
constexpr int32_t mne_ica_interface_params = 3601;
constexpr int32_t mne_ica_whitener = 3603;
constexpr int32_t mne_ica_pca_components = 3604;
constexpr int32_t mne_ica_pca_explained_var = 3605;
constexpr int32_t mne_ica_pca_mean = 3606;
constexpr int32_t mne_ica_matrix = 3607;
constexpr int32_t mne_ica_bads = 3608;
constexpr int32_t mne_ica_misc_params = 3609;
constexpr int32_t mne_epochs_reject_flat = 3802;
constexpr int32_t mne_kit_system_id = 3612;
// The forward solution.
constexpr int32_t mne_forward_solution = 3520;
// The value is 1 for fixed and 2 for free orientation. It sets the solution's size: 1000 sources
// give 1000 source components when fixed and 3000 when free, and the gradient holds three times as
// many.
constexpr int32_t mne_source_orientation = 3521;
constexpr int32_t mne_included_methods = 3522;
constexpr int32_t mne_forward_solution_grad = 3523;
// The number equals hpi_coil_freq, so the enclosing block has to tell them apart. Both names
// cannot be case labels of one switch, as C++ rejects duplicate values.
constexpr int32_t mne_custom_ref_old = 236;   // MNE's custom reference before 0.11
constexpr int32_t sss_frame = 263;
constexpr int32_t sss_job = 264;
constexpr int32_t sss_origin = 265;
constexpr int32_t sss_ord_in = 266;
constexpr int32_t sss_ord_out = 267;
constexpr int32_t sss_nmag = 268;
constexpr int32_t sss_components = 269;
constexpr int32_t sss_cal_chans = 270;
constexpr int32_t sss_cal_corrs = 271;
constexpr int32_t sss_st_corr = 272;
constexpr int32_t sss_nfree = 278;
constexpr int32_t sss_st_length = 279;
constexpr int32_t decoupler_matrix = 800;
// Anatomy: BEM surfaces, source spaces, the MRI and the environment they
// were made in.
constexpr int32_t bem_surf_id = 3101;
constexpr int32_t bem_surf_nnode = 3103;
constexpr int32_t bem_surf_ntri = 3104;
constexpr int32_t bem_surf_nodes = 3105;
// Vertex numbers in stored triangles count from 1, here and in mne_source_space_triangles, so
// zero-based code subtracts 1 on reading and adds it on writing.
constexpr int32_t bem_surf_triangles = 3106;
constexpr int32_t bem_surf_normals = 3107;
constexpr int32_t bem_coord_frame = 3112;
constexpr int32_t bem_sigma = 3113;
// These three are voxel counts. The matching sizes in metres are separate FIFF kinds, 2011, 2013
// and 2015, which explains the steps of two.
constexpr int32_t mri_width = 2010;
constexpr int32_t mri_height = 2012;
constexpr int32_t mri_depth = 2014;
constexpr int32_t mne_file_name = 3508;
constexpr int32_t mne_source_space_points = 3510;
constexpr int32_t mne_source_space_normals = 3511;
constexpr int32_t mne_source_space_npoints = 3512;
// The selection holds one flag per point of the full space, and mne_source_space_nuse is the
// number of set flags; the two must be changed together.
constexpr int32_t mne_source_space_selection = 3513;
constexpr int32_t mne_source_space_nuse = 3514;
constexpr int32_t mne_source_space_nearest = 3515;
constexpr int32_t mne_source_space_nearest_dist = 3516;
constexpr int32_t mne_source_space_id = 3517;
constexpr int32_t mne_source_space_type = 3518;
constexpr int32_t mne_source_space_voxel_dims = 3596;
constexpr int32_t mne_source_space_interpolator = 3597;
constexpr int32_t mne_source_space_mri_file = 3598;
constexpr int32_t mne_source_space_ntri = 3590;
constexpr int32_t mne_source_space_triangles = 3591;
constexpr int32_t mne_source_space_nuse_tri = 3592;
constexpr int32_t mne_source_space_use_triangles = 3593;
constexpr int32_t mne_source_space_nneighbors = 3594;
constexpr int32_t mne_source_space_neighbors = 3595;
constexpr int32_t mne_source_space_dist = 3599;
constexpr int32_t mne_source_space_dist_limit = 3600;
constexpr int32_t mne_env_working_dir = 3550;
constexpr int32_t mne_env_command_line = 3551;
constexpr int32_t ref_role = 115;
constexpr int32_t ref_file_num = 117;
constexpr int32_t ref_file_name = 118;
// It tells what an aspect block's data are, such as 100 for an average and 101 for a standard
// error, so both can stand in one evoked block.
constexpr int32_t aspect_kind = 210;
constexpr int32_t no_samples = 228;
constexpr int32_t first_time = 229;
// Older files use 304 and 305 for the baseline limits that mne_baseline_min and mne_baseline_max
// carry now; reading both ages of file means testing for both pairs.
constexpr int32_t baseline_min_old = 304;
constexpr int32_t baseline_max_old = 305;
constexpr int32_t mne_event_comments = 3566;
constexpr int32_t mne_baseline_min = 3568;
constexpr int32_t mne_baseline_max = 3569;
// In an annotation block the two baseline kinds hold the onsets and ends.
constexpr int32_t annotation_onset = 3568;
constexpr int32_t annotation_end = 3569;
// BEM solutions, morph maps, and the channel names of annotations (stored
// as JSON under the drop-log kind of epochs).
constexpr int32_t bem_pot_solution = 3110;
constexpr int32_t bem_approx = 3111;
constexpr int32_t mne_hemi = 3562;
constexpr int32_t mne_morph_map = 3570;
constexpr int32_t mne_morph_map_from = 3571;
constexpr int32_t mne_morph_map_to = 3572;
constexpr int32_t mne_epochs_drop_log = 3801;
}  // namespace tag
namespace type {
// Type codes fill the second field of a tag header. Scalar codes fix the width of one value, so
// the count is the payload size divided by that width.
constexpr int32_t byte = 1;
constexpr int32_t short_ = 2;
constexpr int32_t int_ = 3;
constexpr int32_t float_ = 4;
constexpr int32_t double_ = 5;
constexpr int32_t julian = 6;
constexpr int32_t ushort = 7;
constexpr int32_t uint = 8;
constexpr int32_t string = 10;
// The values are int16 just as for short_, yet the codes stay distinct in a file: the raw encoder
// copies the caller's code into the header.
constexpr int32_t dau_pack16 = 16;
// The payload is not a plain array: a float32 offset and a float32 scale come before the int16
// samples, so 2008 bytes hold (2008 - 8) / 2 = 1000 samples.
constexpr int32_t old_pack = 23;
constexpr int32_t ch_info_struct = 30;
constexpr int32_t id_struct = 31;
constexpr int32_t dig_point_struct = 33;
constexpr int32_t coord_trans_struct = 35;
// This is 0x40000000, a flag combined with an element type in the low bits: a dense float matrix
// has type 0x40000004. The sparse forms add 0x00100000 for compressed columns and 0x00200000 for
// compressed rows. Comparing a tag's whole type with one of these constants fails until the
// element bits are masked off.
constexpr int32_t matrix = 1073741824;
constexpr int32_t matrix_ccs = 1074790400;
constexpr int32_t matrix_rcs = 1075838976;
}  // namespace type
namespace coord {
// Positions can be combined only within one frame; a coordinate transformation record names the
// frame it starts from and the one it leads to.
constexpr int32_t unknown = 0;
constexpr int32_t device = 1;
constexpr int32_t head = 4;
constexpr int32_t mri = 5;
// The CTF frames have numbers of their own, 1001 and 1004 beside 1 and 4, because their axes and
// origin differ from those of device and head.
constexpr int32_t ctf_device = 1001;
constexpr int32_t ctf_head = 1004;
constexpr int32_t mri_voxel = 2001;
constexpr int32_t ras = 2002;
constexpr int32_t mni_tal = 2003;
constexpr int32_t fs_tal = 2006;
}  // namespace coord
namespace ch {
// The kind also decides the display scale in zor_SetChanProp: MEG depends on the coil type, EEG
// takes 1e6, and the remaining kinds here, ref_meg and seeg included, take 1.
constexpr int32_t meg = 1;
constexpr int32_t ref_meg = 301;
constexpr int32_t eeg = 2;
constexpr int32_t seeg = 802;
constexpr int32_t dbs = 803;
constexpr int32_t ecog = 902;
constexpr int32_t fnirs = 1100;
}  // namespace ch
}  // namespace zor_kind

#endif
