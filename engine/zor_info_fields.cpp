// Blocks of the measurement info read by a table of fields, and a number
// tag read by tag_number's rules (zor_info_parts.h).
#include <cmath>

#include "zor_info_parts.h"

namespace zor_decode {

namespace {

// A 'scalar' field: the first number of a numeric value (a sparse one's
// element (1, 1)); any other value as it is.
ZorValue first(ZorValue v) {
    if ((v.kind == ZorValue::kDouble || v.kind == ZorValue::kLogical) && v.numel() > 1)
        return ZorValue::scalar(v.value());
    if (v.kind == ZorValue::kSparse && v.numel() > 1) {
        const double x = (v.jc.size() > 1 && v.jc[1] > 0 && v.ir[0] == 0) ? v.num[0] : 0.0;   // element (1, 1)
        ZorValue s;
        s.kind = ZorValue::kSparse;
        s.dims = {1, 1};
        s.jc = {0, x != 0 ? 1 : 0};
        if (x != 0) {
            s.ir = {0};
            s.num = {x};
        }
        return s;
    }
    return v;
}

}  // namespace

ZorValue read_fields(Reader &R, const std::vector<int64_t> &blocks, const std::vector<Field> &table,
                     std::vector<int> *found) {
    Keys names;
    for (const Field &f : table) names.push_back(f.name);
    if (found) found->assign(blocks.size(), 0);
    if (blocks.empty()) return ZorValue::structs(names, 0, 0);
    ZorValue s = ZorValue::structs(names, 1, static_cast<int64_t>(blocks.size()));
    for (size_t j = 0; j < blocks.size(); ++j) {
        const Tags tags = R.own(blocks[j]);
        for (const Field &f : table) {
            const int64_t i = R.last_of(tags, f.kind);
            if (i < 0) continue;
            ZorValue v = R.by_type(i);
            s.at(static_cast<int64_t>(j), f.name) = f.rule == 's' ? first(std::move(v)) : std::move(v);
            if (found) ++(*found)[j];
        }
    }
    return s;
}

double tag_number(Reader &R, int64_t i, const char *what, const double *dflt) {
    if (i < 0) {
        if (dflt) return *dflt;
        R.fail("zor:badStructure", "the %s tag is missing", what);
    }
    const std::vector<double> v = R.numbers(i);
    if (v.empty()) R.fail("zor:badStructure", "the %s tag at byte %lld holds no value", what, R.pos(i));
    if (!std::isfinite(v[0])) R.fail("zor:badStructure", "the %s tag at byte %lld holds %g", what, R.pos(i), v[0]);
    return v[0];
}

}  // namespace zor_decode
