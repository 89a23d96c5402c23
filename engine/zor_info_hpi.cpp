// The HPI parts of the measurement info (zor_info_parts.h): the fit
// results with their digitized points, the HPI measurements with their
// coils, and the one HPI subsystem.
#include <utility>

#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"

namespace zor_decode {

using namespace zor_kind;

// Fills three outputs from the blocks under mi. Results and measurements keep their field names
// even when there are no blocks, while a missing subsystem gives an empty value.
void read_hpi(Reader &R, int64_t mi, ZorValue *results, ZorValue *meas, ZorValue *subsystem) {
    using F = Field;
    const std::vector<F> result_table = {{tag::hpi_digitization_order, "order", 'v'}, {tag::hpi_coils_used, "used", 'v'},
                                         {tag::hpi_coil_moments, "moments", 'v'},      {tag::hpi_fit_goodness, "goodness", 'v'},
                                         {tag::hpi_fit_good_limit, "good_limit", 's'}, {tag::hpi_fit_dist_limit, "dist_limit", 's'},
                                         {tag::hpi_fit_accept, "accept", 's'},         {tag::coord_trans, "coord_trans", 'v'}};
    const std::vector<F> meas_table = {{tag::creator, "creator", 'v'},      {tag::sfreq, "sfreq", 's'},
                                       {tag::nchan, "nchan", 's'},          {tag::nave, "nave", 's'},
                                       {tag::hpi_ncoil, "ncoil", 's'},      {tag::first_sample, "first_samp", 's'},
                                       {tag::last_sample, "last_samp", 's'}};
    // Coils under a measurement use this table; coils under the subsystem are the same block kind
    // but use bits_table.
    const std::vector<F> coil_table = {{tag::hpi_coil_no, "number", 's'},
                                       {tag::epoch, "epoch", 'v'},
                                       {tag::hpi_slopes, "slopes", 'v'},
                                       {tag::hpi_corr_coeff, "corr_coeff", 'v'},
                                       {tag::hpi_coil_freq, "coil_freq", 's'}};
    const std::vector<F> sub_table = {{tag::hpi_ncoil, "ncoil", 's'}, {tag::event_channel, "event_channel", 'v'}};
    const std::vector<F> bits_table = {{tag::event_bits, "event_bits", 'v'}};
    const std::vector<int64_t> res = R.blocks({block::hpi_result}, mi);
    const std::vector<int64_t> mb = R.blocks({block::hpi_meas}, mi);
    // "dig_points" is not a tag of result_table, so it is named by hand and stands first, ahead of
    // the table's fields.
    Keys rnames = {"dig_points"};
    for (const F &f : result_table) rnames.push_back(f.name);
    if (res.empty()) {
        *results = ZorValue::structs(rnames, 0, 0);
    } else {
        ZorValue v = read_fields(R, res, result_table);
        // read_fields returns only the table's fields, so a second struct with "dig_points" in
        // front is made, with one element per result block: two blocks give 1-by-2.
        ZorValue out = ZorValue::structs(rnames, 1, static_cast<int64_t>(res.size()));
        for (size_t j = 0; j < res.size(); ++j) {
            const int64_t e = static_cast<int64_t>(j);
            // The points get frame 0 (unknown) here, whereas isotrak_dig uses the frame its block
            // states, or head.
            out.at(e, "dig_points") = R.dig_points(R.own(res[j], tag::dig_point), coord::unknown);
            // Element j of v belongs to res[j], so both structs share one index; v is not used
            // afterwards and its values can be moved.
            for (const F &f : result_table) out.at(e, f.name) = std::move(v.at(e, f.name));
        }
        *results = std::move(out);
    }
    Keys mnames;
    for (const F &f : meas_table) mnames.push_back(f.name);
    // Added last, which matches the filled case, where the coils are attached after the table's
    // fields.
    mnames.push_back("hpi_coils");
    if (mb.empty()) {
        *meas = ZorValue::structs(mnames, 0, 0);
    } else {
        *meas = read_fields(R, mb, meas_table);
        // The search is limited to mb[j], so each measurement gets its own coils only.
        for (size_t j = 0; j < mb.size(); ++j)
            meas->at(static_cast<int64_t>(j), "hpi_coils") = read_fields(R, R.blocks({block::hpi_coil}, mb[j]), coil_table);
    }
    *subsystem = ZorValue::empty();
    // A negative index means there is no subsystem to read, and the empty value set above stays.
    const int64_t sub = R.only_block(block::hpi_subsystem, mi);
    if (sub >= 0) {
        // MNE gathers the coils while it goes through the block's own tags,
        // so a block without tags of its own gives none.
        std::vector<int64_t> coils = R.blocks({block::hpi_coil}, sub);
        if (R.own(sub).empty()) coils.clear();
        *subsystem = read_fields(R, {sub}, sub_table);
        (*subsystem)["hpi_coils"] = read_fields(R, coils, bits_table);
    }
}

}  // namespace zor_decode
