// zor_read_dig: the digitized points of a FIFF file, as
// mne.channels.read_dig_fif(f).dig and mne.io.read_fiducials read them.
#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"
#include "zor_readers.h"

namespace {

// The file's Isotrak blocks, anywhere in it; a file without one is of
// another kind.
std::vector<int64_t> isotraks(zor_decode::Reader &R, const ZorOpenFile &f) {
    std::vector<int64_t> iso = R.blocks({zor_kind::block::isotrak});
    if (iso.empty())
        R.fail("zor:wrongKind", "no Isotrak block: the file holds %s, not digitized points",
               zor_CheckHolds(f.table, f.tree).c_str());
    return iso;
}

}  // namespace

// The points of the file's one Isotrak block as info.dig holds them; of a
// file with several, none (0 x 0) and the warning zor:multipleIsotrak, as
// MNE reads such a file. The registry checks first that the file is
// complete.
bool zor_ReadDig(zor_decode::Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *) {
    const std::vector<int64_t> iso = isotraks(R, f);
    if (iso.size() > 1) {
        out->warn("zor:multipleIsotrak", "the file holds " + std::to_string(iso.size()) +
                                             " Isotrak blocks: which one holds the points is not known, none is read");
        out->value = zor_decode::isotrak_dig(R, -1);
    } else {
        out->value = zor_decode::isotrak_dig(R, iso[0]);
    }
    return true;
}

// The points of the file's first Isotrak block and their frame: a struct
// of pts (as zor_ReadDig gives them) and coord_frame.
bool zor_ReadFiducials(zor_decode::Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *) {
    const std::vector<int64_t> iso = isotraks(R, f);
    ZorValue v = ZorValue::record({"pts", "coord_frame"});
    v["coord_frame"] = ZorValue::scalar(zor_decode::isotrak_frame(R, iso[0]));
    v["pts"] = zor_decode::isotrak_dig(R, iso[0]);
    out->value = std::move(v);
    return true;
}
