// The FIFF block kinds, tag kinds, data types, coordinate frames and
// channel kinds that the engine's info decoder uses, under the names of the
// toolbox's table (toolbox/private/base_kinds.m). Both tables hold the same
// numbers (a C++ keyword gets a trailing underscore: type::int_):
// test_tb_engine_info compares every entry of zor_InfoKinds with
// base_kinds, so neither can drift.
#ifndef ZOR_INFO_KINDS_H
#define ZOR_INFO_KINDS_H

#include <cstdint>

namespace zor_kind {
namespace block {
// Block kinds are for the block searches (blocks, first_block, only_block), tag kinds for tags
// inside a block. The numbers overlap: 100 is block::meas and also tag::file_id, 501 is
// block::channel_decoupler and also tag::proj_name. All are int32_t, so the compiler does not
// notice a mix-up; keep the group name in front.
constexpr int32_t raw_data = 102;
constexpr int32_t continuous_data = 112;
constexpr int32_t ias_raw_data = 119;
// meas_block demands exactly one of these, and exactly one meas_info inside it. Zero or two of
// either ends the read with zor:wrongKind.
constexpr int32_t meas = 100;
constexpr int32_t meas_info = 101;
// Subject, device and helium go through one loop in read_meas; a kind for which only_block finds
// nothing gives an empty field, not an error.
constexpr int32_t subject = 106;
constexpr int32_t isotrak = 107;
constexpr int32_t hpi_meas = 108;
// Besides the fit results, read_meas looks here for the device-to-head and CTF-head-to-head
// transforms when the info block lacks either of them.
constexpr int32_t hpi_result = 109;
// Occurs under two parents, hpi_meas and hpi_subsystem, with different fields read from each.
// read_hpi therefore always names the parent when it searches for coils.
constexpr int32_t hpi_coil = 110;
// Not the channel records that read_meas counts: those are tags of kind tag::ch_info (203), which
// sit directly in the info block.
constexpr int32_t ch_info = 113;
constexpr int32_t events = 115;
// The block has the same name as one of the tags in it: block 117 holds tag::dacq_pars (150) and
// tag::dacq_stim (151).
constexpr int32_t dacq_pars = 117;
constexpr int32_t hpi_subsystem = 121;
constexpr int32_t device = 124;
constexpr int32_t helium = 125;
constexpr int32_t proj = 313;
constexpr int32_t proj_item = 314;
// read_history enters the first block of this kind and reads the processing_record blocks (901)
// below it.
constexpr int32_t processing_history = 900;
constexpr int32_t processing_record = 901;
// Appears in the info as "sss_ctc", although its name lacks the sss prefix of the other MaxFilter
// parts.
constexpr int32_t channel_decoupler = 501;
constexpr int32_t sss_info = 502;
constexpr int32_t sss_cal = 503;
// Appears in the info as "max_st".
constexpr int32_t sss_st_info = 504;
// Counted per processing record by read_history. It is a different kind from ias_raw_data (119).
constexpr int32_t ias = 510;
constexpr int32_t mne_named_matrix = 357;
constexpr int32_t mne_bad_channels = 359;
constexpr int32_t mne_ctf_comp_data = 371;
// From here to mne_ica the kinds are listed in zor_InfoKinds near its end, after the type entries,
// not beside the other blocks. Look there before adding one, to avoid a duplicate entry.
constexpr int32_t evoked = 104;
constexpr int32_t epochs_old = 122;
constexpr int32_t bem = 310;
constexpr int32_t mne_source_space = 351;
constexpr int32_t mne_forward_solution = 352;
constexpr int32_t mne_cov = 355;
constexpr int32_t mne_inverse_solution = 356;
constexpr int32_t mne_events = 361;
constexpr int32_t mne_morph_map = 362;
constexpr int32_t mne_epochs = 373;
constexpr int32_t mne_ica = 374;
}  // namespace block
namespace tag {
// read_meas mostly takes the last tag of a kind in a block, so two constants of this group with
// one number would read the same tag.
constexpr int32_t data_buffer = 300;
constexpr int32_t data_skip = 301;
// Accepted as an id only when the tag holds at least 20 bytes. The last such tag at the top level
// wins, and it also serves as the measurement id when no block or parent id is found.
constexpr int32_t file_id = 100;
constexpr int32_t block_id = 103;
// In FIFF the data of a block_start tag is the block kind, so a number from the block group is the
// content of this tag, not its kind.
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
// Required in the info block, and its value must equal the number of ch_info tags there: 306 with
// 305 records fails with zor:badStructure. HPI measurement blocks have an nchan of their own,
// which is read separately.
constexpr int32_t nchan = 200;
// Required in the info block as well, even when only the head is asked for, since the test for it
// comes before that early return.
constexpr int32_t sfreq = 201;
constexpr int32_t ch_info = 203;
// Read in several places: the info itself, history records, the cross-talk part and the helium
// record. In the info a tag with one number gets 0 as its second, so 1200000000 becomes
// (1200000000, 0).
constexpr int32_t meas_date = 204;
// Ends up in the info as "description".
constexpr int32_t comment = 206;
constexpr int32_t nave = 207;
constexpr int32_t first_sample = 208;
constexpr int32_t last_sample = 209;
constexpr int32_t experimenter = 212;
// Found in the Isotrak block and in HPI result blocks; the caller of dig_points supplies the
// frame.
constexpr int32_t dig_point = 213;
constexpr int32_t hpi_slopes = 215;
constexpr int32_t hpi_ncoil = 216;
// The default depends on sfreq: at 1000 Hz a missing value becomes 500, while a missing highpass
// becomes 0.
constexpr int32_t lowpass = 219;
// Among the info block's own tags a later transform replaces an earlier one, and a head-to-device
// one sets invert_dev_head. In the HPI result block the first match is kept instead, and
// head-to-device is not taken.
constexpr int32_t coord_trans = 222;
constexpr int32_t highpass = 223;
constexpr int32_t hpi_corr_coeff = 226;
constexpr int32_t name = 233;
constexpr int32_t line_freq = 235;
constexpr int32_t gantry_angle = 282;
// Its meaning depends on the block: "coil_freq" in an HPI coil, but a custom-reference flag in the
// info block. If that block holds both this kind and mne_custom_ref, the later tag decides.
constexpr int32_t hpi_coil_freq = 236;
constexpr int32_t hpi_coil_moments = 240;
constexpr int32_t hpi_fit_goodness = 241;
constexpr int32_t hpi_fit_accept = 242;
// Read under two names: "good_limit" in an HPI result and "hpi_g_limit" in sss_info. The distance
// limit below is likewise "dist_limit" and "hpi_dist_limit".
constexpr int32_t hpi_fit_good_limit = 243;
constexpr int32_t hpi_fit_dist_limit = 244;
constexpr int32_t hpi_coil_no = 245;
constexpr int32_t hpi_coils_used = 246;
constexpr int32_t hpi_digitization_order = 247;
constexpr int32_t ch_scan_no = 250;
constexpr int32_t ch_logical_no = 251;
constexpr int32_t ch_kind = 252;
constexpr int32_t ch_range = 253;
constexpr int32_t ch_cal = 254;
constexpr int32_t ch_loc = 255;
constexpr int32_t ch_unit = 256;
constexpr int32_t ch_unit_mul = 257;
constexpr int32_t ch_dacq_name = 258;
// Lies apart from the other channel fields (250 to 258), so a range test on those numbers would
// miss it.
constexpr int32_t ch_coil_type = 350;
// Close to data_buffer (300) and data_skip (301) in number, but read_hpi reads it as a field of an
// HPI coil.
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
// The plural kind (600) comes from events blocks; the singular event_channel (602) comes from the
// HPI subsystem. One letter separates them in the code.
constexpr int32_t event_channels = 600;
constexpr int32_t event_list = 601;
constexpr int32_t event_channel = 602;
constexpr int32_t event_bits = 603;
constexpr int32_t proj_item_kind = 3411;
constexpr int32_t proj_item_nvec = 3414;
constexpr int32_t proj_item_vectors = 3415;
// Also holds the channel list of the cross-talk part, where read_history splits it into names and
// cuts trailing zero bytes.
constexpr int32_t proj_item_ch_name_list = 3417;
constexpr int32_t xplotter_layout = 3501;
constexpr int32_t mne_row_names = 3502;
constexpr int32_t mne_col_names = 3503;
constexpr int32_t mne_nrow = 3504;
constexpr int32_t mne_ncol = 3505;
// In the Isotrak block this gives the frame of the digitized points; without it isotrak_frame
// answers head (4).
constexpr int32_t mne_coord_frame = 3506;
constexpr int32_t mne_ch_name_list = 3507;
constexpr int32_t mne_proj_item_active = 3560;
constexpr int32_t mne_event_list = 3561;
// When neither this nor the older kind is there, custom_ref_applied is 0, not empty.
constexpr int32_t mne_custom_ref = 3567;
constexpr int32_t mne_ctf_comp_kind = 3580;
constexpr int32_t mne_ctf_comp_data = 3581;
constexpr int32_t mne_ctf_comp_calibrated = 3582;
constexpr int32_t mne_ica_pca_explained_var = 3605;
constexpr int32_t mne_kit_system_id = 3612;
constexpr int32_t sss_frame = 263;
constexpr int32_t sss_job = 264;
constexpr int32_t sss_origin = 265;
constexpr int32_t sss_ord_in = 266;
constexpr int32_t sss_ord_out = 267;
// Stored as "nchan" in sss_info, which is not the info's own channel count.
constexpr int32_t sss_nmag = 268;
constexpr int32_t sss_components = 269;
constexpr int32_t sss_cal_chans = 270;
constexpr int32_t sss_cal_corrs = 271;
constexpr int32_t sss_st_corr = 272;
// Belongs to sss_info, although it stands between the two max_st kinds, sss_st_corr (272) and
// sss_st_length (279).
constexpr int32_t sss_nfree = 278;
constexpr int32_t sss_st_length = 279;
constexpr int32_t decoupler_matrix = 800;
}  // namespace tag
namespace type {
constexpr int32_t byte = 1;
constexpr int32_t short_ = 2;
constexpr int32_t int_ = 3;
constexpr int32_t float_ = 4;
constexpr int32_t double_ = 5;
constexpr int32_t julian = 6;
constexpr int32_t ushort = 7;
constexpr int32_t uint = 8;
constexpr int32_t string = 10;
constexpr int32_t dau_pack16 = 16;
constexpr int32_t id_struct = 31;
constexpr int32_t dig_point_struct = 33;
constexpr int32_t coord_trans_struct = 35;
// This is 2^30, a single bit above all the element types, so the two can be combined: with float_
// (4) it makes 1073741828, and the low bits still give the element type. It fits int32_t.
constexpr int32_t matrix = 1073741824;
}  // namespace type
namespace coord {
// Used by read_hpi for the points of a fit result. Being 0, it must not be taken for a missing
// frame.
constexpr int32_t unknown = 0;
constexpr int32_t device = 1;
// The default frame of the Isotrak points, and the target of both the dev_head and ctf_head
// transforms.
constexpr int32_t head = 4;
constexpr int32_t ctf_device = 1001;
constexpr int32_t ctf_head = 1004;
}  // namespace coord
namespace ch {
constexpr int32_t meg = 1;
// Reference channels have their own kind, so a test for meg alone does not include them.
constexpr int32_t ref_meg = 301;
constexpr int32_t eeg = 2;
constexpr int32_t seeg = 802;
constexpr int32_t dbs = 803;
constexpr int32_t ecog = 902;
constexpr int32_t fnirs = 1100;
}  // namespace ch
}  // namespace zor_kind

// Every entry above as {group, name, value}, for the check against the
// toolbox's table.
struct ZorKindEntry {
    // Group and name together make the key, since a name may occur in two groups: "ch_info" is 113
    // as a block and 203 as a tag, "device" is 124 as a block and 1 as a frame. Both pointers
    // refer to string literals, which live as long as the program.
    const char *group, *name;
    int32_t value;
};
// Filled by hand: a constant added above without an entry here still compiles but escapes the
// comparison. Values are taken from the constants, so a changed number shows up by itself. Names
// follow the toolbox, hence "short" for short_. As a namespace-scope constexpr it has internal
// linkage, so several sources may include it.
constexpr ZorKindEntry zor_InfoKinds[] = {
    {"block", "raw_data", zor_kind::block::raw_data},
    {"block", "continuous_data", zor_kind::block::continuous_data},
    {"block", "ias_raw_data", zor_kind::block::ias_raw_data},
    {"tag", "data_buffer", zor_kind::tag::data_buffer},
    {"tag", "data_skip", zor_kind::tag::data_skip},
    {"block", "meas", zor_kind::block::meas},
    {"block", "meas_info", zor_kind::block::meas_info},
    {"block", "subject", zor_kind::block::subject},
    {"block", "isotrak", zor_kind::block::isotrak},
    {"block", "hpi_meas", zor_kind::block::hpi_meas},
    {"block", "hpi_result", zor_kind::block::hpi_result},
    {"block", "hpi_coil", zor_kind::block::hpi_coil},
    {"block", "ch_info", zor_kind::block::ch_info},
    {"block", "events", zor_kind::block::events},
    {"block", "dacq_pars", zor_kind::block::dacq_pars},
    {"block", "hpi_subsystem", zor_kind::block::hpi_subsystem},
    {"block", "device", zor_kind::block::device},
    {"block", "helium", zor_kind::block::helium},
    {"block", "proj", zor_kind::block::proj},
    {"block", "proj_item", zor_kind::block::proj_item},
    {"block", "processing_history", zor_kind::block::processing_history},
    {"block", "processing_record", zor_kind::block::processing_record},
    {"block", "channel_decoupler", zor_kind::block::channel_decoupler},
    {"block", "sss_info", zor_kind::block::sss_info},
    {"block", "sss_cal", zor_kind::block::sss_cal},
    {"block", "sss_st_info", zor_kind::block::sss_st_info},
    {"block", "ias", zor_kind::block::ias},
    {"block", "mne_named_matrix", zor_kind::block::mne_named_matrix},
    {"block", "mne_bad_channels", zor_kind::block::mne_bad_channels},
    {"block", "mne_ctf_comp_data", zor_kind::block::mne_ctf_comp_data},
    {"tag", "file_id", zor_kind::tag::file_id},
    {"tag", "block_id", zor_kind::tag::block_id},
    {"tag", "block_start", zor_kind::tag::block_start},
    {"tag", "block_end", zor_kind::tag::block_end},
    {"tag", "parent_file_id", zor_kind::tag::parent_file_id},
    {"tag", "parent_block_id", zor_kind::tag::parent_block_id},
    {"tag", "creator", zor_kind::tag::creator},
    {"tag", "dacq_pars", zor_kind::tag::dacq_pars},
    {"tag", "dacq_stim", zor_kind::tag::dacq_stim},
    {"tag", "device_type", zor_kind::tag::device_type},
    {"tag", "device_model", zor_kind::tag::device_model},
    {"tag", "device_serial", zor_kind::tag::device_serial},
    {"tag", "device_site", zor_kind::tag::device_site},
    {"tag", "he_level_raw", zor_kind::tag::he_level_raw},
    {"tag", "helium_level", zor_kind::tag::helium_level},
    {"tag", "orig_file_guid", zor_kind::tag::orig_file_guid},
    {"tag", "utc_offset", zor_kind::tag::utc_offset},
    {"tag", "nchan", zor_kind::tag::nchan},
    {"tag", "sfreq", zor_kind::tag::sfreq},
    {"tag", "ch_info", zor_kind::tag::ch_info},
    {"tag", "meas_date", zor_kind::tag::meas_date},
    {"tag", "comment", zor_kind::tag::comment},
    {"tag", "nave", zor_kind::tag::nave},
    {"tag", "first_sample", zor_kind::tag::first_sample},
    {"tag", "last_sample", zor_kind::tag::last_sample},
    {"tag", "experimenter", zor_kind::tag::experimenter},
    {"tag", "dig_point", zor_kind::tag::dig_point},
    {"tag", "hpi_slopes", zor_kind::tag::hpi_slopes},
    {"tag", "hpi_ncoil", zor_kind::tag::hpi_ncoil},
    {"tag", "lowpass", zor_kind::tag::lowpass},
    {"tag", "coord_trans", zor_kind::tag::coord_trans},
    {"tag", "highpass", zor_kind::tag::highpass},
    {"tag", "hpi_corr_coeff", zor_kind::tag::hpi_corr_coeff},
    {"tag", "name", zor_kind::tag::name},
    {"tag", "line_freq", zor_kind::tag::line_freq},
    {"tag", "gantry_angle", zor_kind::tag::gantry_angle},
    {"tag", "hpi_coil_freq", zor_kind::tag::hpi_coil_freq},
    {"tag", "hpi_coil_moments", zor_kind::tag::hpi_coil_moments},
    {"tag", "hpi_fit_goodness", zor_kind::tag::hpi_fit_goodness},
    {"tag", "hpi_fit_accept", zor_kind::tag::hpi_fit_accept},
    {"tag", "hpi_fit_good_limit", zor_kind::tag::hpi_fit_good_limit},
    {"tag", "hpi_fit_dist_limit", zor_kind::tag::hpi_fit_dist_limit},
    {"tag", "hpi_coil_no", zor_kind::tag::hpi_coil_no},
    {"tag", "hpi_coils_used", zor_kind::tag::hpi_coils_used},
    {"tag", "hpi_digitization_order", zor_kind::tag::hpi_digitization_order},
    {"tag", "ch_scan_no", zor_kind::tag::ch_scan_no},
    {"tag", "ch_logical_no", zor_kind::tag::ch_logical_no},
    {"tag", "ch_kind", zor_kind::tag::ch_kind},
    {"tag", "ch_range", zor_kind::tag::ch_range},
    {"tag", "ch_cal", zor_kind::tag::ch_cal},
    {"tag", "ch_loc", zor_kind::tag::ch_loc},
    {"tag", "ch_unit", zor_kind::tag::ch_unit},
    {"tag", "ch_unit_mul", zor_kind::tag::ch_unit_mul},
    {"tag", "ch_dacq_name", zor_kind::tag::ch_dacq_name},
    {"tag", "ch_coil_type", zor_kind::tag::ch_coil_type},
    {"tag", "epoch", zor_kind::tag::epoch},
    {"tag", "subj_id", zor_kind::tag::subj_id},
    {"tag", "subj_first_name", zor_kind::tag::subj_first_name},
    {"tag", "subj_middle_name", zor_kind::tag::subj_middle_name},
    {"tag", "subj_last_name", zor_kind::tag::subj_last_name},
    {"tag", "subj_birth_day", zor_kind::tag::subj_birth_day},
    {"tag", "subj_sex", zor_kind::tag::subj_sex},
    {"tag", "subj_hand", zor_kind::tag::subj_hand},
    {"tag", "subj_weight", zor_kind::tag::subj_weight},
    {"tag", "subj_height", zor_kind::tag::subj_height},
    {"tag", "subj_his_id", zor_kind::tag::subj_his_id},
    {"tag", "proj_id", zor_kind::tag::proj_id},
    {"tag", "proj_name", zor_kind::tag::proj_name},
    {"tag", "event_channels", zor_kind::tag::event_channels},
    {"tag", "event_list", zor_kind::tag::event_list},
    {"tag", "event_channel", zor_kind::tag::event_channel},
    {"tag", "event_bits", zor_kind::tag::event_bits},
    {"tag", "proj_item_kind", zor_kind::tag::proj_item_kind},
    {"tag", "proj_item_nvec", zor_kind::tag::proj_item_nvec},
    {"tag", "proj_item_vectors", zor_kind::tag::proj_item_vectors},
    {"tag", "proj_item_ch_name_list", zor_kind::tag::proj_item_ch_name_list},
    {"tag", "xplotter_layout", zor_kind::tag::xplotter_layout},
    {"tag", "mne_row_names", zor_kind::tag::mne_row_names},
    {"tag", "mne_col_names", zor_kind::tag::mne_col_names},
    {"tag", "mne_nrow", zor_kind::tag::mne_nrow},
    {"tag", "mne_ncol", zor_kind::tag::mne_ncol},
    {"tag", "mne_coord_frame", zor_kind::tag::mne_coord_frame},
    {"tag", "mne_ch_name_list", zor_kind::tag::mne_ch_name_list},
    {"tag", "mne_proj_item_active", zor_kind::tag::mne_proj_item_active},
    {"tag", "mne_custom_ref", zor_kind::tag::mne_custom_ref},
    {"tag", "mne_ctf_comp_kind", zor_kind::tag::mne_ctf_comp_kind},
    {"tag", "mne_ctf_comp_data", zor_kind::tag::mne_ctf_comp_data},
    {"tag", "mne_ctf_comp_calibrated", zor_kind::tag::mne_ctf_comp_calibrated},
    {"tag", "mne_ica_pca_explained_var", zor_kind::tag::mne_ica_pca_explained_var},
    {"tag", "mne_kit_system_id", zor_kind::tag::mne_kit_system_id},
    {"tag", "sss_frame", zor_kind::tag::sss_frame},
    {"tag", "sss_job", zor_kind::tag::sss_job},
    {"tag", "sss_origin", zor_kind::tag::sss_origin},
    {"tag", "sss_ord_in", zor_kind::tag::sss_ord_in},
    {"tag", "sss_ord_out", zor_kind::tag::sss_ord_out},
    {"tag", "sss_nmag", zor_kind::tag::sss_nmag},
    {"tag", "sss_components", zor_kind::tag::sss_components},
    {"tag", "sss_cal_chans", zor_kind::tag::sss_cal_chans},
    {"tag", "sss_cal_corrs", zor_kind::tag::sss_cal_corrs},
    {"tag", "sss_st_corr", zor_kind::tag::sss_st_corr},
    {"tag", "sss_nfree", zor_kind::tag::sss_nfree},
    {"tag", "sss_st_length", zor_kind::tag::sss_st_length},
    {"tag", "decoupler_matrix", zor_kind::tag::decoupler_matrix},
    {"type", "byte", zor_kind::type::byte},
    {"type", "short", zor_kind::type::short_},
    {"type", "int", zor_kind::type::int_},
    {"type", "float", zor_kind::type::float_},
    {"type", "double", zor_kind::type::double_},
    {"type", "julian", zor_kind::type::julian},
    {"type", "ushort", zor_kind::type::ushort},
    {"type", "uint", zor_kind::type::uint},
    {"type", "string", zor_kind::type::string},
    {"type", "dau_pack16", zor_kind::type::dau_pack16},
    {"type", "id_struct", zor_kind::type::id_struct},
    {"block", "evoked", zor_kind::block::evoked},
    {"block", "epochs_old", zor_kind::block::epochs_old},
    {"block", "bem", zor_kind::block::bem},
    {"block", "mne_source_space", zor_kind::block::mne_source_space},
    {"block", "mne_forward_solution", zor_kind::block::mne_forward_solution},
    {"block", "mne_cov", zor_kind::block::mne_cov},
    {"block", "mne_inverse_solution", zor_kind::block::mne_inverse_solution},
    {"block", "mne_events", zor_kind::block::mne_events},
    {"block", "mne_morph_map", zor_kind::block::mne_morph_map},
    {"block", "mne_epochs", zor_kind::block::mne_epochs},
    {"block", "mne_ica", zor_kind::block::mne_ica},
    {"tag", "mne_event_list", zor_kind::tag::mne_event_list},
    {"type", "dig_point_struct", zor_kind::type::dig_point_struct},
    {"type", "coord_trans_struct", zor_kind::type::coord_trans_struct},
    {"type", "matrix", zor_kind::type::matrix},
    {"coord", "unknown", zor_kind::coord::unknown},
    {"coord", "device", zor_kind::coord::device},
    {"coord", "head", zor_kind::coord::head},
    {"coord", "ctf_device", zor_kind::coord::ctf_device},
    {"coord", "ctf_head", zor_kind::coord::ctf_head},
    {"ch", "meg", zor_kind::ch::meg},
    {"ch", "ref_meg", zor_kind::ch::ref_meg},
    {"ch", "eeg", zor_kind::ch::eeg},
    {"ch", "seeg", zor_kind::ch::seeg},
    {"ch", "dbs", zor_kind::ch::dbs},
    {"ch", "ecog", zor_kind::ch::ecog},
    {"ch", "fnirs", zor_kind::ch::fnirs},
};

#endif
