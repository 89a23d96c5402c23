// zor_read_events: the event list of a FIFF event file, as
// mne.read_events reads it.
#include <cmath>

#include "zor_checks.h"
#include "zor_info_kinds.h"
#include "zor_readers.h"

// The list of the file's first event block: its first event-list tag, an
// n x 3 double matrix (sample, value before, value), stored as int32 rows
// of three; values of other types are made integers toward zero, as MNE
// does. The registry checks first that the file is complete.
bool zor_ReadEvents(zor_decode::Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    using namespace zor_kind;
    const int64_t b = R.first_block(block::mne_events);
    const int64_t i = b < 0 ? -1 : R.first_of(R.own(b), tag::mne_event_list);
    if (i < 0)
        return zor_ReaderFail(f, err, "zor:wrongKind", "the file holds %s, not an event list",
                              zor_CheckHolds(f.table, f.tree).c_str());
    const std::vector<double> v = R.numbers(i);
    if (v.size() % 3 != 0)
        return zor_ReaderFail(f, err, "zor:badStructure", "the event list holds %zu values, not rows of 3", v.size());
    const size_t n = v.size() / 3;
    std::vector<double> m(v.size());
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < 3; ++c) m[c * n + r] = std::trunc(v[3 * r + c]);
    out->value = ZorValue::matrix(static_cast<int64_t>(n), 3, std::move(m));
    return true;
}
