// The measurement info (zor_info.h): the one measurement block and its
// one info block, read field by field in the order of zor_read_info's
// struct, with the parts each file of zor_info_parts.h reads; what the
// host finishes is said in a ZorInfoTodo.
#include <algorithm>
#include <cmath>
#include <utility>

#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"

namespace zor_decode {

using namespace zor_kind;

namespace {

// The last tag of `kind` among `tags` long enough for an id, or -1.
int64_t last_id(const Reader &R, const Tags &tags, int32_t kind) {
    return R.last_where(tags, [&](int64_t i) { return R.kind(i) == kind && R.size(i) >= 20; });
}

void meas_block(Reader &R, int64_t *meas, int64_t *mi) {
    const std::vector<int64_t> m = R.blocks({block::meas});
    if (m.size() != 1)
        R.fail("zor:wrongKind", "expected one measurement block, found %lld", static_cast<long long>(m.size()));
    const std::vector<int64_t> i = R.blocks({block::meas_info}, m[0]);
    if (i.size() != 1)
        R.fail("zor:wrongKind", "expected one measurement-info block, found %lld", static_cast<long long>(i.size()));
    *meas = m[0];
    *mi = i[0];
}

ZorValue read_meas(Reader &R, bool clean_bads, bool head_only, int64_t *mi_out, ZorInfoTodo *todo) {
    int64_t meas, mi;
    meas_block(R, &meas, &mi);
    *mi_out = mi;
    const Tags tags = R.own(mi);
    auto one = [&](int32_t k) { return R.last_of(tags, k); };
    ZorValue info = ZorValue::record({});
    const int64_t nt = one(tag::nchan), st = one(tag::sfreq);
    std::vector<double> nchan, sfreq;
    if (nt >= 0) nchan = R.numbers(nt);
    if (st >= 0) sfreq = R.numbers(st);
    if (nchan.empty() || sfreq.empty())
        R.fail("zor:badStructure", "the measurement info lacks the number of channels or the sampling rate");
    info["nchan"] = ZorValue::scalar(nchan[0]);
    const Tags recs = R.of_kind(tags, tag::ch_info);
    if (static_cast<double>(recs.size()) != nchan[0])
        R.fail("zor:badStructure", "the measurement info holds %lld channel records for %.15g channels",
               static_cast<long long>(recs.size()), nchan[0]);
    if (head_only) return info;
    info["sfreq"] = ZorValue::scalar(sfreq[0]);
    // A missing or empty filter tag, or NaN, gives the default.
    auto filter = [&](int32_t k, double dflt) {
        const int64_t i = one(k);
        double v = NAN;
        if (i >= 0) {
            const std::vector<double> x = R.numbers(i);
            if (!x.empty()) v = x[0];
        }
        return std::isnan(v) ? dflt : v;
    };
    info["highpass"] = ZorValue::scalar(filter(tag::highpass, 0.0));
    info["lowpass"] = ZorValue::scalar(filter(tag::lowpass, sfreq[0] / 2));
    // The file id (the last at the top level) and the measurement id: the
    // info block's parent id, else its own id, else the measurement block's
    // own or parent id, else the file id.
    const int64_t fid = last_id(R, R.own(-1), tag::file_id);
    ZorValue file_id = fid >= 0 ? R.id(fid) : ZorValue::empty();
    int64_t idt = last_id(R, tags, tag::parent_block_id);
    if (idt < 0) idt = last_id(R, tags, tag::block_id);
    if (idt < 0) {
        const Tags mt = R.own(meas);
        idt = last_id(R, mt, tag::block_id);
        if (idt < 0) idt = last_id(R, mt, tag::parent_block_id);
    }
    ZorValue meas_id = idt >= 0 ? R.id(idt) : file_id;
    // The date; without a date tag the time of the measurement id.
    // (0, 2^31 - 1) is the stored form of "no date".
    std::vector<double> date;
    const int64_t dt = one(tag::meas_date);
    if (dt >= 0) {
        date = R.numbers(dt);
        if (date.size() == 1) date.push_back(0);
    } else if (!meas_id.is_empty()) {
        date = {meas_id.get(0, "secs")->value(), meas_id.get(0, "usecs")->value()};
    }
    if (date.size() < 2 || (date[0] == 0 && date[1] == 2147483647.0)) info["meas_date"] = ZorValue::empty();
    else info["meas_date"] = ZorValue::row({date[0], date[1]});
    info["description"] = R.text(one(tag::comment));
    info["experimenter"] = R.text(one(tag::experimenter));
    info["line_freq"] = R.scalar(one(tag::line_freq));
    const Channels ch = read_channels(R, mi, recs);
    info["ch_names"] = names_value(ch.names);
    Names bads = read_bads(R, mi);
    ch.mapping.rename(&bads);
    if (clean_bads) {
        Names kept;
        for (const Name &b : bads)
            if (std::find(ch.names.begin(), ch.names.end(), b) != ch.names.end()) kept.push_back(b);
        bads = kept;
    }
    info["bads"] = names_value(bads);
    info["chs"] = channels_value(ch);
    // Digitized points of the one Isotrak block, in its frame (head
    // coordinates unless it says otherwise).
    info["dig"] = isotrak_dig(R, R.only_block(block::isotrak, mi));
    // The transforms (the last of each pair of frames counts): device to
    // head (or head to device, for the host to invert), CTF head to head,
    // CTF device to CTF head; the first two taken from the one HPI result
    // block when the info lacks them; the third made from them by the host.
    ZorValue dev_head, ctf_head, dev_ctf;
    for (int64_t i : tags) {
        if (R.kind(i) != tag::coord_trans) continue;
        ZorValue c = R.trans(i);
        const int32_t from = R.trans_from(c), to = R.trans_to(c);
        if (from == coord::device && to == coord::head) {
            dev_head = std::move(c);
            todo->invert_dev_head = false;
        } else if (from == coord::head && to == coord::device) {
            dev_head = std::move(c);
            todo->invert_dev_head = true;
        } else if (from == coord::ctf_head && to == coord::head) {
            ctf_head = std::move(c);
        } else if (from == coord::ctf_device && to == coord::ctf_head) {
            dev_ctf = std::move(c);
        }
    }
    if (dev_head.is_empty() || ctf_head.is_empty()) {
        const int64_t hpi = R.only_block(block::hpi_result, mi);
        if (hpi >= 0) {
            for (int64_t i : R.own(hpi, tag::coord_trans)) {
                ZorValue c = R.trans(i);
                const int32_t from = R.trans_from(c), to = R.trans_to(c);
                if (from == coord::device && to == coord::head && dev_head.is_empty()) dev_head = std::move(c);
                else if (from == coord::ctf_head && to == coord::head && ctf_head.is_empty()) ctf_head = std::move(c);
            }
        }
    }
    todo->make_dev_ctf = !dev_head.is_empty() && !ctf_head.is_empty() && dev_ctf.is_empty();
    info["dev_head_t"] = std::move(dev_head);
    info["projs"] = read_projs(R, mi, ch.mapping);
    info["ctf_head_t"] = std::move(ctf_head);
    info["dev_ctf_t"] = std::move(dev_ctf);
    info["comps"] = read_comps(R, mi, ch);
    ZorValue hpi_results, hpi_meas, hpi_subsystem;
    read_hpi(R, mi, &hpi_results, &hpi_meas, &hpi_subsystem);
    info["hpi_results"] = std::move(hpi_results);
    info["hpi_meas"] = std::move(hpi_meas);
    info["hpi_subsystem"] = std::move(hpi_subsystem);
    info["proc_history"] = read_history(R);
    // Subject, device and helium records: the one block of each kind.
    using F = Field;
    const struct {
        const char *field;
        int32_t block;
        std::vector<F> table;
    } recs_tables[] = {
        {"subject_info", block::subject,
         {{tag::subj_id, "id", 's'}, {tag::subj_his_id, "his_id", 'v'}, {tag::subj_last_name, "last_name", 'v'},
          {tag::subj_first_name, "first_name", 'v'}, {tag::subj_middle_name, "middle_name", 'v'},
          {tag::subj_birth_day, "birthday", 'v'}, {tag::subj_sex, "sex", 's'}, {tag::subj_hand, "hand", 's'},
          {tag::subj_weight, "weight", 's'}, {tag::subj_height, "height", 's'}}},
        {"device_info", block::device,
         {{tag::device_type, "type", 'v'}, {tag::device_model, "model", 'v'}, {tag::device_serial, "serial", 'v'},
          {tag::device_site, "site", 'v'}}},
        {"helium_info", block::helium,
         {{tag::he_level_raw, "he_level_raw", 's'}, {tag::helium_level, "helium_level", 's'},
          {tag::orig_file_guid, "orig_file_guid", 'v'}, {tag::meas_date, "meas_date", 'v'}}}};
    for (const auto &r : recs_tables) {
        const int64_t b = R.only_block(r.block, mi);
        info[r.field] = b >= 0 ? read_fields(R, {b}, r.table) : ZorValue::empty();
    }
    info["proj_id"] = R.by_type(one(tag::proj_id));
    info["proj_name"] = R.text(one(tag::proj_name));
    info["meas_id"] = std::move(meas_id);
    info["file_id"] = std::move(file_id);
    info["utc_offset"] = R.text(one(tag::utc_offset));
    // MNE before 0.11 stored the custom-reference flag under kind 236 (the
    // HPI coil frequency's number, never used in the info block itself).
    const int64_t custom = R.last_where(
        tags, [&](int64_t i) { return R.kind(i) == tag::mne_custom_ref || R.kind(i) == tag::hpi_coil_freq; });
    ZorValue cr = R.scalar(custom);
    info["custom_ref_applied"] = cr.is_empty() ? ZorValue::scalar(0) : cr;
    info["events"] = read_fields(R, R.blocks({block::events}, mi),
                                 {{tag::event_channels, "channels", 'v'}, {tag::event_list, "list", 'v'}});
    const int64_t acq = R.only_block(block::dacq_pars, mi);
    info["acq_pars"] = ZorValue::no_text();
    info["acq_stim"] = ZorValue::no_text();
    if (acq >= 0) {
        const Tags at = R.own(acq);
        info["acq_pars"] = R.text(R.last_of(at, tag::dacq_pars));
        info["acq_stim"] = R.text(R.last_of(at, tag::dacq_stim));
    }
    info["gantry_angle"] = R.scalar(one(tag::gantry_angle));
    info["xplotter_layout"] = R.text(one(tag::xplotter_layout));
    info["kit_system_id"] = R.scalar(one(tag::mne_kit_system_id));
    return info;
}

}  // namespace

double isotrak_frame(Reader &R, int64_t iso) {
    const ZorValue frame = R.scalar(R.last_of(R.own(iso), tag::mne_coord_frame));
    return frame.is_empty() ? coord::head : frame.value();
}

ZorValue isotrak_dig(Reader &R, int64_t iso) {
    if (iso < 0) return R.dig_points({}, coord::head);
    return R.dig_points(R.own(iso, tag::dig_point), isotrak_frame(R, iso));
}

}  // namespace zor_decode

using namespace zor_decode;

bool zor_InfoMeas(const ZorTagTable &t, const ZorTree &tree, bool clean_bads, bool head_only, ZorValue *info,
                  int64_t *mi, ZorInfoTodo *todo, ZorEngineError *err) {
    return with_reader(t, tree, err, [&](Reader &R) {
        *todo = ZorInfoTodo();
        *info = read_meas(R, clean_bads, head_only, mi, todo);
    });
}
