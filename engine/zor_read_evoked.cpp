// zor_read_evoked: the evoked data sets of a FIFF file, as
// mne.read_evokeds(file, baseline=None, proj=False) reads them.
#include <optional>
#include <utility>

#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_fiff_payloads.h"
#include "zor_fiff_types.h"
#include "zor_read_util.h"
#include "zor_readers.h"

namespace zor_decode {

using namespace zor_kind;

namespace {

// MNE's names of the aspect kinds ('' for a code it does not know).
ZorValue aspect_name(double code) {
    static const struct {
        int code;
        const char *name;
    } names[] = {{100, "average"},
                 {101, "standard_error"},
                 {102, "single_epoch"},
                 {103, "partial_average"},
                 {104, "alternating_subaverage"},
                 {105, "sample_cut_out_by_graph"},
                 {106, "power_density_spectrum"},
                 {200, "dipole_amplitude_cuvre"},
                 {1100, "squid_modulation_lower_bound"},
                 {1101, "squid_modulation_upper_bound"},
                 {1102, "squid_gate_setting"}};
    for (const auto &n : names)
        if (code == n.code) return ZorValue::str(n.name);
    return ZorValue::no_text();
}

// The names of a cell of names.
Names names_of(const ZorValue &cell) {
    Names out;
    for (const ZorValue &v : cell.elems) out.push_back({v.text, v.dims[0] == 0});
    return out;
}

// What a set needs of the measurement info, and what it changes: its own
// channels replace the info's (a struct of the fields replaced, [] when
// there are none).
struct SetInfo {
    std::vector<double> cal;
    double sfreq;
    ZorValue own;
};

// The data of an aspect, nchan x n (column-major in *data): one matrix of
// all channels (stored nchan x n), or one tag a channel (old-pack or plain
// numbers), each channel times its cal.
void aspect_data(Reader &R, const Tags &ep, const std::vector<double> &cal, const std::string &comment,
                 std::vector<double> *data, int64_t *cols) {
    const int64_t nchan = static_cast<int64_t>(cal.size());
    const std::string set = "the evoked set \"" + comment + "\"";
    auto rows_fail = [&](int64_t rows) {
        fail_text(R, "zor:badStructure",
                  set + " holds " + num_text(rows) + " channels of data for " + num_text(nchan) + " channels");
    };
    if (ep.size() == 1 && zor_MatrixCoding(R.type(ep[0])) != ZorMatrixCoding::kPlain) {
        std::vector<int64_t> dims;
        std::vector<double> v;
        R.dense(ep[0], &dims, &v);
        if (dims.size() != 2)
            fail_text(R, "zor:badStructure",
                      "the data of " + set + " are a " + num_text(dims.size()) + "-D matrix");
        const int64_t r = dims[0], c = dims[1];
        if (c == 1 && nchan == 1) {   // one channel stored as a column
            for (double &x : v) x *= cal[0];
            *data = std::move(v);
            *cols = r;
            return;
        }
        if (r != nchan) rows_fail(r);
        data->resize(v.size());
        double *o = data->data();
        for (int64_t ch = 0; ch < r; ++ch)
            for (int64_t s = 0; s < c; ++s) o[s * r + ch] = v[static_cast<size_t>(ch * c + s)] * cal[ch];
        *cols = c;
        return;
    }
    if (static_cast<int64_t>(ep.size()) != nchan || nchan == 0)
        fail_text(R, "zor:badStructure",
                  set + " holds " + num_text(ep.size()) + " data tags for " + num_text(nchan) + " channels");
    bool old_pack = true;
    for (int64_t i : ep) old_pack = old_pack && R.type(i) == type::old_pack;
    if (old_pack) {
        // A sample offset and scale (floats), then int16 samples.
        for (int64_t i : ep) R.record(i, 8, "old-pack data");
        const int64_t n = (R.size(ep[0]) - 8) / 2;
        for (int64_t i : ep)
            if (R.size(i) != R.size(ep[0]) || (R.size(i) - 8) % 2 != 0)
                fail_text(R, "zor:badStructure", "the old-pack channels of " + set + " differ in length");
        std::vector<double> columns(static_cast<size_t>(n * nchan));
        const double at = 0;
        for (int64_t ch = 0; ch < nchan; ++ch)
            zor_SetAverage(reinterpret_cast<const char *>(R.t().B + R.t().bpos[ep[ch]]), &at, &cal[ch],
                           columns.data() + ch * n, 1, static_cast<int32_t>(n));
        data->resize(columns.size());
        double *o = data->data();
        for (int64_t ch = 0; ch < nchan; ++ch)
            for (int64_t s = 0; s < n; ++s) o[s * nchan + ch] = columns[static_cast<size_t>(ch * n + s)];
        *cols = n;
        return;
    }
    std::vector<std::vector<double>> rows;
    for (int64_t i : ep) rows.push_back(R.numbers(i));
    const size_t n = rows[0].size();
    for (const std::vector<double> &r : rows)
        if (r.size() != n) fail_text(R, "zor:badStructure", "the channels of " + set + " differ in length");
    data->resize(n * static_cast<size_t>(nchan));
    double *o = data->data();
    for (int64_t ch = 0; ch < nchan; ++ch)
        for (size_t s = 0; s < n; ++s) o[s * nchan + ch] = rows[static_cast<size_t>(ch)][s] * cal[ch];
    *cols = static_cast<int64_t>(n);
}

// One evoked block b: its own tags, then those of its aspect block asp; of
// a tag given twice the last one counts.
ZorValue evoked_set(Reader &R, int64_t b, int64_t asp, bool maxshield, const ZorValue &info) {
    const Tags tags = R.own(b);
    auto last = [&](int32_t k) { return R.last_of(tags, k); };
    auto num = [&](int32_t k, const char *what) { return maybe_number(R, last(k), what); };
    std::string comment = last(tag::comment) >= 0 ? R.text_of(last(tag::comment)) : "No comment";
    const std::optional<double> first = num(tag::first_sample, "first sample");
    const std::optional<double> lastsamp = num(tag::last_sample, "last sample");
    const std::optional<double> first_time = num(tag::first_time, "first time");
    const std::optional<double> nsamp_tag = num(tag::no_samples, "number of samples");
    const std::optional<double> bmin = num(tag::mne_baseline_min, "baseline start");
    const std::optional<double> bmax = num(tag::mne_baseline_max, "baseline end");
    const std::optional<double> nchan = num(tag::nchan, "number of channels");
    ZorValue baseline;
    if (bmin || bmax) {
        if (!bmin || !bmax)
            R.fail("zor:badStructure", "an evoked set at byte %lld stores one end of its baseline only",
                   R.pos(R.tree().first[b]));
        baseline = ZorValue::row({*bmin, *bmax});
    }
    // Channel information of the set itself replaces that of the info.
    SetInfo si{numbers_of(*info.get(0, "chs"), "cal"), info.get(0, "sfreq")->value(), ZorValue()};
    if (nchan && *nchan > 0) {
        const Tags recs = R.of_kind(tags, tag::ch_info);
        if (static_cast<double>(recs.size()) != *nchan)
            fail_text(R, "zor:badStructure",
                      "an evoked set has " + num_text(recs.size()) + " channel records for " + num_text(*nchan) +
                          " channels");
        const Channels ch = read_channels(R, b, recs);
        Names bads = names_of(*info.get(0, "bads"));
        ch.mapping.rename(&bads);
        si.own = ZorValue::record({"chs", "ch_names", "nchan", "bads"});
        si.own["chs"] = channels_value(ch);
        si.own["ch_names"] = names_value(ch.names);
        si.own["nchan"] = ZorValue::scalar(*nchan);
        si.own["bads"] = names_value(bads);
        si.cal = ch.cal;
        const std::optional<double> sfreq = num(tag::sfreq, "sampling rate");
        if (sfreq && *sfreq > 0) {
            si.own["sfreq"] = ZorValue::scalar(*sfreq);
            si.sfreq = *sfreq;
        }
    }
    const Tags at = R.own(asp);
    if (R.last_of(at, tag::comment) >= 0) comment = R.text_of(R.last_of(at, tag::comment));
    const std::optional<double> aspect = maybe_number(R, R.last_of(at, tag::aspect_kind), "aspect kind");
    const std::optional<double> nave = maybe_number(R, R.last_of(at, tag::nave), "number of averages");
    const std::string set = "the evoked set \"" + comment + "\"";
    if (!aspect) fail_text(R, "zor:badStructure", set + " has no aspect kind");
    std::vector<double> data;
    int64_t cols = 0;
    aspect_data(R, R.of_kind(at, tag::epoch), si.cal, comment, &data, &cols);
    const double sf = si.sfreq;
    // The times: the stored first time plus k / sfreq, else first:last over
    // sfreq; checked against the data before they are made.
    double nsamp = 0;
    const bool by_time = first_time && nsamp_tag;
    if (by_time) {
        nsamp = *nsamp_tag;
    } else if (first && lastsamp) {
        nsamp = *lastsamp - *first + 1;
    } else {
        fail_text(R, "zor:badStructure", set + " stores neither its first time nor its first and last samples");
    }
    if (static_cast<double>(cols) != nsamp)
        fail_text(R, "zor:badStructure",
                  set + " holds " + num_text(cols) + " samples, not the " + num_text(nsamp) + " its times say");
    if (cols == 0) fail_text(R, "zor:badStructure", set + " holds no samples");
    std::vector<double> times(static_cast<size_t>(cols));
    for (int64_t k = 0; k < cols; ++k)
        times[static_cast<size_t>(k)] =
            by_time ? *first_time + static_cast<double>(k) / sf : (*first + static_cast<double>(k)) / sf;
    const double firstsamp = round_even(times[0] * sf);
    const int64_t nrow = static_cast<int64_t>(si.cal.size());
    ZorValue ev = ZorValue::record({"comment", "nave", "kind", "aspect_kind", "first", "last", "sfreq", "times",
                                    "data", "baseline", "maxshield", "info"});
    ev["comment"] = ZorValue::str(comment);
    ev["nave"] = ZorValue::scalar(nave ? *nave : 1);
    ev["kind"] = aspect_name(*aspect);
    ev["aspect_kind"] = ZorValue::scalar(*aspect);
    ev["first"] = ZorValue::scalar(firstsamp);
    ev["last"] = ZorValue::scalar(static_cast<double>(cols) + firstsamp - 1);
    ev["sfreq"] = ZorValue::scalar(sf);
    ev["times"] = ZorValue::row(std::move(times));
    ev["data"] = ZorValue::matrix(nrow, cols, std::move(data));
    ev["baseline"] = std::move(baseline);
    ev["maxshield"] = ZorValue::logical(maxshield);
    ev["info"] = std::move(si.own);
    return ev;
}

}  // namespace

}  // namespace zor_decode

using namespace zor_decode;

// Every evoked set of the measurement block, in file order, each with the
// first aspect block inside it (an active-shielding aspect where it has no
// plain one). The value: sets (1 x k: comment, nave, kind, aspect_kind,
// first, last, sfreq, times, data, baseline, maxshield, and as info the
// fields of the measurement info that the set's own channel records
// replace, or []), the measurement info (bad channels that are not
// channels of the file dropped) and what the host finishes of it
// (invert_dev_head, make_dev_ctf: zor_info.h). The registry checks first
// that the file is complete.
bool zor_ReadEvoked(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    using namespace zor_kind;
    ZorValue info;
    ZorInfoTodo todo;
    std::vector<int64_t> sets;
    bool ok = with_reader(f.table, f.tree, err, [&](Reader &R) {
        const std::vector<int64_t> meas = R.blocks({block::meas});
        if (meas.size() == 1) sets = R.blocks({block::evoked}, meas[0]);
        if (sets.empty() || R.first_block(block::processed_data, meas[0]) < 0)
            R.fail("zor:wrongKind", "the file holds %s, not evoked data", zor_CheckHolds(f.table, f.tree).c_str());
    });
    int64_t mi = -1;
    if (!ok || !zor_InfoMeas(f.table, f.tree, true, false, &info, &mi, &todo, err)) return false;
    return with_reader(f.table, f.tree, err, [&](Reader &R) {
        const int64_t meas = R.blocks({block::meas})[0];
        const std::vector<int64_t> plain = R.blocks({block::aspect}, meas);
        const std::vector<int64_t> ias = R.blocks({block::ias_aspect}, meas);
        auto inside = [&](const std::vector<int64_t> &asps, int64_t b) {
            for (int64_t a : asps)
                if (R.inside(a, b)) return a;
            return int64_t{-1};
        };
        ZorValue all = ZorValue::structs({"comment", "nave", "kind", "aspect_kind", "first", "last", "sfreq",
                                          "times", "data", "baseline", "maxshield", "info"},
                                         0, 0);
        for (int64_t b : sets) {
            int64_t asp = inside(plain, b);
            const bool maxshield = asp < 0;
            if (maxshield) asp = inside(ias, b);
            if (asp < 0)
                R.fail("zor:badStructure", "the evoked set at byte %lld has no aspect block", R.pos(R.tree().first[b]));
            all.append(evoked_set(R, b, asp, maxshield, info));
        }
        ZorValue v = ZorValue::record({"sets", "info", "invert_dev_head", "make_dev_ctf"});
        v["sets"] = std::move(all);
        v["info"] = std::move(info);
        v["invert_dev_head"] = ZorValue::logical(todo.invert_dev_head);
        v["make_dev_ctf"] = ZorValue::logical(todo.make_dev_ctf);
        out->value = std::move(v);
    });
}
