// The projectors of the measurement info (zor_info_parts.h): the items of
// the first projector block, each with its vectors in the stored shape or
// turned round to one row a vector.
#include <utility>

#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"

namespace zor_decode {

using namespace zor_kind;

// Without a projector block the 0 x 0 list itself is returned. With one, each item block appends
// one record, and a broken item ends the whole read through R.fail instead of being skipped.
ZorValue read_projs(Reader &R, int64_t parent, const Mapping &mapping) {
    ZorValue projs = ZorValue::structs({"desc", "kind", "active", "col_names", "data", "explained_var"}, 0, 0);
    const int64_t pb = R.first_block(block::proj, parent);
    if (pb < 0) return projs;
    const std::vector<int64_t> items = R.blocks({block::proj_item}, pb);
    for (int64_t b : items) {
        const Tags tags = R.own(b);
        auto one = [&](int32_t k) { return R.first_of(tags, k); };
        int64_t desc = one(tag::comment);
        // The comment tag wins; the name tag stands in only when there is no comment, so the
        // description is lacking only if both are.
        if (desc < 0) desc = one(tag::name);
        const struct {
            int64_t tag;
            const char *what;
        } need[] = {{desc, "description"},
                    {one(tag::proj_item_kind), "kind"},
                    {one(tag::proj_item_nvec), "number of vectors"},
                    {one(tag::proj_item_ch_name_list), "channel list"},
                    {one(tag::proj_item_vectors), "vectors"}};
        // Checked here together, so that the reads below can use these tag indices without testing
        // for a negative one.
        for (const auto &r : need)
            if (r.tag < 0) R.fail("zor:badStructure", "a projector item lacks its %s", r.what);
        const double kind = tag_number(R, one(tag::proj_item_kind), "projector kind", nullptr);
        const double nvec = tag_number(R, one(tag::proj_item_nvec), "number of vectors", nullptr);
        Names names = split(R.text_of(one(tag::proj_item_ch_name_list)));
        std::vector<int64_t> dims;
        std::vector<double> v;
        R.dense(one(tag::proj_item_vectors), &dims, &v);
        if (dims.size() != 2) R.fail("zor:badStructure", "projector vectors are not a 2-D matrix");
        // Stored nvec x ncol; a matrix stored ncol x nvec is turned round.
        int64_t rows = dims[0], cols = dims[1];
        // Both sizes must fit the other way round: with 306 names and nvec 2, dims {306, 2} become
        // rows 2 and cols 306, while dims {2, 306} stay as they are.
        bool turned = static_cast<size_t>(dims[0]) == names.size() && static_cast<double>(dims[1]) == nvec;
        if (turned) std::swap(rows, cols);
        // Tested after the swap, so cols is the channel count in either orientation.
        if (static_cast<size_t>(cols) != names.size())
            R.fail("zor:badStructure", "a projector has %lld channel names for %lld columns",
                   static_cast<long long>(names.size()), static_cast<long long>(cols));
        // Stored row by row; turned round, its rows are the result's columns.
        std::vector<double> data = turned ? std::move(v) : column_major(rows, cols, v);
        // An item without the active tag is read as inactive.
        const double zero = 0;
        const double active = tag_number(R, one(tag::mne_proj_item_active), "active flag", &zero);
        const int64_t ev = one(tag::mne_ica_pca_explained_var);
        // Replaces names in place, so the count just checked against the columns still holds.
        mapping.rename(&names);
        ZorValue rec = ZorValue::record(projs.fields);
        rec["desc"] = R.text(desc);
        rec["kind"] = ZorValue::scalar(kind);
        rec["active"] = ZorValue::logical(active != 0);
        rec["col_names"] = names_value(names);
        rec["data"] = ZorValue::matrix(rows, cols, std::move(data));
        rec["explained_var"] = R.value(ev, ZorValue::empty());
        projs.append(std::move(rec));
    }
    return projs;
}

}  // namespace zor_decode

using namespace zor_decode;

// With an empty Mapping rename returns at once, so col_names keeps the names as the items store
// them.
bool zor_InfoProjs(const ZorTagTable &t, const ZorTree &tree, int64_t parent, ZorValue *projs, ZorEngineError *err) {
    return with_reader(t, tree, err, [&](Reader &R) {
        *projs = read_projs(R, parent, Mapping());
    });
}
