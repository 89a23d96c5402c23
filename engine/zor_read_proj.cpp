// zor_read_proj: the projectors of a FIFF file, as mne.read_proj reads
// them.
#include "zor_info_kinds.h"
#include "zor_info_parts.h"
#include "zor_readers.h"

// The projectors of the file's first projector block, anywhere in it (the
// measurement info's own reader: zor_info_projs.cpp), names as stored; a
// file without one gives none. A file cut short after that block gives
// them with the warning zor:truncated.
bool zor_ReadProj(zor_decode::Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    const int64_t pb = R.first_block(zor_kind::block::proj);
    if (!zor_ReaderCutOk(f, pb >= 0 && !f.tree.open[static_cast<size_t>(pb)], "its projectors are whole", out, err))
        return false;
    out->value = zor_decode::read_projs(R, -1, zor_decode::Mapping());
    return true;
}
