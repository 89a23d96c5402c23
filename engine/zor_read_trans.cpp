// zor_read_trans: the first coordinate transformation of a FIFF file, as
// mne.read_trans reads it.
#include <cstring>

#include "zor_bigendian.h"
#include "zor_checks.h"
#include "zor_fiff_records.h"
#include "zor_info_kinds.h"
#include "zor_readers.h"

namespace {

double be_float(const uint8_t *p) {
    const uint32_t u = zor_LoadBE32(p);
    float x;
    std::memcpy(&x, &u, 4);
    return x;
}

}  // namespace

// The first coordinate-transformation tag of the file, anywhere in it, as a
// struct: from, to (frame codes) and trans (4 x 4: the rotation stored row
// by row, the translation in the last column, last row 0 0 0 1). A file cut
// short after it gives it with the warning zor:truncated.
bool zor_ReadTrans(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    using namespace zor_kind;
    const ZorTagTable &t = f.table;
    int64_t i = -1;
    for (int64_t k = 0; k < t.ntags() && i < 0; ++k)
        if (t.kind[static_cast<size_t>(k)] == tag::coord_trans) i = k;
    if (!zor_ReaderCutOk(f, i >= 0 && i + 1 != f.cut, "its first coordinate transformation is whole", out, err))
        return false;
    if (i < 0)
        return zor_ReaderFail(f, err, "zor:wrongKind", "the file holds %s, not a coordinate transformation",
                              zor_CheckHolds(t, f.tree).c_str());
    const size_t k = static_cast<size_t>(i);
    if (t.type[k] != type::coord_trans_struct)
        return zor_ReaderFail(f, err, "zor:badStructure",
                              "the transformation at byte %lld is of type %d, not a transformation record",
                              static_cast<long long>(t.fpos[k]), t.type[k]);
    if (t.size[k] < ZOR_TRANS_RECORD_BYTES || t.bpos[k] < 0)
        return zor_ReaderFail(f, err, "zor:badStructure",
                              "the coordinate transformation tag at byte %lld holds %lld bytes, fewer than the %d of "
                              "its record",
                              static_cast<long long>(t.fpos[k]), static_cast<long long>(t.size[k]),
                              ZOR_TRANS_RECORD_BYTES);
    const uint8_t *p = t.B + t.bpos[k] + 16;
    std::vector<double> T(16, 0.0);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) T[static_cast<size_t>(c * 4 + r)] = be_float(p + 8 + 4 * (3 * r + c));
        T[static_cast<size_t>(12 + r)] = be_float(p + 44 + 4 * r);
    }
    T[15] = 1.0;
    ZorValue s = ZorValue::record({"from", "to", "trans"});
    s["from"] = ZorValue::scalar(static_cast<int32_t>(zor_LoadBE32(p)));
    s["to"] = ZorValue::scalar(static_cast<int32_t>(zor_LoadBE32(p + 4)));
    s["trans"] = ZorValue::matrix(4, 4, std::move(T));
    out->value = std::move(s);
    return true;
}
