// zor_read_annotations: the annotations of a FIFF file (-annot.fif, or the
// annotations a recording stores), as mne.read_annotations reads them.
#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"
#include "zor_readers.h"

// The first annotation block, decoded as the raw reader decodes a
// recording's (zor_raw_table.cpp), with the channel names and MNE's order
// of a file's annotations. The registry checks first that the file is
// complete.
bool zor_ReadAnnotations(zor_decode::Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    if (R.first_block(zor_kind::block::mne_annotations) < 0)
        return zor_ReaderFail(f, err, "zor:wrongKind", "the file holds %s, not annotations",
                              zor_CheckHolds(f.table, f.tree).c_str());
    out->value = zor_decode::read_annotations(R, true);
    return true;
}
