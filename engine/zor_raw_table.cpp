// The buffer table of a raw file (zor_info.h): the segments of the raw
// data block in sample order, from its data buffers and data skips; with
// them what else a part of a recording says: its stored annotations and
// the next part of a split file.
#include <algorithm>
#include <cmath>
#include <cstring>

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

// The channel names of annotations as MNE stores them: the JSON text of a
// list of lists of names ([["MEG 0113", "MEG 0112"], []]). False for text
// of another form.
bool json_name_lists(const std::string &s, std::vector<std::vector<std::string>> *out) {
    size_t i = 0;
    auto blank = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    };
    auto take = [&](char c) {
        blank();
        if (i < s.size() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    };
    out->clear();
    if (!take('[')) return false;
    if (!take(']')) {
        do {
            if (!take('[')) return false;
            std::vector<std::string> names;
            if (!take(']')) {
                do {
                    blank();
                    std::string name;
                    if (!json_string(s, &i, &name)) return false;
                    names.push_back(std::move(name));
                } while (take(','));
                if (!take(']')) return false;
            }
            out->push_back(std::move(names));
        } while (take(','));
        if (!take(']')) return false;
    }
    blank();
    return i == s.size();
}

}  // namespace

bool json_string(const std::string &s, size_t *at, std::string *out) {
    size_t i = *at;
    if (i >= s.size() || s[i] != '"') return false;
    ++i;
    out->clear();
    auto hex4 = [&](size_t p, uint32_t *v) {
        if (p + 4 > s.size()) return false;
        *v = 0;
        for (size_t k = p; k < p + 4; ++k) {
            const char c = s[k];
            const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                       : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (d < 0) return false;
            *v = *v * 16 + static_cast<uint32_t>(d);
        }
        return true;
    };
    while (i < s.size() && s[i] != '"') {
        const char c = s[i];
        if (static_cast<unsigned char>(c) < 0x20) return false;
        if (c != '\\') {
            out->push_back(c);
            ++i;
            continue;
        }
        if (++i >= s.size()) return false;
        const char e = s[i++];
        const char *plain = "\"\\/bfnrt", *code = "\"\\/\b\f\n\r\t";
        const char *hit = std::strchr(plain, e);
        if (e != 'u') {
            if (!hit || e == '\0') return false;
            out->push_back(code[hit - plain]);
            continue;
        }
        uint32_t u;
        if (!hex4(i, &u)) return false;
        i += 4;
        if (u >= 0xD800 && u < 0xDC00 && i + 6 <= s.size() && s[i] == '\\' && s[i + 1] == 'u') {
            uint32_t lo;
            if (hex4(i + 2, &lo) && lo >= 0xDC00 && lo < 0xE000) {
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
                i += 6;
            }
        }
        if (u < 0x100) {   // one byte, as the file's text is latin1
            out->push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out->push_back(static_cast<char>(0xC0 | (u >> 6)));
            out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else if (u < 0x10000) {
            out->push_back(static_cast<char>(0xE0 | (u >> 12)));
            out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out->push_back(static_cast<char>(0xF0 | (u >> 18)));
            out->push_back(static_cast<char>(0x80 | ((u >> 12) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out->push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    if (i >= s.size()) return false;
    *at = i + 1;
    return true;
}

// The stored annotations of the file's first annotation block: onsets,
// durations (the stored ends less the onsets, in single precision where
// either is stored as floats) and descriptions (colons are stored as
// {COLON}) as columns, and their time origin orig_time: (seconds,
// microseconds), made of one value of seconds in older files; [] without
// one. The onsets as stored: without a measurement date the host takes the
// first sample's time off. Of a tag given twice the last one counts.
// As a file's annotations (as_file) they also carry ch_names (a column cell
// of 1 x k cells of channel names, 1 x 0 for an annotation of every
// channel) and come sorted as MNE sorts them: by onset, then duration,
// then stored order.
ZorValue read_annotations(Reader &R, bool as_file) {
    Keys keys = {"onset", "duration", "description", "orig_time"};
    if (as_file) keys.push_back("ch_names");
    ZorValue a = ZorValue::record(keys);
    a["onset"] = column({});
    a["duration"] = column({});
    a["description"] = cell_column({});
    if (as_file) a["ch_names"] = cell_column({});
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
    std::vector<std::vector<std::string>> chans(n);
    const int64_t ch = as_file ? R.last_of(tags, tag::mne_epochs_drop_log) : -1;
    if (ch >= 0) {
        if (!json_name_lists(R.text_of(ch), &chans))
            R.fail("zor:badStructure", "the channel names of the annotations at byte %lld are not a list of name lists",
                   R.pos(ch));
        if (chans.size() != n)
            R.fail("zor:badStructure", "the annotations hold %zu onsets and %zu lists of channel names", n,
                   chans.size());
    }
    std::vector<double> duration(n);
    for (size_t k = 0; k < n; ++k) {
        if (on.single || off.single)
            duration[k] = static_cast<float>(off.v[k]) - static_cast<float>(on.v[k]);
        else
            duration[k] = off.v[k] - on.v[k];
    }
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    if (as_file)
        std::stable_sort(order.begin(), order.end(), [&](size_t x, size_t y) {
            return on.v[x] < on.v[y] || (on.v[x] == on.v[y] && duration[x] < duration[y]);
        });
    std::vector<double> onset_out(n), duration_out(n);
    std::vector<ZorValue> text, lists;
    for (size_t j = 0; j < n; ++j) {
        const size_t k = order[j];
        onset_out[j] = on.v[k];
        duration_out[j] = duration[k];
        std::string s = names[k].s;
        for (size_t at = s.find("{COLON}"); at != std::string::npos; at = s.find("{COLON}", at + 1))
            s.replace(at, 7, ":");
        text.push_back(ZorValue::str(std::move(s)));
        if (as_file) {
            std::vector<ZorValue> row;
            for (std::string &c : chans[k]) row.push_back(ZorValue::str(std::move(c)));
            lists.push_back(ZorValue::cell_row(std::move(row)));
        }
    }
    a["onset"] = column(std::move(onset_out));
    a["duration"] = column(std::move(duration_out));
    a["description"] = cell_column(std::move(text));
    if (as_file) a["ch_names"] = cell_column(std::move(lists));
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
    const std::string next = next_part(R);
    v["next"] = next.empty() ? ZorValue::no_text() : ZorValue::str(next);
    v["annotations"] = read_annotations(R, true);   // with their channel names, sorted, as MNE reads them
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
