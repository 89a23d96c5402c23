// The compensation matrices of the measurement info (zor_info_parts.h):
// each CTF compensation block's named matrix, its kind, and, where it is
// stored uncalibrated, its rows and columns calibrated by the channels they
// name.
#include <string>
#include <unordered_map>
#include <utility>

#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"

namespace zor_decode {

using namespace zor_kind;

// Works in three passes: collect every block's matrix and names, check all the uncalibrated ones,
// then scale and build the structs. ch must come from read_channels with its extended blocks
// applied, since its names, mapping, range and cal are all used here.
ZorValue read_comps(Reader &R, int64_t mi, const Channels &ch) {
    struct Comp {
        double ctfkind, kind;
        bool calibrated;
        Names rows, cols;
        ZorValue data;
        std::vector<double> rowcals, colcals;
    };
    std::vector<Comp> list;
    const ZorTree &T = R.tree();
    // CTF's codes for the first, second and third gradient compensation.
    const double codes[3] = {0x47314252, 0x47324252, 0x47334252};
    for (int64_t b : R.blocks({block::mne_ctf_comp_data}, mi)) {
        Comp c;
        const Tags tags = R.own(b);
        const int64_t kt = R.first_of(tags, tag::mne_ctf_comp_kind);
        const long long at = R.pos(T.first[b]);
        if (kt < 0) R.fail("zor:badStructure", "a compensation block at byte %lld lacks its kind", at);
        const std::vector<double> kv = R.numbers(kt);
        if (kv.empty()) R.fail("zor:badStructure", "the compensation kind at byte %lld holds no number", R.pos(kt));
        // A code in the table becomes its position, any other value stays as it is: 0x47324252
        // matches at k = 1 and gives kind 2, while a stored 0 keeps kind 0. ctfkind holds the
        // stored number in both cases.
        c.ctfkind = c.kind = kv[0];
        for (int k = 0; k < 3; ++k)
            if (codes[k] == c.ctfkind) {
                c.kind = k + 1;
                break;
            }
        const int64_t ct = R.first_of(tags, tag::mne_ctf_comp_calibrated);
        // A missing or empty tag counts as uncalibrated, so such a matrix is scaled below and must
        // carry full name lists.
        c.calibrated = false;
        if (ct >= 0) {
            const std::vector<double> v = R.numbers(ct);
            c.calibrated = !v.empty() && v[0] != 0;
        }
        // The named matrix: the block itself when it is one, else its first
        // named-matrix child holding the data.
        int64_t node = -1;
        // A block that is itself a named matrix but lacks the data is not searched for children;
        // it ends in the error below.
        if (T.kind[b] == block::mne_named_matrix) {
            if (!R.own(b, tag::mne_ctf_comp_data).empty()) node = b;
        } else {
            // Only direct children are considered, and the node < 0 condition ends the search at
            // the first match.
            for (int64_t k = 0; k < T.nblocks() && node < 0; ++k)
                if (T.parent[k] == b && T.kind[k] == block::mne_named_matrix && !R.own(k, tag::mne_ctf_comp_data).empty())
                    node = k;
        }
        if (node < 0) R.fail("zor:badStructure", "a compensation block at byte %lld holds no compensation matrix", at);
        const Tags nt = R.own(node);
        const int64_t dt = R.first_of(nt, tag::mne_ctf_comp_data);
        c.data = R.by_type(dt);
        // The code below reads dims[0] and dims[1] and indexes num as a dense array, so other
        // kinds and shapes must stop here.
        if (c.data.kind != ZorValue::kDouble || c.data.dims.size() != 2)
            R.fail("zor:badStructure", "the compensation matrix at byte %lld is not a 2-D matrix", R.pos(dt));
        const int64_t nrow = c.data.dims[0], ncol = c.data.dims[1];
        const struct {
            int32_t tag;
            int64_t n;
            const char *what;
        } dimcheck[] = {{tag::mne_nrow, nrow, "rows"}, {tag::mne_ncol, ncol, "columns"}};
        for (const auto &d : dimcheck) {
            // The stored sizes are optional: a missing or empty tag passes, and only a number that
            // disagrees with the matrix is an error.
            const int64_t i = R.first_of(nt, d.tag);
            if (i < 0) continue;
            const std::vector<double> v = R.numbers(i);
            if (!v.empty() && v[0] != static_cast<double>(d.n))
                R.fail("zor:badStructure", "a compensation matrix of %lld %s says it has %g", static_cast<long long>(d.n),
                       d.what, v[0]);
        }
        // A stored name list; none without the tag.
        auto comp_names = [&](int32_t k) {
            const int64_t i = R.first_of(nt, k);
            return i < 0 ? Names() : split(R.text_of(i), true);
        };
        c.rows = comp_names(tag::mne_row_names);
        c.cols = comp_names(tag::mne_col_names);
        // Renaming must come before the channel lookup, because ch.names already holds the whole
        // names and a cut name would not be found there.
        ch.mapping.rename(&c.rows);
        ch.mapping.rename(&c.cols);
        // Factors of 1 stay in the result for a matrix that was stored calibrated; the others are
        // overwritten below.
        c.rowcals.assign(static_cast<size_t>(nrow), 1.0);
        c.colcals.assign(static_cast<size_t>(ncol), 1.0);
        list.push_back(std::move(c));
    }
    // Matrices stored uncalibrated, checked over all of them first: one name
    // a row and a column, each name exactly one channel. Then each row is
    // multiplied by its channel's range * cal and each column divided by
    // its own.
    for (const Comp &c : list) {
        const int64_t nrow = c.data.dims[0], ncol = c.data.dims[1];
        // Equal counts also keep the scaling loops in range, as they run over the names while
        // indexing the factors and the matrix. A calibrated matrix may have fewer names or none.
        if (!c.calibrated && (static_cast<int64_t>(c.rows.size()) != nrow || static_cast<int64_t>(c.cols.size()) != ncol))
            R.fail("zor:badStructure",
                   "a compensation matrix of %lld x %lld has %lld row and %lld column names; its calibration needs one each",
                   static_cast<long long>(nrow), static_cast<long long>(ncol), static_cast<long long>(c.rows.size()),
                   static_cast<long long>(c.cols.size()));
    }
    std::unordered_map<std::string, std::pair<size_t, int>> where;   // name: first channel, count
    for (size_t j = 0; j < ch.n(); ++j) {
        auto it = where.find(ch.names[j].s);
        // The first index is kept and only the count grows, so a name held by channels 3 and 7 is
        // stored as (3, 2) and refused if a matrix uses it.
        if (it == where.end()) where.emplace(ch.names[j].s, std::make_pair(j, 1));
        else ++it->second.second;
    }
    auto channel = [&](const Name &name) {
        auto it = where.find(name.s);
        const int count = it == where.end() ? 0 : it->second.second;
        if (count != 1)
            R.fail("zor:badStructure", "compensation channel %s appears %d times among the channels, not once",
                   name.s.c_str(), count);
        return it->second.first;
    };
    // Called only for its check: a bad name in a later matrix is reported before an earlier one
    // has been scaled.
    for (const Comp &c : list)
        if (!c.calibrated)
            for (const Names *names : {&c.rows, &c.cols})
                for (const Name &n : *names) channel(n);
    ZorValue comps = ZorValue::structs({"ctfkind", "kind", "save_calibrated", "rowcals", "colcals", "data"}, 0, 0);
    for (Comp &c : list) {
        if (!c.calibrated) {
            for (size_t r = 0; r < c.rows.size(); ++r) {
                const size_t j = channel(c.rows[r]);
                // Rows are multiplied and columns divided. With a row channel of range 2 and cal 3
                // the factor is 6; with a column channel of range 1 and cal 4 it is 0.25; an
                // element of 10 becomes 60, then 15.
                c.rowcals[r] = ch.range[j] * ch.cal[j];
            }
            for (size_t k = 0; k < c.cols.size(); ++k) {
                const size_t j = channel(c.cols[k]);
                c.colcals[k] = 1.0 / (ch.range[j] * ch.cal[j]);
            }
            const size_t nrow = c.rows.size();
            for (size_t k = 0; k < c.cols.size(); ++k)
                for (size_t r = 0; r < nrow; ++r) {
                    // The data lie column by column, so element (r, k) is at k * nrow + r: with 3
                    // rows, row 1 of column 2 is at 7.
                    double &x = c.data.num[k * nrow + r];
                    x = (c.rowcals[r] * x) * c.colcals[k];
                }
        }
        ZorValue m = ZorValue::record({"nrow", "ncol", "row_names", "col_names", "data"});
        // The sizes are read before c.data is moved into the record below, as its dims cannot be
        // relied on afterwards.
        m["nrow"] = ZorValue::scalar(static_cast<double>(c.data.dims[0]));
        m["ncol"] = ZorValue::scalar(static_cast<double>(c.data.dims[1]));
        m["row_names"] = names_value(c.rows);
        m["col_names"] = names_value(c.cols);
        m["data"] = std::move(c.data);
        // Taking the field names from comps keeps each record's fields the same as those of the
        // array it is appended to.
        ZorValue rec = ZorValue::record(comps.fields);
        rec["ctfkind"] = ZorValue::scalar(c.ctfkind);
        rec["kind"] = ZorValue::scalar(c.kind);
        // Tells how the file stored the matrix, not the state of data: with false, data has
        // already been scaled by rowcals and colcals.
        rec["save_calibrated"] = ZorValue::logical(c.calibrated);
        rec["rowcals"] = ZorValue::row(std::move(c.rowcals));
        rec["colcals"] = ZorValue::row(std::move(c.colcals));
        rec["data"] = std::move(m);
        comps.append(std::move(rec));
    }
    return comps;
}

}  // namespace zor_decode
