// zor_read_trans: the first coordinate transformation of a FIFF file, as
// mne.read_trans reads it.
#include "zor_checks.h"
#include "zor_info_kinds.h"
#include "zor_readers.h"

// The first coordinate-transformation tag of the file, anywhere in it, as a
// struct: from, to (frame codes) and trans (4 x 4: the rotation stored row
// by row, the translation in the last column, last row 0 0 0 1). A file cut
// short after it gives it with the warning zor:truncated.
bool zor_ReadTrans(zor_decode::Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    using namespace zor_kind;
    const int64_t i = R.first_in_file(tag::coord_trans);
    if (!zor_ReaderCutOk(f, i >= 0 && i + 1 != f.cut, "its first coordinate transformation is whole", out, err))
        return false;
    if (i < 0)
        return zor_ReaderFail(f, err, "zor:wrongKind", "the file holds %s, not a coordinate transformation",
                              zor_CheckHolds(f.table, f.tree).c_str());
    if (R.type(i) != type::coord_trans_struct)
        R.fail("zor:badStructure", "the transformation at byte %lld is of type %d, not a transformation record",
               R.pos(i), R.type(i));
    out->value = R.trans(i);
    return true;
}
