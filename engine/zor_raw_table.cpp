// The buffer table of a raw file (zor_info.h): the segments of the raw
// data block in sample order, from its data buffers and data skips.
#include <algorithm>
#include <cmath>

#include "zor_fiff_calib.h"
#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"

namespace zor_decode {

using namespace zor_kind;

namespace {

ZorValue read_raw_table(Reader &R, double nchan, int64_t cut) {
    std::vector<int64_t> raw;
    for (int32_t kind : {block::raw_data, block::continuous_data, block::ias_raw_data}) {
        raw = R.blocks({kind});
        if (!raw.empty()) break;
    }
    if (raw.empty()) R.fail("zor:wrongKind", "no raw data block: the file is not a raw recording");
    if (raw.size() > 1) R.fail("zor:badStructure", "more than one raw data block");
    if (!(nchan >= 1)) R.fail("zor:badStructure", "the measurement info gives %.15g channels", nchan);
    const Tags tags = R.own(raw[0]);
    size_t at = 0;
    double first_samp = 0, first_skip = 0;
    if (at < tags.size() && R.kind(tags[at]) == tag::first_sample)
        first_samp = tag_number(R, tags[at++], "first sample", nullptr);
    if (at < tags.size() && R.kind(tags[at]) == tag::data_skip)
        first_skip = tag_number(R, tags[at++], "initial data skip", nullptr);
    // Buffers, and for each the samples of the last skip before it.
    std::vector<int64_t> bufs;
    std::vector<double> nsamp, width, skip_n;
    bufs.reserve(tags.size());
    nsamp.reserve(tags.size());
    width.reserve(tags.size());
    skip_n.reserve(tags.size());
    double pending = -1;   // a skip waiting for its buffer
    for (size_t j = at; j < tags.size(); ++j) {
        const int64_t i = tags[j];
        if (R.kind(i) == tag::data_skip) {
            const uint8_t *p = R.record(i, 4, "data skip");
            pending = std::max(static_cast<double>(be_int(p)), 0.0);
            continue;
        }
        if (R.kind(i) != tag::data_buffer) continue;
        const int32_t ty = R.type(i);
        ZorSampleType st;
        if (!zor_SampleTypeOfFiff(ty, &st))
            R.fail("zor:unsupportedType", "the data buffer at byte %lld has type %d, which is not int16, int32, float or double",
                   R.pos(i), ty);
        const int w = zor_SampleWidth(st);
        bufs.push_back(i);
        width.push_back(w);
        nsamp.push_back(std::floor(static_cast<double>(R.size(i)) / (w * nchan)));
        skip_n.push_back(pending > 0 ? pending * nsamp.back() : 0);
        pending = -1;
    }
    if (first_skip > 0 && !bufs.empty()) first_samp += nsamp[0] * first_skip;
    if (bufs.empty()) R.fail("zor:wrongKind", "the raw data block holds no data buffers");
    std::vector<double> seg_n, seg_pos, seg_type, seg_width, seg_have;
    const size_t nb = bufs.size();
    seg_n.reserve(nb);
    seg_pos.reserve(nb);
    seg_type.reserve(nb);
    seg_width.reserve(nb);
    for (size_t b = 0; b < nb; ++b) {
        if (skip_n[b] > 0) {
            seg_n.push_back(skip_n[b]);
            seg_pos.push_back(-1);
            seg_type.push_back(0);
            seg_width.push_back(0);
        }
        seg_n.push_back(nsamp[b]);
        seg_pos.push_back(static_cast<double>(R.t().fpos[bufs[b]] + 16));
        seg_type.push_back(R.type(bufs[b]));
        seg_width.push_back(width[b]);
    }
    const size_t ns = seg_n.size();
    std::vector<double> seg_first(ns);
    double total = 0;
    for (size_t k = 0; k < ns; ++k) {
        seg_first[k] = first_samp + total;
        total += seg_n[k];
    }
    seg_have = seg_n;
    double available = total;
    // A buffer cut by the end of the file keeps its whole samples; nothing
    // after it is there.
    for (size_t b = 0; b < nb && cut >= 0; ++b) {
        if (bufs[b] != cut) continue;
        const double pos = static_cast<double>(R.t().fpos[cut] + 16);
        double before = 0;
        for (size_t k = 0; k < ns; ++k) {
            if (seg_pos[k] == pos) {
                seg_have[k] = std::floor(static_cast<double>(R.t().len - R.t().fpos[cut] - 16) / (width[b] * nchan));
                available = before + seg_have[k];
                break;
            }
            before += seg_n[k];
        }
        break;
    }
    ZorValue v = ZorValue::record({});
    v["seg_n"] = ZorValue::row(std::move(seg_n));
    v["seg_pos"] = ZorValue::row(std::move(seg_pos));
    v["seg_type"] = ZorValue::row(std::move(seg_type));
    v["seg_width"] = ZorValue::row(std::move(seg_width));
    v["seg_first"] = ZorValue::row(std::move(seg_first));
    v["first_samp"] = ZorValue::scalar(first_samp);
    v["last_samp"] = ZorValue::scalar(first_samp + total - 1);
    v["seg_have"] = ZorValue::row(std::move(seg_have));
    v["available"] = ZorValue::scalar(available);
    return v;
}

}  // namespace

}  // namespace zor_decode

using namespace zor_decode;

bool zor_InfoRawTable(const ZorTagTable &t, const ZorTree &tree, double nchan, int64_t cut, ZorValue *table,
                      ZorEngineError *err) {
    return with_reader(t, tree, err, [&](Reader &R) {
        *table = read_raw_table(R, nchan, cut);
    });
}
