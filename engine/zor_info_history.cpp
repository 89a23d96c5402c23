// The processing history of the measurement info (zor_info_parts.h): the
// records of the first processing-history block, each with the MaxFilter
// parts (SSS, tSSS, cross-talk, fine calibration) of its own blocks.
#include <string>
#include <utility>

#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"

namespace zor_decode {

using namespace zor_kind;

// Builds one struct per processing record in two passes: the record's own tags through
// record_table, then its MaxFilter parts under "max_info" and its count of ias blocks under "ias".
ZorValue read_history(Reader &R) {
    using F = Field;
    const std::vector<F> record_table = {{tag::parent_file_id, "parent_file_id", 'v'}, {tag::block_id, "block_id", 'v'},
                                         {tag::parent_block_id, "parent_block_id", 'v'}, {tag::meas_date, "date", 'v'},
                                         {tag::experimenter, "experimenter", 'v'},       {tag::creator, "creator", 'v'}};
    struct Part {
        const char *name;
        int32_t block;
        std::vector<F> table;
    };
    // Both sss_info and max_st read tag::sss_job as "job"; the block each table is tied to keeps
    // the two apart.
    const std::vector<Part> parts = {
        {"sss_info", block::sss_info,
         {{tag::sss_job, "job", 's'}, {tag::sss_frame, "frame", 's'}, {tag::sss_origin, "origin", 'v'},
          {tag::sss_ord_in, "in_order", 's'}, {tag::sss_ord_out, "out_order", 's'}, {tag::sss_nmag, "nchan", 's'},
          {tag::sss_components, "components", 'v'}, {tag::sss_nfree, "nfree", 's'},
          {tag::hpi_fit_good_limit, "hpi_g_limit", 's'}, {tag::hpi_fit_dist_limit, "hpi_dist_limit", 's'}}},
        {"max_st", block::sss_st_info,
         {{tag::sss_job, "job", 's'}, {tag::sss_st_corr, "subspcorr", 's'}, {tag::sss_st_length, "buflen", 's'}}},
        {"sss_ctc", block::channel_decoupler,
         {{tag::block_id, "block_id", 'v'}, {tag::meas_date, "date", 'v'}, {tag::creator, "creator", 'v'},
          {tag::decoupler_matrix, "decoupler", 'v'}, {tag::proj_item_ch_name_list, "proj_items_chs", 'v'}}},
        {"sss_cal", block::sss_cal, {{tag::sss_cal_chans, "cal_chans", 'v'}, {tag::sss_cal_corrs, "cal_corrs", 'v'}}}};
    Keys names;
    for (const F &f : record_table) names.push_back(f.name);
    names.push_back("max_info");
    names.push_back("ias");
    // The field names are set before any record is read, so a file without a history still returns
    // a 0-by-0 struct with the same fields as a filled one.
    ZorValue history = ZorValue::structs(names, 0, 0);
    const int64_t top = R.first_block(block::processing_history);
    if (top < 0) return history;
    for (int64_t rec : R.blocks({block::processing_record}, top)) {
        ZorValue r = read_fields(R, {rec}, record_table);
        ZorValue info = ZorValue::record({});
        for (const Part &p : parts) {
            const int64_t first = R.first_block(p.block, rec);
            // Taken before the test for a missing block, so every record gets all four part
            // fields, in the order of parts.
            ZorValue &slot = info[p.name];
            if (first < 0) continue;
            std::vector<int> found;
            ZorValue v = read_fields(R, {first}, p.table, &found);
            // A block that is present but yields none of its table's tags is treated like a
            // missing one. Only one block is passed, so its count is found[0].
            if (found[0] > 0) slot = std::move(v);
        }
        ZorValue &ctc = info["sss_ctc"];
        if (!ctc.is_empty()) {
            ZorValue &chs = ctc["proj_items_chs"];
            if (chs.kind == ZorValue::kChar) {
                // The list may end in zero bytes: the last name ends at the first.
                Names n = split(chs.text, true);
                // With a last name "A1" followed by two zero bytes, z is 2 and "A1" is kept.
                const size_t z = n.back().s.find('\0');
                if (z != std::string::npos) n.back() = {n.back().s.substr(0, z), false};
                chs = names_value(n);
            }
        }
        // ctc and chs refer into info, so the move has to come after the channel list is
        // rewritten.
        r["max_info"] = std::move(info);
        const int64_t nias = static_cast<int64_t>(R.blocks({block::ias}, rec).size());
        // Only the number of ias blocks is kept: three of them give a 1-by-3 struct without
        // fields.
        r["ias"] = ZorValue::structs({}, 1, nias);
        history.append(std::move(r));
    }
    return history;
}

}  // namespace zor_decode
