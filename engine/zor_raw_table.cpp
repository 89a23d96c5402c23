// The buffer table of a raw file (zor_info.h): the segments of the raw
// data block in sample order, from its data buffers and data skips; with
// them what else a part of a recording says: its stored annotations and
// the next part of a split file.
#include <algorithm>
#include <cmath>

#include "zor_fiff_calib.h"
#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"
#include "zor_split.h"

namespace zor_decode {

using namespace zor_kind;

namespace {

// The values of an annotation tag, and whether they are stored as floats
// (whose differences MNE takes in single precision).
struct Stored {
    std::vector<double> v;
    bool single = false;
};
Stored stored_values(Reader &R, int64_t i) {
    Stored s;
    if (i < 0) return s;
    s.single = R.type(i) == type::float_;
    s.v = R.numbers(i);
    return s;
}

// A column of n doubles (0 x 1 for none).
ZorValue column(std::vector<double> v) {
    const int64_t n = static_cast<int64_t>(v.size());
    return ZorValue::matrix(n, 1, std::move(v));
}

// A column cell of n values (0 x 1 for none).
ZorValue cell_column(std::vector<ZorValue> v) {
    ZorValue c = ZorValue::cell_row(std::move(v));
    c.dims = {c.dims[1], 1};
    return c;
}

// The stored annotations of the file's first annotation block: onsets,
// durations (the stored ends less the onsets, in single precision where
// either is stored as floats) and descriptions (colons are stored as
// {COLON}) as columns, and their time origin orig_time: (seconds,
// microseconds), made of one value of seconds in older files; [] without
// one. The onsets as stored: without a measurement date the host takes the
// first sample's time off. Of a tag given twice the last one counts.
ZorValue read_annotations(Reader &R) {
    ZorValue a = ZorValue::record({"onset", "duration", "description", "orig_time"});
    a["onset"] = column({});
    a["duration"] = column({});
    a["description"] = cell_column({});
    const int64_t b = R.first_block(block::mne_annotations);
    if (b < 0) return a;
    const Tags tags = R.own(b);
    const Stored on = stored_values(R, R.last_of(tags, tag::annotation_onset));
    const Stored off = stored_values(R, R.last_of(tags, tag::annotation_end));
    const int64_t desc = R.last_of(tags, tag::comment);
    const int64_t orig = R.last_of(tags, tag::meas_date);
    const Names names = split(desc < 0 ? std::string() : R.text_of(desc));
    if (on.v.size() != off.v.size() || on.v.size() != names.size())
        R.fail("zor:badStructure", "the annotations hold %zu onsets, %zu ends and %zu descriptions", on.v.size(),
               off.v.size(), names.size());
    const size_t n = on.v.size();
    std::vector<double> duration(n);
    for (size_t k = 0; k < n; ++k) {
        if (on.single || off.single)
            duration[k] = static_cast<float>(off.v[k]) - static_cast<float>(on.v[k]);
        else
            duration[k] = off.v[k] - on.v[k];
    }
    std::vector<ZorValue> text;
    for (const Name &d : names) {
        std::string s = d.s;
        for (size_t at = s.find("{COLON}"); at != std::string::npos; at = s.find("{COLON}", at + 1))
            s.replace(at, 7, ":");
        text.push_back(ZorValue::str(std::move(s)));
    }
    a["onset"] = column(on.v);
    a["duration"] = column(std::move(duration));
    a["description"] = cell_column(std::move(text));
    if (orig >= 0) {
        const std::vector<double> t = R.numbers(orig);
        if (t.size() >= 2) {
            a["orig_time"] = ZorValue::row({t[0], t[1]});
        } else if (t.size() == 1) {
            const double secs = std::floor(t[0]);
            a["orig_time"] = ZorValue::row({secs, std::round((t[0] - secs) * 1e6)});
        }
    }
    return a;
}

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
    const std::string next = next_part(R);
    v["next"] = next.empty() ? ZorValue::no_text() : ZorValue::str(next);
    v["annotations"] = read_annotations(R);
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
