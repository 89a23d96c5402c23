// zor_read_epochs: what one part of a FIFF epochs file holds besides the
// samples, as mne.read_epochs reads it: the measurement info, the events
// and their names, the sample range, the baseline, where the data matrix
// lies and the next part. The toolbox joins the parts and reads each
// part's matrix with fiff_engine('epochs', ...), straight into its result.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <utility>

#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_fiff_types.h"
#include "zor_read_util.h"
#include "zor_readers.h"
#include "zor_split.h"

namespace zor_decode {

using namespace zor_kind;

namespace {

// n bytes from byte `from` of tag i's payload (inside it): from the kept
// bytes, the file in memory or a read of the file, so that the trailer of
// a matrix of gigabytes is read without its elements.
std::vector<uint8_t> payload_part(TagReader &R, int64_t i, int64_t from, int64_t n) {
    const ZorTagTable &t = R.t();
    if (t.fpos[i] + 16 + t.size[i] > t.len) R.truncated(i);
    std::vector<uint8_t> out(static_cast<size_t>(n));
    const int64_t at = t.fpos[i] + 16 + from;
    if (t.bpos[i] >= 0) {
        std::memcpy(out.data(), t.B + t.bpos[i] + 16 + from, static_cast<size_t>(n));
    } else if (t.mem) {
        if (at + n > t.nmem) R.truncated(i);
        std::memcpy(out.data(), t.mem + at, static_cast<size_t>(n));
    } else {
        ZorSource src;
        ZorEngineError e;
        if (!src.open_file(t.file, &e)) throw Thrown{e};
        if (src.read(at, n, reinterpret_cast<char *>(out.data())) != n) R.truncated(i);
    }
    return out;
}

// A real number as the host's str2double reads one: commas dropped,
// blanks around it and after its sign, digits with a decimal point, an
// exponent; Inf and NaN by name. Any other text, a complex number and a
// value beyond the doubles read as NaN.
double text_number(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), ','), s.end());
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    size_t a = 0, b = s.size();
    while (a < b && blank(s[a])) ++a;
    while (b > a && blank(s[b - 1])) --b;
    double sign = 1;
    if (a < b && (s[a] == '+' || s[a] == '-')) {
        sign = s[a++] == '-' ? -1 : 1;
        while (a < b && blank(s[a])) ++a;
    }
    std::string body = s.substr(a, b - a);
    std::string lower = body;
    for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "inf") return sign * HUGE_VAL;
    if (lower == "nan" || lower == "na") return NAN;
    size_t j = 0, digits = 0;
    auto digit = [&](size_t k) { return k < body.size() && body[k] >= '0' && body[k] <= '9'; };
    for (; digit(j); ++j) ++digits;
    if (j < body.size() && body[j] == '.')
        for (++j; digit(j); ++j) ++digits;
    if (digits == 0) return NAN;
    if (j < body.size() && (body[j] == 'e' || body[j] == 'E')) {
        size_t e = j + 1;
        if (e < body.size() && (body[e] == '+' || body[e] == '-')) ++e;
        if (!digit(e)) return NAN;
        while (digit(e)) ++e;
        j = e;
    }
    if (j != body.size()) return NAN;
    errno = 0;
    const double v = std::strtod(body.c_str(), nullptr);
    return errno == ERANGE ? NAN : sign * v;
}

// MNE's event_id from names and codes: a name given twice keeps its first
// place and its last code (a dict).
void unique_names(const std::vector<std::string> &names, const std::vector<double> &codes,
                  std::vector<std::string> *un, std::vector<double> *uc) {
    std::unordered_map<std::string, size_t> at;
    for (size_t j = 0; j < names.size(); ++j) {
        const auto hit = at.emplace(names[j], un->size());
        if (hit.second) {
            un->push_back(names[j]);
            uc->push_back(codes[j]);
        } else {
            (*uc)[hit.first->second] = codes[j];
        }
    }
}

// The event list of the first event block (int32 values, three a row, as
// an n x 3 matrix) and MNE's event_id: the stored "name:code;..." text, or
// the names of per-event comments, or else the codes themselves as names.
void read_events(Reader &R, std::vector<double> *events, std::vector<std::string> *names, std::vector<double> *codes) {
    const int64_t blk = R.first_block(block::mne_events);
    if (blk < 0) R.fail("zor:badStructure", "no event block");
    const Tags tags = R.own(blk);
    const int64_t i = R.first_of(tags, tag::mne_event_list);
    if (i < 0) R.fail("zor:badStructure", "the event block holds no event list");
    const std::vector<double> v = R.numbers(i);
    if (v.size() % 3 != 0)
        R.fail("zor:badStructure", "the event list holds %zu values, not rows of 3", v.size());
    const size_t n = v.size() / 3;
    events->assign(v.size(), 0);
    for (size_t r = 0; r < n; ++r)
        for (size_t c = 0; c < 3; ++c) (*events)[c * n + r] = v[3 * r + c];
    int64_t m = -1;   // the first of the two
    for (size_t j = 0; j < tags.size() && m < 0; ++j)
        if (R.kind(tags[j]) == tag::comment || R.kind(tags[j]) == tag::mne_event_comments) m = tags[j];
    std::vector<std::string> given;
    std::vector<double> given_codes;
    if (m < 0) {
        // The codes, sorted, each named by itself (as the host's unique:
        // NaNs last, each its own).
        std::vector<double> u, nans;
        for (size_t r = 0; r < n; ++r) (std::isnan((*events)[2 * n + r]) ? nans : u).push_back((*events)[2 * n + r]);
        std::sort(u.begin(), u.end());
        u.erase(std::unique(u.begin(), u.end()), u.end());
        u.insert(u.end(), nans.begin(), nans.end());
        for (double c : u) names->push_back(num_text(c));
        *codes = u;
        return;
    }
    const std::string text = R.text_of(m);
    if (R.kind(m) == tag::comment) {
        size_t from = 0;
        for (;;) {
            const size_t semi = std::min(text.find(';', from), text.size());
            const std::string item = text.substr(from, semi - from);
            const size_t colon = item.rfind(':');
            const double code = colon == std::string::npos ? NAN : text_number(item.substr(colon + 1));
            if (!std::isfinite(code) || code != std::trunc(code))
                fail_text(R, "zor:badStructure", "the event name \"" + item + "\" has no code");
            given.push_back(item.substr(0, colon));
            given_codes.push_back(code);
            if (semi == text.size()) break;
            from = semi + 1;
        }
    } else {
        // One name an event, each ending at a zero byte.
        size_t from = 0, zeros = 0;
        for (size_t z = text.find('\0'); z != std::string::npos; z = text.find('\0', from)) {
            ++zeros;
            given.push_back(text.substr(from, z - from));
            from = z + 1;
        }
        if (zeros != n) R.fail("zor:badStructure", "%zu event comments for %zu events", zeros, n);
        given_codes.assign(events->begin() + static_cast<std::ptrdiff_t>(2 * n), events->end());
    }
    unique_names(given, given_codes, names, codes);
}

// The stored shape of the epochs matrix (outermost first), read from its
// trailer only, and its element type (float or double).
std::vector<double> epoch_dims(Reader &R, int64_t i, int32_t *elem) {
    const int32_t t = R.type(i);
    *elem = zor_MatrixElemType(t);
    if (zor_MatrixCoding(t) != ZorMatrixCoding::kDense || !(*elem == type::float_ || *elem == type::double_))
        R.fail("zor:badStructure", "the epochs data at byte %lld are of type %d, not a float or double matrix", R.pos(i),
               t);
    const int64_t sz = R.size(i);
    if (sz < 16) R.fail("zor:badStructure", "the epochs data at byte %lld are too short for a matrix", R.pos(i));
    const std::vector<uint8_t> tail = payload_part(R, i, sz - 16, 16);
    const int32_t nd = be_int(tail.data() + 12);
    if (nd != 3) R.fail("zor:badStructure", "the epochs data at byte %lld are a %d-D matrix, not 3-D", R.pos(i), nd);
    const std::vector<double> dims = {static_cast<double>(be_int(tail.data() + 8)),
                                      static_cast<double>(be_int(tail.data() + 4)),
                                      static_cast<double>(be_int(tail.data()))};
    const std::string shape = "[" + num_text(dims[0]) + " " + num_text(dims[1]) + " " + num_text(dims[2]) + "]";
    const double width = zor_ElemType(*elem).width;
    if (dims[0] < 0 || dims[1] < 0 || dims[2] < 0 || dims[0] * dims[1] * dims[2] * width + 16 != static_cast<double>(sz))
        fail_text(R, "zor:badStructure",
                  "the epochs matrix claims " + shape + " elements, which is not its payload of " + num_text(sz) +
                      " bytes");
    return dims;
}

ZorValue read_part(Reader &R, const ZorOpenFile &f, ZorLoad *out) {
    const std::vector<int64_t> meas = R.blocks({block::meas});
    int64_t blk = R.first_block(block::mne_epochs);
    if (blk < 0) blk = R.first_block(block::epochs_old);
    if (meas.size() != 1 || blk < 0 || R.first_block(block::processed_data, meas[0]) < 0)
        R.fail("zor:wrongKind", "the file holds %s, not epochs", zor_CheckHolds(f.table, f.tree).c_str());
    ZorValue info;
    int64_t mi = -1;
    ZorInfoTodo todo;
    ZorEngineError e;
    if (!zor_InfoMeas(f.table, f.tree, true, false, &info, &mi, &todo, &e)) throw Thrown{e};
    std::vector<double> events, codes;
    std::vector<std::string> names;
    read_events(R, &events, &names, &codes);
    // Of a tag given twice the last one counts; the baseline bounds have an
    // older form, and whichever comes last counts.
    const Tags tags = R.own(blk);
    auto last = [&](int32_t k1, int32_t k2) {
        return R.last_where(tags, [&](int64_t i) { return R.kind(i) == k1 || R.kind(i) == k2; });
    };
    const int64_t fs = R.last_of(tags, tag::first_sample), ls = R.last_of(tags, tag::last_sample);
    if (fs < 0 || ls < 0) R.fail("zor:badStructure", "the epochs block lacks its first or last sample");
    const double first = tag_number(R, fs, "first sample", nullptr);
    const double lastsamp = tag_number(R, ls, "last sample", nullptr);
    const std::optional<double> bmin =
        maybe_number(R, last(tag::mne_baseline_min, tag::baseline_min_old), "baseline start");
    const std::optional<double> bmax =
        maybe_number(R, last(tag::mne_baseline_max, tag::baseline_max_old), "baseline end");
    std::vector<double> baseline;
    if (bmin) baseline.push_back(*bmin);
    if (bmax) baseline.push_back(*bmax);
    const int64_t i = R.last_of(tags, tag::epoch);
    if (i < 0) R.fail("zor:badStructure", "the epochs block holds no data");
    int32_t elem = 0;
    const std::vector<double> dims = epoch_dims(R, i, &elem);
    const double nc = info.get(0, "nchan")->value(), ns = lastsamp - first + 1;
    const size_t n = events.size() / 3;
    if (dims[0] != static_cast<double>(n) || dims[1] != nc || dims[2] != ns)
        fail_text(R, "zor:badStructure",
                  "the epochs data are [" + num_text(dims[0]) + " " + num_text(dims[1]) + " " + num_text(dims[2]) +
                      "], not " + num_text(n) + " epochs x " + num_text(nc) + " channels x " + num_text(ns) +
                      " samples");
    bool negative = false;
    for (size_t r = 0; r < n; ++r) negative = negative || events[r] < 0;
    if (negative) {
        out->warn("zor:badEvents", "negative event samples, renumbered 1.." + num_text(n));
        for (size_t r = 0; r < n; ++r) events[r] = static_cast<double>(r + 1);
    }
    std::vector<double> cal = numbers_of(*info.get(0, "chs"), "cal");
    const std::string next = next_part(R);
    ZorValue p = ZorValue::record({"file", "info", "invert_dev_head", "make_dev_ctf", "events", "names", "codes",
                                   "first", "last", "baseline", "pos", "n", "elem", "cal", "mem", "next"});
    p["file"] = ZorValue::str(f.table.file);
    p["info"] = std::move(info);
    p["invert_dev_head"] = ZorValue::logical(todo.invert_dev_head);
    p["make_dev_ctf"] = ZorValue::logical(todo.make_dev_ctf);
    p["events"] = ZorValue::matrix(static_cast<int64_t>(n), 3, std::move(events));
    Names named;
    for (const std::string &s : names) named.push_back({s, false});
    p["names"] = names_value(named);
    p["codes"] = ZorValue::row(std::move(codes));
    p["first"] = ZorValue::scalar(first);
    p["last"] = ZorValue::scalar(lastsamp);
    p["baseline"] = baseline.empty() ? ZorValue::empty() : ZorValue::row(std::move(baseline));
    p["pos"] = ZorValue::scalar(static_cast<double>(f.table.fpos[i] + 16));
    p["n"] = ZorValue::scalar(static_cast<double>(n));
    p["elem"] = ZorValue::scalar(elem);
    p["cal"] = ZorValue::row(std::move(cal));
    // A gzipped part is read from its decompressed bytes, which go along.
    p["mem"] = f.gzipped ? ZorValue::byte_row(f.mem) : ZorValue::empty();
    p["next"] = next.empty() ? ZorValue::no_text() : ZorValue::str(next);
    return p;
}

}  // namespace

}  // namespace zor_decode

// One part of an epochs file (see the toolbox's zor_read_epochs): file,
// info (bad channels that are not channels of the file dropped) and what
// the host finishes of it (invert_dev_head, make_dev_ctf), events (n x 3),
// names and codes (MNE's event_id), first and last (the samples of an
// epoch), baseline, where the data matrix of n epochs lies (pos, its first
// element in the file, or in mem for a gzipped part; elem, its element
// type; cal, each channel's), and next (the full path of the next part, ''
// for the last). Negative event samples are renumbered 1..n with the
// warning zor:badEvents, as MNE does. The registry checks first that the
// file is complete.
bool zor_ReadEpochs(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    return zor_decode::with_reader(f.table, f.tree, err,
                                   [&](zor_decode::Reader &R) { out->value = zor_decode::read_part(R, f, out); });
}
