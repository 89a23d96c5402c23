// zor_read_source_spaces: every source space of a FIFF file, as
// mne.read_source_spaces reads them, and the MNE environment the file was
// written in.
#include "zor_anat.h"
#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_readers.h"

// A struct: src, the source spaces of every source-space block in file
// order (zor_anat::src_spaces), and env, the file's MNE environment. The
// registry checks first that the file is complete.
bool zor_ReadSourceSpaces(zor_anat::Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *) {
    const std::vector<int64_t> blocks = R.blocks({zor_kind::block::mne_source_space});
    if (blocks.empty())
        R.fail("zor:wrongKind", "no source space: the file holds %s, not source spaces",
               zor_CheckHolds(f.table, f.tree).c_str());
    ZorValue v = ZorValue::record({"src", "env"});
    v["src"] = zor_anat::src_spaces(R, blocks);
    v["env"] = zor_anat::env(R);
    out->value = std::move(v);
    return true;
}
