// The small writers' checks and tags (see zor_write_small.h). The checks
// and their words are those the toolbox's writers made in the host before
// the engine took them over, so that a fault reads the same.
#include "zor_write_small.h"

#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zor_fiff_be.h"
#include "zor_fiff_kinds.h"
#include "zor_fiff_tags.h"
#include "zor_write_kinds.h"
#include "zor_write_forward.h"
#include "zor_write_source_spaces.h"

namespace K = zor_kind;

const int32_t ZorTagList::kBlockStart = K::tag::block_start;
const int32_t ZorTagList::kBlockEnd = K::tag::block_end;
int32_t ZorTagList::int_type() { return K::type::int_; }

// The list keeps one entry per plain tag in kinds, types and counts, and the values of all tags
// end to end in values. The sum of the counts must equal the length of values: bytes() finds where
// a tag's values start only by adding up the counts before it.
void ZorTagList::add(int32_t kind, int32_t type, const double *v, int64_t n) {
    kinds.push_back(kind);
    types.push_back(type);
    counts.push_back(n);
    values.insert(values.end(), v, v + n);
}

// The tag is noted with the number of plain tags before it, which is its place in the output. The
// callback is only stored here and runs in bytes(), so whatever it refers to must still be alive
// then.
void ZorTagList::add_filled(int32_t kind, int32_t type, int64_t size, std::function<void(uint8_t *)> fill) {
    filled_.push_back({kinds.size(), kind, type, size, std::move(fill)});
}

// The filled tags have to be taken over before kinds grows, because each place is shifted by the
// number of plain tags held so far. With 4 plain tags here, a filled tag at place 1 of the other
// list lands at place 5.
void ZorTagList::append(const ZorTagList &o) {
    for (const Filled &f : o.filled_) {
        filled_.push_back(f);
        filled_.back().at += kinds.size();
    }
    kinds.insert(kinds.end(), o.kinds.begin(), o.kinds.end());
    types.insert(types.end(), o.types.begin(), o.types.end());
    counts.insert(counts.end(), o.counts.begin(), o.counts.end());
    values.insert(values.end(), o.values.begin(), o.values.end());
}

void ZorTagList::add_text(int32_t kind, const std::string &s) {
    kinds.push_back(kind);
    types.push_back(K::type::string);
    counts.push_back(static_cast<int64_t>(s.size()));
    // Going through unsigned char keeps bytes above 127, as in UTF-8 text, positive when they
    // become doubles. One value is pushed per byte, matching the count set above.
    for (unsigned char ch : s) values.push_back(ch);
}

void ZorTagList::add_matrix(int32_t kind, int32_t elem, const double *v, int64_t rows, int64_t cols) {
    // A 2 x 3 matrix gives 6 values, then the trailer 3, 2, 2, so its count ends as 9. The trailer
    // travels as values of the same tag; leaving it out of the count would shift the values of
    // each later tag.
    add(kind, K::type::matrix | elem, v, rows * cols);
    // The trailer: the dimensions last first, then their number.
    const double trailer[3] = {static_cast<double>(cols), static_cast<double>(rows), 2};
    values.insert(values.end(), trailer, trailer + 3);
    counts.back() += 3;
}

// Works in two passes: the first sizes each run and refuses what cannot be stored, the second
// writes into a buffer allocated once at the exact size. The head and tail bytes are copied
// unchanged around the tags.
std::vector<uint8_t> ZorTagList::bytes(const std::string &label, const uint8_t *head, int64_t nhead,
                                       const uint8_t *tail, int64_t ntail) const {
    // The plain tags run between the filled ones: run r ends where filled
    // tag r stands (the last run at the end), its values where its counts
    // end.
    const size_t nrun = filled_.size() + 1;
    // With 5 plain tags and one filled tag at place 2, tag0 becomes 0, 2, 5: run 0 holds tags 0
    // and 1, run 1 tags 2 to 4. Two filled tags at the same place have an empty run between them.
    std::vector<size_t> tag0(nrun + 1, 0), value0(nrun + 1, 0);
    for (size_t r = 0; r < nrun; ++r) {
        tag0[r + 1] = r < filled_.size() ? filled_[r].at : kinds.size();
        value0[r + 1] = value0[r];
        for (size_t k = tag0[r]; k < tag0[r + 1]; ++k) value0[r + 1] += static_cast<size_t>(counts[k]);
    }
    std::vector<int64_t> run_bytes(nrun);
    int64_t total = nhead + ntail;
    for (size_t r = 0; r < nrun; ++r) {
        int64_t bad = 0;
        const char *why = "";
        const size_t k0 = tag0[r];
        run_bytes[r] = zor_TagsSize(kinds.data() + k0, types.data() + k0, counts.data() + k0,
                                    static_cast<int64_t>(tag0[r + 1] - k0), values.data() + value0[r],
                                    static_cast<int64_t>(value0[r + 1] - value0[r]), &bad, &why);
        // A negative size signals a refusal, and bad then counts from the start of the run, so k0
        // is added to name the right tag.
        if (run_bytes[r] < 0) zor_WriteFail(label, "a value of tag kind %lld cannot be written: %s",
                                            static_cast<long long>(kinds[k0 + static_cast<size_t>(bad)]), why);
        total += run_bytes[r];
        if (r < filled_.size()) {
            // The size field of a tag is a signed 32-bit number, so the check must come before the
            // cast in the second pass, which would otherwise cut a larger size short.
            if (filled_[r].size > INT32_MAX)
                zor_WriteFail(label, "a value of tag kind %lld cannot be written: its payload would not fit a tag (2 GB)",
                              static_cast<long long>(filled_[r].kind));
            total += 16 + filled_[r].size;
        }
    }
    std::vector<uint8_t> out(static_cast<size_t>(total));
    uint8_t *p = out.data();
    if (nhead > 0) std::memcpy(p, head, static_cast<size_t>(nhead));
    p += nhead;
    for (size_t r = 0; r < nrun; ++r) {
        const size_t k0 = tag0[r];
        if (run_bytes[r] > 0)
            zor_TagsWrite(kinds.data() + k0, types.data() + k0, counts.data() + k0,
                          static_cast<int64_t>(tag0[r + 1] - k0), values.data() + value0[r], p);
        p += run_bytes[r];
        // There is one run more than there are filled tags, so the last run has no filled tag
        // after it.
        if (r == filled_.size()) break;
        const Filled &f = filled_[r];
        // The 16-byte big-endian tag header: kind, type, payload size, and a next field of 0,
        // which in FIFF means the following tag comes directly after this one.
        zor_PutBe32(p, static_cast<uint32_t>(f.kind));
        zor_PutBe32(p + 4, static_cast<uint32_t>(f.type));
        zor_PutBe32(p + 8, static_cast<uint32_t>(f.size));
        zor_PutBe32(p + 12, 0);
        // The callback gets a bare pointer to the payload's place in the buffer and must write no
        // more than f.size bytes, as the next tag or the tail starts right behind it.
        if (f.size > 0) f.fill(p + 16);
        p += 16 + f.size;
    }
    if (ntail > 0) std::memcpy(p, tail, static_cast<size_t>(ntail));
    return out;
}

// Does not return: the checks in this file rely on the throw and go on to use the value they have
// just tested. The formatted part is cut at 511 characters; the label is joined on afterwards and
// stays whole.
void zor_WriteFail(const std::string &label, const char *fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    throw ZorCallError{"zor:badArgument", "fiff_engine: " + (label.empty() ? "" : label + ": ") + text};
}

namespace {

bool is_char(const ZorArg &a) { return a.cls() == ZorClass::kChar; }
bool is_real_numeric(const ZorArg &a) { return a.numeric() && !a.complex(); }
bool is_scalar(const ZorArg &a) { return a.numel() == 1; }
bool is_matrix(const ZorArg &a) { return a.ndims() == 2; }

// The field `name` of a 1 x 1 struct, or null when it has none.
const ZorArg *field_of(const ZorArg &s, const char *name) { return s.has_field(name) ? s.field(name, 0) : nullptr; }

// Names joined by colons, as FIFF stores a name list.
std::string joined(const std::vector<std::string> &names) {
    std::string s;
    for (size_t k = 0; k < names.size(); ++k) {
        if (k > 0) s += ':';
        s += names[k];
    }
    return s;
}

// ---- Events -----------------------------------------------------------------

void build_events(const ZorArg *const *v, const std::string &label, ZorTagList *t) {
    const ZorArg &ev = *v[0];
    std::vector<double> x;
    bool ok = is_real_numeric(ev) && is_matrix(ev) && (ev.dim(1) == 3 || ev.numel() == 0);
    if (ok) x = ev.values();
    // NaN fails the comparison with its own rounding, and infinities fail the range test. The
    // range is symmetric, so -2147483648 is refused too.
    for (size_t i = 0; ok && i < x.size(); ++i) ok = std::round(x[i]) == x[i] && std::fabs(x[i]) <= 2147483647.0;
    if (!ok) zor_WriteFail(label, "events must be an n x 3 matrix of whole numbers that fit 32 bits");
    // MNE writes an empty list as an empty tag, which its reader then fails on.
    if (x.empty()) zor_WriteFail(label, "the event list is empty (MNE-Python cannot read an empty event file)");
    const int64_t n = ev.dim(0);
    // The host's matrix lies column by column, the file wants event by event. With n = 2, the
    // third value of the first event moves from x[4] to rows[2].
    std::vector<double> rows(x.size());   // event by event: sample, before, after
    for (int64_t i = 0; i < n; ++i)
        for (int64_t j = 0; j < 3; ++j) rows[static_cast<size_t>(3 * i + j)] = x[static_cast<size_t>(j * n + i)];
    t->start(K::block::mne_events);
    t->add(K::tag::mne_event_list, K::type::int_, rows.data(), static_cast<int64_t>(rows.size()));
    t->end(K::block::mne_events);
}

// ---- Transformations --------------------------------------------------------

// Values: the struct, the inverse of its matrix and its reciprocal
// condition number, both computed by the host (its LAPACK, as numpy's: the
// stored inverse must equal MNE's to the bit).
void build_trans(const ZorArg *const *v, const std::string &label, ZorTagList *t) {
    const ZorArg &tr = *v[0];
    if (tr.cls() != ZorClass::kStruct || tr.numel() != 1 || !tr.has_field("from") || !tr.has_field("to") ||
        !tr.has_field("trans"))
        zor_WriteFail(label, "trans must be a struct with from, to and trans");
    const ZorArg &M = *field_of(tr, "trans");
    const std::vector<double> T = M.values();
    bool ok = M.numeric() && M.ndims() == 2 && M.dim(0) == 4 && M.dim(1) == 4;
    for (size_t i = 0; ok && i < T.size(); ++i) ok = std::isfinite(T[i]);
    if (!ok) zor_WriteFail(label, "trans.trans must be a finite 4 x 4 matrix");
    double frames[2];
    const char *names[2] = {"from", "to"};
    for (int k = 0; k < 2; ++k) {
        const ZorArg &f = *field_of(tr, names[k]);
        const std::vector<double> x = f.values();
        if (!f.numeric() || x.size() != 1 || std::round(x[0]) != x[0])
            zor_WriteFail(label, "trans.%s must be a frame code (a whole number)", names[k]);
        frames[k] = x[0];
    }
    const std::vector<double> rc = v[2]->values();
    const std::vector<double> Ti = v[1]->values();
    // Written as a negated >= so that a NaN condition number is refused as well. The limit is the
    // machine epsilon of a double.
    if (rc.size() != 1 || !(rc[0] >= 2.220446049250313e-16) || Ti.size() != 16)
        zor_WriteFail(label, "trans.trans cannot be inverted");
    std::vector<double> x;
    zor_TransValues(frames[0], frames[1], T.data(), Ti.data(), &x);
    t->add(K::tag::coord_trans, K::type::coord_trans_struct, x.data(), static_cast<int64_t>(x.size()));
}

// ---- Projectors -------------------------------------------------------------

void build_proj(const ZorArg *const *v, const std::string &label, ZorTagList *t) {
    // The two empty lists mean that no channel is renamed: the projectors keep the names they
    // carry.
    zor_ProjBlock(*v[0], {}, {}, "projs", label, t);
}

// ---- Covariances ------------------------------------------------------------

void build_cov(const ZorArg *const *v, const std::string &label, ZorTagList *t) {
    const ZorArg &cov = *v[0];
    if (cov.cls() != ZorClass::kStruct || cov.numel() != 1 || !cov.has_field("data"))
        zor_WriteFail(label, "cov must be a struct as zor_read_cov returns it");
    const ZorArg &D = *field_of(cov, "data");
    const int64_t n = D.dim(0);
    if (!is_real_numeric(D) || D.ndims() != 2 || D.dim(1) != n || n < 1)
        zor_WriteFail(label, "cov.data must be a real square matrix");
    const ZorArg *names = field_of(cov, "names");
    std::vector<std::string> row_names;
    // Missing or empty names are accepted and give no name tag further down. When there are names,
    // there must be exactly one for each row of the matrix.
    if (names && names->numel() > 0 && (!zor_CellNames(*names, &row_names) || names->numel() != n))
        zor_WriteFail(label, "cov.names must be a cell of %lld channel names (the size of cov.data)",
                      static_cast<long long>(n));
    // Stays at -1 when the struct has no nfree. The tag is written only for a positive number, so
    // 0 leaves it out just as a missing field does.
    double nfree = -1;
    if (const ZorArg *f = field_of(cov, "nfree")) {
        const std::vector<double> x = f->values();
        if (!f->numeric() || x.size() != 1 || std::round(x[0]) != x[0])
            zor_WriteFail(label, "cov.nfree must be a whole number");
        nfree = x[0];
    }
    bool is_diag = false;
    if (const ZorArg *f = field_of(cov, "is_diag")) {
        const std::vector<double> x = f->values();
        // An empty is_diag passes and counts as false. NaN is refused, since it would compare
        // unequal to 0 and so read as true.
        if (!(f->numeric() || f->cls() == ZorClass::kLogical) || x.size() > 1 || (x.size() == 1 && std::isnan(x[0])))
            zor_WriteFail(label, "cov.is_diag must be true or false");
        is_diag = x.size() == 1 && x[0] != 0;
    }
    const ZorArg *bads = field_of(cov, "bads");
    std::vector<std::string> bad_names;
    if (bads && bads->numel() > 0 && !zor_CellNames(*bads, &bad_names))
        zor_WriteFail(label, "cov.bads must be a cell of channel names");
    const ZorArg *projs = field_of(cov, "projs");
    // The projectors are checked and encoded into a list of their own at this point, so a fault in
    // them shows before the covariance block is begun; the tags are joined in later, after the
    // eigenvalues.
    ZorTagList proj_tags;
    if (projs) zor_ProjBlock(*projs, {}, {}, "cov.projs", label, &proj_tags);
    const ZorArg *eigval = field_of(cov, "eig"), *eigvec = field_of(cov, "eigvec");
    // The decomposition is written only when both parts are there and not empty; with one alone,
    // neither is stored.
    const bool eig = eigval && eigvec && eigval->numel() > 0 && eigvec->numel() > 0;
    if (eig && (!is_real_numeric(*eigval) || !is_real_numeric(*eigvec) || eigvec->ndims() != 2))
        zor_WriteFail(label, "cov.eig and cov.eigvec must be real numeric arrays (a row and a matrix)");
    if (eig && eigvec->dim(0) != eigval->numel())
        zor_WriteFail(label, "cov.eigvec must have one row for each of the %lld values of cov.eig",
                      static_cast<long long>(eigval->numel()));

    const double NOISE = 1;   // the covariance kind of a noise covariance
    t->start(K::block::mne_cov);
    t->add_int(K::tag::mne_cov_kind, NOISE);
    t->add_int(K::tag::mne_cov_dim, static_cast<double>(n));
    if (nfree > 0) t->add_int(K::tag::mne_cov_nfree, nfree);
    if (!row_names.empty()) t->add_text(K::tag::mne_row_names, joined(row_names));
    const std::vector<double> x = D.values();
    std::vector<double> stored;
    if (is_diag) {
        // Entry i of the diagonal sits at i * n + i in the column-by-column values; what lies off
        // the diagonal is not stored.
        for (int64_t i = 0; i < n; ++i) stored.push_back(x[static_cast<size_t>(i * n + i)]);
    } else {   // the lower triangle row by row (numpy's upper triangle of the symmetric matrix)
        // For n = 3 this stores 6 values, taken from x at 0, 1, 4, 2, 5, 8. Entries above the
        // diagonal are not read, so an asymmetric matrix would be stored as its lower half.
        stored.reserve(static_cast<size_t>(n * (n + 1) / 2));
        for (int64_t r = 0; r < n; ++r)
            for (int64_t c = 0; c <= r; ++c) stored.push_back(x[static_cast<size_t>(c * n + r)]);
    }
    // The tag kind tells a reader which of the two layouts follows: n values of a diagonal, or n(n
    // + 1)/2 of a triangle.
    t->add(is_diag ? K::tag::mne_cov_diag : K::tag::mne_cov, K::type::double_, stored.data(),
           static_cast<int64_t>(stored.size()));
    if (eig) {
        const std::vector<double> E = eigvec->values(), e = eigval->values();
        t->add_matrix(K::tag::mne_cov_eigenvectors, K::type::float_, E.data(), eigvec->dim(0), eigvec->dim(1));
        t->add(K::tag::mne_cov_eigenvalues, K::type::double_, e.data(), static_cast<int64_t>(e.size()));
    }
    t->append(proj_tags);
    // Without bad channels the whole block is left out, rather than written with an empty name
    // list.
    if (!bad_names.empty()) {
        t->start(K::block::mne_bad_channels);
        t->add_text(K::tag::mne_ch_name_list, joined(bad_names));
        t->end(K::block::mne_bad_channels);
    }
    if (const ZorArg *m = field_of(cov, "method")) {
        if (m->numel() > 0 && (!is_char(*m) || m->ndims() != 2 || m->dim(0) != 1))
            zor_WriteFail(label, "cov.method must be a char row");
        if (m->numel() > 0) t->add_text(K::tag::mne_cov_method, m->chars());
    }
    if (const ZorArg *l = field_of(cov, "loglik")) {
        if (l->numel() > 0 && !is_real_numeric(*l)) zor_WriteFail(label, "cov.loglik must be a real number");
        const std::vector<double> s = l->values();
        // More than one value is accepted, and all are stored in the one tag; an empty loglik
        // gives no tag.
        if (!s.empty()) t->add(K::tag::mne_cov_score, K::type::double_, s.data(), static_cast<int64_t>(s.size()));
    }
    t->end(K::block::mne_cov);
}

// Each row gives the name asked for, the number of values its writer takes, and the function. The
// count has to cover each index the function reads, as build_trans reads v[0] to v[2]. The last
// two rows have no tag-list builder and carry a function of another kind in the next member, so a
// caller must test which one is set. The row order is also the order of the names in
// zor_SmallWriterNames.
const ZorSmallWriter kWriters[] = {
    {"events", 1, build_events},
    {"trans", 3, build_trans},
    {"proj", 1, build_proj},
    {"cov", 1, build_cov},
    {"annotations", 1, zor_BuildAnnotations},
    {"fiducials", 2, zor_BuildFiducials},
    {"bem", 1, zor_BuildBem},
    {"bem_solution", 1, zor_BuildBemSolution},
    {"source_spaces", 4, nullptr, zor_WriteSourceSpaces},   // zor_write_source_spaces.h
    {"forward", 5, nullptr, zor_WriteForwardParts},         // zor_write_forward.h
};

}  // namespace

// Gives 26 values: the two frames, then for the matrix and for its inverse 9 rotation values row
// by row and 3 of translation. Both inputs are 4 x 4, column by column, so row 0, column 1 is m[4]
// and the translation is m[12] to m[14]. The bottom row is not stored.
void zor_TransValues(double from, double to, const double *M, const double *Mi, std::vector<double> *out) {
    out->assign({from, to});
    for (const double *m : {M, Mi}) {
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) out->push_back(m[c * 4 + r]);
        for (int r = 0; r < 3; ++r) out->push_back(m[12 + r]);
    }
}

// An empty cell succeeds with no names, and the cell's shape does not matter. On a false return
// the output is not to be used: it may hold the names read before the cell that failed.
bool zor_CellNames(const ZorArg &a, std::vector<std::string> *out) {
    if (a.cls() != ZorClass::kCell) return false;
    out->clear();
    for (int64_t k = 0; k < a.numel(); ++k) {
        const ZorArg *c = a.cell(k);
        if (!c || !is_char(*c)) return false;
        out->push_back(c->chars());
    }
    return true;
}

void zor_ProjBlock(const ZorArg &projs, const std::vector<std::string> &ch_names,
                   const std::vector<std::string> &cut, const std::string &what, const std::string &label,
                   ZorTagList *t) {
    // No projectors means no tags at all, not even an empty block, and the type of the empty value
    // is not looked at.
    if (projs.numel() == 0) return;
    const char *fields[] = {"desc", "kind", "active", "col_names", "data"};
    bool ok = projs.cls() == ZorClass::kStruct;
    for (const char *f : fields) ok = ok && projs.has_field(f);
    if (!ok)
        zor_WriteFail(label, "%s must be a struct array with desc, kind, active, col_names and data", what.c_str());
    const char *w = what.c_str();
    // The pointers borrow from projs, which must outlive the items. The names are copies because
    // they may be replaced before they are written.
    struct Item {
        std::vector<std::string> cols;
        const ZorArg *desc, *data, *kind;
    };
    // Every projector checked before any is encoded.
    std::vector<Item> items(static_cast<size_t>(projs.numel()));
    for (int64_t k = 0; k < projs.numel(); ++k) {
        Item &it = items[static_cast<size_t>(k)];
        // Messages count projectors from 1, as the host indexes them.
        const int n = static_cast<int>(k + 1);
        it.desc = projs.field("desc", k);
        if (!is_char(*it.desc)) zor_WriteFail(label, "%s(%d).desc must be text", w, n);
        if (!zor_CellNames(*projs.field("col_names", k), &it.cols))
            zor_WriteFail(label, "%s(%d).col_names must be a cell of names", w, n);
        it.data = projs.field("data", k);
        // Each row of data is one projection vector with a value for every name in col_names, so
        // the columns must match the names in number.
        if (!is_real_numeric(*it.data) || it.data->ndims() != 2 ||
            it.data->dim(1) != static_cast<int64_t>(it.cols.size()))
            zor_WriteFail(label, "%s(%d).data must be a real matrix of %d columns (col_names)", w, n,
                          static_cast<int>(it.cols.size()));
        it.kind = projs.field("kind", k);
        if (!it.kind->numeric() || !is_scalar(*it.kind)) zor_WriteFail(label, "%s(%d).kind must be a number", w, n);
        const ZorArg &active = *projs.field("active", k);
        if (!(active.numeric() || active.cls() == ZorClass::kLogical) || !is_scalar(active))
            zor_WriteFail(label, "%s(%d).active must be true or false", w, n);
        if (projs.has_field("explained_var")) {
            const ZorArg &e = *projs.field("explained_var", k);
            if (e.numel() > 0 && !is_real_numeric(e)) zor_WriteFail(label, "%s(%d).explained_var must be numbers", w, n);
        }
    }
    const double FIELD = 1;   // the projector kind of field (magnetometer/gradiometer) projectors
    t->start(K::block::proj);
    for (int64_t k = 0; k < projs.numel(); ++k) {
        Item &it = items[static_cast<size_t>(k)];
        // ch_names and cut are paired by position. The break keeps a new name from being replaced
        // again: with ch_names A, B and cut B, C, the name A becomes B and not C. A name that is
        // not found stays as it is.
        for (std::string &c : it.cols)   // stored under the file's own names
            for (size_t j = 0; j < ch_names.size() && j < cut.size(); ++j)
                if (c == ch_names[j]) {
                    c = cut[j];
                    break;
                }
        const double kind = it.kind->values()[0];
        t->start(K::block::proj_item);
        t->add_int(K::tag::nchan, static_cast<double>(it.cols.size()));
        t->add_text(K::tag::proj_item_ch_name_list, joined(it.cols));
        t->add_text(K::tag::name, it.desc->chars());
        t->add_int(K::tag::proj_item_kind, kind);
        // Only projectors of this kind get a time tag, always with the value 0.
        if (kind == FIELD) {
            const double zero = 0;
            t->add(K::tag::proj_item_time, K::type::float_, &zero, 1);
        }
        t->add_int(K::tag::proj_item_nvec, static_cast<double>(it.data->dim(0)));
        // Any value other than 0 is stored as 1. Taking the first value relies on the scalar check
        // made in the first loop.
        t->add_int(K::tag::mne_proj_item_active, projs.field("active", k)->values()[0] != 0 ? 1 : 0);
        const std::vector<double> D = it.data->values();
        t->add_matrix(K::tag::proj_item_vectors, K::type::float_, D.data(), it.data->dim(0), it.data->dim(1));
        if (projs.has_field("explained_var")) {
            const std::vector<double> e = projs.field("explained_var", k)->values();
            if (!e.empty())
                t->add(K::tag::mne_ica_pca_explained_var, K::type::float_, e.data(), static_cast<int64_t>(e.size()));
        }
        t->end(K::block::proj_item);
    }
    t->end(K::block::proj);
}

// The name must match exactly, case included. The result points into the static table, so it stays
// valid and is not to be freed; an unknown name gives null.
const ZorSmallWriter *zor_FindSmallWriter(const std::string &name) {
    for (const ZorSmallWriter &w : kWriters)
        if (name == w.name) return &w;
    return nullptr;
}

std::string zor_SmallWriterNames() {
    std::string s;
    const size_t n = sizeof kWriters / sizeof kWriters[0];
    // Commas between the names and "or" before the last one, so the text ends in "source_spaces or
    // forward" and a new row in the table appears in it without a change here.
    for (size_t k = 0; k < n; ++k) s += std::string(k == 0 ? "" : k + 1 == n ? " or " : ", ") + kWriters[k].name;
    return s;
}
