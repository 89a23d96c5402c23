// The channels of the measurement info and its bad channels
// (zor_info_parts.h): the channel records, the extended channel blocks that
// replace their fields, the coordinate frame of each channel kind.
#include <iterator>
#include <utility>

#include "zor_fiff_kinds.h"
#include "zor_fiff_records.h"
#include "zor_info_parts.h"

namespace zor_decode {

using namespace zor_kind;

namespace {

// The order is fixed: channels_value fills these fields by slot number, 0 for ch_name up to 10 for
// coord_frame, so a field added or moved here needs its slot changed there.
const char *const kChFields[] = {"ch_name", "scanno", "logno", "kind", "range", "cal", "coil_type", "loc",
                                 "unit", "unit_mul", "coord_frame"};

// The name of a channel record's 16 name bytes: those before the first
// zero; none ('') when there is no zero or no byte before it.
Name record_name(const uint8_t *p) {
    // Stops at 16, so a field with no zero byte is not read past its end.
    size_t len = 0;
    while (len < 16 && p[len] != 0) ++len;
    if (len == 16 || len == 0) return {std::string(), true};
    return {std::string(reinterpret_cast<const char *>(p), len), false};
}

}  // namespace

// Fills parallel vectors in which index j is the channel of recs[j]. The records are decoded first
// and then overridden from the extended blocks, so names and kinds are final only on return.
// Without records the result is empty and extended blocks are not looked for.
Channels read_channels(Reader &R, int64_t block, const Tags &recs) {
    Channels ch;
    const size_t n = recs.size();
    if (n == 0) return ch;
    // Every record is checked before any is decoded, because the loop below reads the payload
    // through a raw pointer: the 16 name bytes at offset 80 end exactly at the 96 bytes asked for
    // here.
    for (int64_t i : recs) R.record(i, 96, "channel information");
    ch.names.resize(n);
    ch.scanno.resize(n);
    ch.logno.resize(n);
    ch.kind.resize(n);
    ch.range.resize(n);
    ch.cal.resize(n);
    ch.coil.resize(n);
    ch.unit.resize(n);
    ch.unit_mul.resize(n);
    ch.loc.assign(n, std::vector<double>(12));
    for (size_t j = 0; j < n; ++j) {
        // bpos is the position of the tag's header in the kept bytes, so its 16 bytes are skipped
        // to reach the payload.
        const char *rec = reinterpret_cast<const char *>(R.t().B + R.t().bpos[recs[j]] + 16);
        int32_t scan, logno, kind, coil, unit[2];
        float cal[2], loc[12];
        zor_SetChRecord(rec, 0, &scan, &logno, &kind, cal, &coil, loc, unit, nullptr);
        ch.scanno[j] = scan;
        ch.logno[j] = logno;
        ch.kind[j] = kind;
        ch.range[j] = cal[0];
        ch.cal[j] = cal[1];
        ch.coil[j] = coil;
        for (int k = 0; k < 12; ++k) ch.loc[j][static_cast<size_t>(k)] = loc[k];
        ch.unit[j] = unit[0];
        ch.unit_mul[j] = unit[1];
        ch.names[j] = record_name(reinterpret_cast<const uint8_t *>(rec) + 80);
    }
    // Extended channel blocks, one a channel in channel order: their tags,
    // in file order, replace the record's fields (an empty tag leaves it).
    const std::vector<int64_t> ext = R.blocks({block::ch_info}, block);
    if (ext.empty()) return ch;
    // Blocks are paired with channels by position alone, ext[c] with channel c, so with a block
    // missing the later overrides would land on the wrong channels.
    if (ext.size() != n)
        R.fail("zor:badStructure", "%lld extended channel blocks for %lld channels", static_cast<long long>(ext.size()),
               static_cast<long long>(n));
    for (size_t c = 0; c < n; ++c) {
        for (int64_t i : R.own(ext[c])) {
            const int32_t k = R.kind(i);
            if (k == tag::ch_dacq_name) {
                const Name whole{R.text_of(i), false};
                // The cut name is stored before names[c] is overwritten. The pair lets read_comps
                // turn cut names in a matrix's name lists into whole ones.
                ch.mapping.cut.push_back(ch.names[c]);
                ch.mapping.whole.push_back(whole);
                ch.names[c] = whole;
                continue;
            }
            if (k == tag::ch_loc) {
                std::vector<double> v = R.numbers(i);
                // Unlike the single-number fields below, an empty location is an error, since 0
                // values are not 12.
                if (v.size() != 12)
                    R.fail("zor:badStructure", "the extended location of channel %lld holds %lld values, not 12",
                           static_cast<long long>(c + 1), static_cast<long long>(v.size()));
                ch.loc[c] = std::move(v);
                continue;
            }
            std::vector<double> *field = nullptr;
            switch (k) {
                case tag::ch_scan_no: field = &ch.scanno; break;
                case tag::ch_logical_no: field = &ch.logno; break;
                case tag::ch_kind: field = &ch.kind; break;
                case tag::ch_range: field = &ch.range; break;
                case tag::ch_cal: field = &ch.cal; break;
                case tag::ch_unit: field = &ch.unit; break;
                case tag::ch_unit_mul: field = &ch.unit_mul; break;
                case tag::ch_coil_type: field = &ch.coil; break;
                // This continue goes on to the next tag, so tags of other kinds are skipped
                // without their numbers being read.
                default: continue;
            }
            const std::vector<double> v = R.numbers(i);
            if (!v.empty()) (*field)[c] = v[0];   // an empty tag leaves the record's value
        }
    }
    return ch;
}

ZorValue channels_value(const Channels &ch) {
    Keys f(std::begin(kChFields), std::end(kChFields));
    if (ch.n() == 0) return ZorValue::structs(f, 0, 0);
    ZorValue s = ZorValue::structs(f, 1, static_cast<int64_t>(ch.n()));
    for (size_t j = 0; j < ch.n(); ++j) {
        const int64_t e = static_cast<int64_t>(j);
        const double k = ch.kind[j];
        // Judged by the kind left after the extended blocks; a kind in neither list below keeps
        // the unknown frame.
        double frame = coord::unknown;
        if (k == ch::meg || k == ch::ref_meg) frame = coord::device;
        if (k == ch::eeg || k == ch::seeg || k == ch::dbs || k == ch::ecog || k == ch::fnirs) frame = coord::head;
        // In the order of kChFields.
        s.slot(e, 0) = name_value(ch.names[j]);
        s.slot(e, 1) = ZorValue::scalar(ch.scanno[j]);
        s.slot(e, 2) = ZorValue::scalar(ch.logno[j]);
        s.slot(e, 3) = ZorValue::scalar(k);
        s.slot(e, 4) = ZorValue::scalar(ch.range[j]);
        s.slot(e, 5) = ZorValue::scalar(ch.cal[j]);
        s.slot(e, 6) = ZorValue::scalar(ch.coil[j]);
        s.slot(e, 7) = ZorValue::matrix(12, 1, ch.loc[j]);
        s.slot(e, 8) = ZorValue::scalar(ch.unit[j]);
        s.slot(e, 9) = ZorValue::scalar(ch.unit_mul[j]);
        s.slot(e, 10) = ZorValue::scalar(frame);
    }
    return s;
}

Names read_bads(Reader &R, int64_t parent) {
    Names bads;
    for (int64_t b : R.blocks({block::mne_bad_channels}, parent)) {
        const int64_t i = R.first_of(R.own(b), tag::mne_ch_name_list);
        // A block with a list replaces the names found before it, so lists are not joined: A and B
        // in one block, then C in the next, give C alone. A block without a list changes nothing.
        if (i >= 0) bads = split(R.text_of(i));
    }
    return bads;
}

}  // namespace zor_decode

using namespace zor_decode;

bool zor_InfoChs(const ZorTagTable &t, const ZorTree &tree, int64_t block, const std::vector<int64_t> &recs,
                 ZorValue *chs, ZorValue *mapping, ZorEngineError *err) {
    return with_reader(t, tree, err, [&](Reader &R) {
        // Both outputs are assigned only once the whole read has returned, so they come from the
        // same set of channels.
        const Channels ch = read_channels(R, block, recs);
        *chs = channels_value(ch);
        *mapping = ch.mapping.value();
    });
}

bool zor_InfoBads(const ZorTagTable &t, const ZorTree &tree, int64_t parent, ZorValue *bads, ZorEngineError *err) {
    return with_reader(t, tree, err, [&](Reader &R) {
        *bads = names_value(read_bads(R, parent));
    });
}
