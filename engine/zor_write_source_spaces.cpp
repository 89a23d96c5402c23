// The source-space blocks' checks and tags (see zor_write_source_spaces.h).
// The checks and their words are those the toolbox's writers made in the
// host before the engine took them over, so that a fault reads the same;
// the tags are the bytes those writers made. Every space is checked first,
// keeping views of the host's arrays; the tags are then put to a stream
// straight from them (a large space's arrays are neither copied nor held
// in their encoding whole).
#include "zor_write_source_spaces.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "zor_fiff_be.h"
#include "zor_fiff_kinds.h"

namespace K = zor_kind;
namespace T = zor_kind::tag;

namespace {

constexpr double kMaxInt = 2147483647.0;   // 2^31 - 1; also the most bytes a tag's payload holds

bool is_whole(double v) { return std::round(v) == v; }
// A whole number from lo to hi (both whole, within 2^31): checked without
// a rounding call, for the long lists.
bool whole_in(double v, double lo, double hi) {
    return v >= lo && v <= hi && static_cast<double>(static_cast<int64_t>(v)) == v;
}

// Field `name` of element k, or null when the struct lacks it or holds it
// empty: how the writers read a field that may be left out (MNE writes
// nothing for None, and the readers give None as empty).
const ZorArg *given(const ZorArg &s, int64_t k, const char *name) {
    const ZorArg *f = s.field(name, k);
    return f && f->numel() > 0 ? f : nullptr;
}

// The values of a numeric or logical host array as doubles: the host's own
// buffer when it holds doubles, else a copy.
struct Values {
    const double *p = nullptr;
    int64_t n = 0;
    std::vector<double> own;
    void of(const ZorArg &a) {
        if (a.cls() == ZorClass::kDouble && !a.sparse() && !a.complex()) {
            p = static_cast<const double *>(a.data());
            n = a.numel();
        } else {
            own = a.values();
            p = own.data();
            n = static_cast<int64_t>(own.size());
        }
    }
    double operator[](int64_t i) const { return p[i]; }
};

// The text of field `name` ('' when not given), which must be a char row.
std::string text_field(const ZorArg &s, int64_t k, const char *name, const std::string &at,
                       const std::string &label) {
    const ZorArg *f = given(s, k, name);
    if (!f) return std::string();
    if (f->cls() != ZorClass::kChar || f->ndims() != 2 || f->dim(0) > 1)
        zor_WriteFail(label, "%s.%s must be a char row", at.c_str(), name);
    return f->chars();
}

// A whole number from lo on that fits 32 bits.
double whole(const ZorArg *v, double lo, const std::string &at, const std::string &label) {
    bool ok = v && v->numeric() && !v->complex() && v->numel() == 1;
    const double x = ok ? v->values()[0] : 0;
    ok = ok && is_whole(x) && x >= lo && std::fabs(x) <= kMaxInt;
    if (!ok) zor_WriteFail(label, "%s must be a whole number", at.c_str());
    return x;
}

// A tag's payload of `bytes` bytes, which must fit its size field.
void fits_tag(double bytes, const std::string &at, const std::string &label) {
    if (bytes > kMaxInt) zor_WriteFail(label, "%s is too large for a FIFF tag (2 GB)", at.c_str());
}

// A real full numeric n x m matrix.
void rows_of(const ZorArg &v, int64_t n, int64_t m, const std::string &at, const std::string &label, Values *out) {
    if (!v.numeric() || v.complex() || v.sparse() || v.ndims() != 2 || v.dim(0) != n || v.dim(1) != m)
        zor_WriteFail(label, "%s must be a real %lld x %lld matrix", at.c_str(), static_cast<long long>(n),
                      static_cast<long long>(m));
    fits_tag(4.0 * static_cast<double>(n) * static_cast<double>(m) + 12, at, label);
    out->of(v);
}

// Triangles: a real ntri x 3 matrix of point numbers 1..np.
void triangles(const ZorArg *t, double ntri, double np, const std::string &at, const std::string &label,
               Values *out) {
    bool ok = t && t->numeric() && !t->complex() && t->ndims() == 2 && t->dim(0) == static_cast<int64_t>(ntri) &&
              t->dim(1) == 3;
    if (ok) out->of(*t);
    for (int64_t i = 0; ok && i < out->n; ++i) ok = whole_in((*out)[i], 1, np);
    if (!ok)
        zor_WriteFail(label, "%s must be a %.0f x 3 matrix of point numbers (1..%.0f)", at.c_str(), ntri, np);
    fits_tag(12.0 * ntri + 12, at, label);
}

// A transform: a struct with numeric scalars from and to and a real
// numeric 4 x 4 trans; its 26 values with the host's inverse `inverse`.
std::vector<double> transform(const ZorArg *t, const ZorArg *inverse, const std::string &at,
                              const std::string &label) {
    const ZorArg *M = t && t->cls() == ZorClass::kStruct && t->numel() == 1 ? t->field("trans", 0) : nullptr;
    const ZorArg *from = M ? t->field("from", 0) : nullptr, *to = M ? t->field("to", 0) : nullptr;
    const bool ok = M && from && to && M->numeric() && !M->complex() && M->ndims() == 2 && M->dim(0) == 4 &&
                    M->dim(1) == 4 && from->numeric() && from->numel() == 1 && to->numeric() && to->numel() == 1;
    if (!ok) zor_WriteFail(label, "%s must be a transform (a struct with from, to and a 4 x 4 trans)", at.c_str());
    const std::vector<double> Mi = inverse && inverse->numeric() ? inverse->values() : std::vector<double>();
    if (Mi.size() != 16) zor_WriteFail(label, "the inverse of %s is missing", at.c_str());
    std::vector<double> x;
    zor_TransValues(from->values()[0], to->values()[0], M->values().data(), Mi.data(), &x);
    return x;
}

// A row-compressed float matrix (MNE's CSR) of nrow x ncol: the values row
// by row, columns ascending (as float bits), their 0-based columns, the
// nrow + 1 row starts; then nnz, nrow, ncol and 2.
struct RowCompressed {
    int64_t nrow = 0, ncol = 0;
    std::vector<uint32_t> values;
    std::vector<int32_t> cols, starts;   // starts empty: every row empty (MNE's empty interpolator)
    int64_t nnz() const { return static_cast<int64_t>(values.size()); }
    double payload() const { return 8.0 * static_cast<double>(nnz()) + 4.0 * static_cast<double>(nrow + 1) + 16; }
};

// The stored entries (by columns) of the sparse matrix `m` row-compressed;
// with `upper`, of its upper triangle alone. Entries stored as zero are
// left out, as the host's find leaves them out.
void row_compressed(const ZorArg &m, bool upper, const std::string &at, const std::string &label,
                    RowCompressed *out) {
    ZorSparse s;
    if (!m.sparse_entries(&s)) zor_WriteFail(label, "%s: the host gives no entries of the sparse matrix", at.c_str());
    const int64_t nrow = m.dim(0), ncol = m.dim(1);
    fits_tag(4.0 * static_cast<double>(nrow + 1) + 16, at, label);   // before the row counts are made
    const double *V = s.values;
    const int64_t *R = s.rows, *S = s.starts;
    // The entries kept of column j: its first `end(j)` (rows ascending: those
    // up to the diagonal for the upper triangle), those not stored as zero.
    auto end = [&](int64_t j) {
        int64_t p = S[j];
        if (!upper) return S[j + 1];
        while (p < S[j + 1] && R[p] <= j) ++p;
        return p;
    };
    std::vector<int32_t> counts(static_cast<size_t>(nrow) + 1, 0);   // at most nnz, which fits a tag
    int32_t *count = counts.data();
    for (int64_t j = 0; j < ncol; ++j)
        for (int64_t p = S[j], e = end(j); p < e; ++p)
            if (V[p] != 0) ++count[R[p] + 1];
    for (int64_t i = 0; i < nrow; ++i) count[i + 1] += count[i];
    out->nrow = nrow;
    out->ncol = ncol;
    const int64_t nz = count[nrow];
    fits_tag(8.0 * static_cast<double>(nz) + 4.0 * static_cast<double>(nrow + 1) + 16, at, label);
    out->values.resize(static_cast<size_t>(nz));
    out->cols.resize(static_cast<size_t>(nz));
    out->starts = counts;
    uint32_t *values = out->values.data();
    int32_t *cols = out->cols.data();
    // The columns in ascending order fill each row's entries in order.
    for (int64_t j = 0; j < ncol; ++j)
        for (int64_t p = S[j], e = end(j); p < e; ++p) {
            if (V[p] == 0) continue;
            const int32_t at_row = count[R[p]]++;
            values[at_row] = zor_FloatBits(V[p]);
            cols[at_row] = static_cast<int32_t>(j);
        }
}

// One space, checked: what its tags are made of.
struct Space {
    int code = 0;   // MNE's space type: 1 surface, 2 volume, 3 discrete
    double np = 0, frame = 0, id = -1, nuse = 0, ntri = 0, nuse_tri = 0;
    Values rr, nn, inuse, tris, use_tris, nearest, nearest_dist, dist_limit, shape;
    bool has_use = false, has_near = false, has_dist = false;
    std::string subject, mri_file, volume_name, seg_name;
    // A volume's.
    std::vector<double> src_mri_t, vox_mri_t, mri_ras_t;   // a transformation tag's 26 values each
    double dims[3] = {0, 0, 0};
    bool has_neighbors = false;
    std::vector<uint32_t> counts, neighbors;   // the lists' lengths and their values as stored
    RowCompressed interp, dist;
};

// Element k of src, named `at`, checked.
void check_space(const ZorArg &src, int64_t k, const ZorArg *inverse, const std::string &at,
                 const std::string &label, Space *s) {
    const char *need[] = {"type", "np", "coord_frame", "rr", "nn", "inuse", "nuse"};
    for (const char *f : need)
        if (!src.has_field(f)) zor_WriteFail(label, "%s lacks the field %s", at.c_str(), f);
    const ZorArg &type = *src.field("type", k);
    const std::string kind = type.cls() == ZorClass::kChar && type.dim(0) == 1 ? type.chars() : std::string();
    const char *types[] = {"surf", "vol", "discrete"};
    for (int j = 0; j < 3; ++j)
        if (kind == types[j]) s->code = j + 1;
    if (s->code == 0) zor_WriteFail(label, "%s.type must be 'surf', 'vol' or 'discrete'", at.c_str());
    const bool vol = s->code == 2;
    s->np = whole(src.field("np", k), 0, at + ".np", label);
    s->frame = whole(src.field("coord_frame", k), -kMaxInt, at + ".coord_frame", label);
    if (const ZorArg *id = given(src, k, "id")) s->id = whole(id, -kMaxInt, at + ".id", label);
    const int64_t n = static_cast<int64_t>(s->np);
    rows_of(*src.field("rr", k), n, 3, at + ".rr", label, &s->rr);
    rows_of(*src.field("nn", k), n, 3, at + ".nn", label, &s->nn);
    const ZorArg &inuse = *src.field("inuse", k);
    if (!(inuse.cls() == ZorClass::kLogical || inuse.numeric()) || inuse.numel() != n || inuse.complex())
        zor_WriteFail(label, "%s.inuse must hold one value for each of the %lld points", at.c_str(),
                      static_cast<long long>(n));
    s->inuse.of(inuse);
    double marked = 0;
    for (int64_t i = 0; i < n; ++i) marked += s->inuse[i] != 0 ? 1 : 0;
    s->nuse = whole(src.field("nuse", k), 0, at + ".nuse", label);
    if (s->nuse != marked)
        zor_WriteFail(label, "%s.nuse is %.0f but %s.inuse marks %.0f points", at.c_str(), s->nuse, at.c_str(),
                      marked);
    const ZorArg *tris = given(src, k, "tris");
    if (const ZorArg *f = given(src, k, "ntri")) s->ntri = whole(f, 0, at + ".ntri", label);
    if (s->ntri > 0 || tris) triangles(tris, s->ntri, s->np, at + ".tris", label, &s->tris);
    const ZorArg *use_tris = vol ? nullptr : given(src, k, "use_tris");
    if (use_tris) {
        s->has_use = true;
        const ZorArg *f = given(src, k, "nuse_tri");
        s->nuse_tri = f ? whole(f, 0, at + ".nuse_tri", label) : static_cast<double>(use_tris->dim(0));
        triangles(use_tris, s->nuse_tri, s->np, at + ".use_tris", label, &s->use_tris);
    }
    const ZorArg *nearest = given(src, k, "nearest"), *nearest_dist = given(src, k, "nearest_dist");
    if (nearest || nearest_dist) {
        bool ok = nearest ? nearest->numeric() && nearest->numel() == n && !nearest->complex() : n == 0;
        if (ok && nearest) s->nearest.of(*nearest);
        for (int64_t i = 0; ok && i < s->nearest.n; ++i) ok = whole_in(s->nearest[i], 1, s->np);
        if (!ok)
            zor_WriteFail(label, "%s.nearest must hold a point number (1..%lld) for each point", at.c_str(),
                          static_cast<long long>(n));
        if (!nearest_dist || !nearest_dist->numeric() || nearest_dist->numel() != n || nearest_dist->complex())
            zor_WriteFail(label, "%s.nearest_dist must hold a distance for each of the %lld points", at.c_str(),
                          static_cast<long long>(n));
        s->nearest_dist.of(*nearest_dist);
        s->has_near = true;
    }
    const ZorArg *dist = given(src, k, "dist");
    if (dist) {
        if (!dist->sparse() || dist->complex() || dist->ndims() != 2 || dist->dim(0) != n || dist->dim(1) != n)
            zor_WriteFail(label, "%s.dist must be a real %lld x %lld sparse matrix", at.c_str(),
                          static_cast<long long>(n), static_cast<long long>(n));
        const ZorArg *limit = given(src, k, "dist_limit");
        if (!limit || !limit->numeric() || limit->complex())
            zor_WriteFail(label, "%s.dist_limit must be a number when %s.dist is given", at.c_str(), at.c_str());
        s->dist_limit.of(*limit);
        s->has_dist = true;
    }
    s->subject = text_field(src, k, "subject_his_id", at, label);
    s->mri_file = text_field(src, k, "mri_file", at, label);
    s->volume_name = text_field(src, k, "mri_volume_name", at, label);
    s->seg_name = text_field(src, k, "seg_name", at, label);
    if (vol) {   // the grid, the transforms, the MRI and the neighbours
        const ZorArg *shape = given(src, k, "shape");
        bool ok = shape && shape->numeric() && !shape->complex() && shape->numel() == 3;
        if (ok) s->shape.of(*shape);
        for (int64_t i = 0; ok && i < 3; ++i) ok = is_whole(s->shape[i]) && s->shape[i] >= 0 && s->shape[i] <= kMaxInt;
        if (!ok) zor_WriteFail(label, "%s.shape must be the grid's three dimensions", at.c_str());
        const ZorArg *inv = inverse && inverse->cls() == ZorClass::kStruct && inverse->numel() == 1 ? inverse : nullptr;
        auto trans = [&](const char *name) {
            return transform(given(src, k, name), inv ? inv->field(name, 0) : nullptr, at + "." + name, label);
        };
        s->src_mri_t = trans("src_mri_t");
        s->vox_mri_t = trans("vox_mri_t");
        s->mri_ras_t = trans("mri_ras_t");
        const char *dims[] = {"mri_width", "mri_height", "mri_depth"};
        for (int j = 0; j < 3; ++j) s->dims[j] = whole(given(src, k, dims[j]), 0, at + "." + dims[j], label);
        const double nvox = s->dims[0] * s->dims[1] * s->dims[2];
        const ZorArg *interp = given(src, k, "interpolator");
        if (interp && (!interp->sparse() || interp->complex() || interp->ndims() != 2 ||
                       static_cast<double>(interp->dim(0)) != nvox || interp->dim(1) != n))
            zor_WriteFail(label, "%s.interpolator must be a real %.0f x %lld sparse matrix (voxels x points)",
                          at.c_str(), nvox, static_cast<long long>(n));
        if (nvox + 1 > kMaxInt)
            zor_WriteFail(label, "%s: an MRI of %.0f voxels is too large for a FIFF tag", at.c_str(), nvox);
        if (const ZorArg *nb = given(src, k, "neighbor_vert")) {
            int64_t bad = -1;
            const double np = s->np;
            // The lists checked and kept as they are stored (0-based, -1
            // for none) in one pass over the host's cells: a volume has
            // tens of thousands of lists, millions of values.
            s->neighbors.reserve(static_cast<size_t>(26 * n));   // a grid's point has at most 26
            const bool cells = nb->cell_numbers([&](int64_t j, const double *v, int64_t m) {
                // Every value looked at without a branch: one out of 0..np,
                // or not whole, spoils the list.
                int spoilt = m < 0;
                for (int64_t e = 0; e < m; ++e) {
                    const double x = v[e];
                    const double in = x >= 0 && x <= np ? x : 0.5;   // cast only what fits
                    const int64_t w = static_cast<int64_t>(in);
                    spoilt |= static_cast<double>(w) != x;
                    s->neighbors.push_back(static_cast<uint32_t>(static_cast<int32_t>(w) - 1));
                }
                if (spoilt && bad < 0) bad = j;
                s->counts.push_back(static_cast<uint32_t>(m < 0 ? 0 : m));
            });
            if (!cells || nb->numel() != n)
                zor_WriteFail(label, "%s.neighbor_vert must be a cell of %lld lists", at.c_str(),
                              static_cast<long long>(n));
            if (bad >= 0)
                zor_WriteFail(label, "%s.neighbor_vert{%lld} must hold point numbers (0..%lld)", at.c_str(),
                              static_cast<long long>(bad + 1), static_cast<long long>(n));
            fits_tag(4.0 * static_cast<double>(s->neighbors.size()), at + ".neighbor_vert", label);
            s->has_neighbors = true;
        }
        if (interp) {
            row_compressed(*interp, false, at + ".interpolator", label, &s->interp);
        } else {   // MNE's empty interpolator: no entries
            s->interp.nrow = static_cast<int64_t>(nvox);
            s->interp.ncol = n;
        }
    }
    if (dist) row_compressed(*dist, true, at + ".dist", label, &s->dist);
}

// ---- The tags, put to a stream -------------------------------------------------

// Small tags gathered and put between the large ones.
class Put {
   public:
    Put(ZorTagStream *out, const std::string &label) : out_(out), label_(label) {}
    ZorTagList small;
    // What is gathered, then the header of a large tag.
    void header(int32_t kind, int32_t type, double payload) {
        flush();
        out_->header(kind, type, static_cast<int64_t>(payload));
    }
    void flush() {
        if (small.kinds.empty()) return;
        out_->tags(small, label_);
        small = ZorTagList();
    }
    ZorTagStream *out() { return out_; }

   private:
    ZorTagStream *out_;
    const std::string &label_;
};

void put_rcs(Put *p, int32_t kind, const RowCompressed &m) {
    p->header(kind, K::type::matrix_rcs | K::type::float_, m.payload());
    ZorTagStream &out = *p->out();
    out.words(m.nnz(), [&](int64_t i) { return m.values[static_cast<size_t>(i)]; });
    out.words(m.nnz(), [&](int64_t i) { return static_cast<uint32_t>(m.cols[static_cast<size_t>(i)]); });
    if (m.starts.empty()) out.words(m.nrow + 1, [](int64_t) { return 0u; });
    else out.words(m.nrow + 1, [&](int64_t i) { return static_cast<uint32_t>(m.starts[static_cast<size_t>(i)]); });
    for (int64_t w : {m.nnz(), m.nrow, m.ncol, int64_t(2)}) out.word(static_cast<uint32_t>(w));
}

// A one-dimensional float matrix (numpy shape (n,)): the trailer [n 1].
void put_vector(Put *p, int32_t kind, const Values &v) {
    p->header(kind, K::type::matrix | K::type::float_, 4.0 * static_cast<double>(v.n) + 8);
    p->out()->floats(v.p, v.n);
    p->out()->word(static_cast<uint32_t>(v.n));
    p->out()->word(1);
}

void put_matrix(Put *p, int32_t kind, const Values &v, int64_t rows, bool ints) {
    p->header(kind, K::type::matrix | (ints ? K::type::int_ : K::type::float_), 12.0 * static_cast<double>(rows) + 12);
    p->out()->matrix(v.p, rows, 3, ints);
}

// The tags of one space in the order of MNE's writer.
void put_space(const Space &s, Put *p) {
    ZorTagList &t = p->small;
    ZorTagStream &out = *p->out();
    const int64_t n = static_cast<int64_t>(s.np);
    t.start(K::block::mne_source_space);
    t.add_int(T::mne_source_space_type, s.code);
    if (s.id >= 0) t.add_int(T::mne_source_space_id, s.id);
    t.add_text(T::subj_his_id, s.subject);
    t.add_int(T::mne_coord_frame, s.frame);
    t.add_int(T::mne_source_space_npoints, s.np);
    put_matrix(p, T::mne_source_space_points, s.rr, n, false);
    put_matrix(p, T::mne_source_space_normals, s.nn, n, false);
    p->header(T::mne_source_space_selection, K::type::int_, 4.0 * static_cast<double>(n));
    out.words(n, [&](int64_t i) { return s.inuse[i] != 0 ? 1u : 0u; });
    t.add_int(T::mne_source_space_nuse, s.nuse);
    if (s.ntri > 0) {
        t.add_int(T::mne_source_space_ntri, s.ntri);
        put_matrix(p, T::mne_source_space_triangles, s.tris, static_cast<int64_t>(s.ntri), true);
    }
    if (s.has_use) {
        t.add_int(T::mne_source_space_nuse_tri, s.nuse_tri);
        put_matrix(p, T::mne_source_space_use_triangles, s.use_tris, static_cast<int64_t>(s.nuse_tri), true);
    }
    if (s.code == 2) {
        if (s.has_neighbors) {
            p->header(T::mne_source_space_nneighbors, K::type::int_, 4.0 * static_cast<double>(n));
            out.words(n, [&](int64_t i) { return s.counts[static_cast<size_t>(i)]; });
            const int64_t m = static_cast<int64_t>(s.neighbors.size());
            p->header(T::mne_source_space_neighbors, K::type::int_, 4.0 * static_cast<double>(m));
            out.words(m, [&](int64_t i) { return s.neighbors[static_cast<size_t>(i)]; });
        }
        t.add(T::coord_trans, K::type::coord_trans_struct, s.src_mri_t.data(), 26);
        t.add(T::mne_source_space_voxel_dims, K::type::int_, s.shape.p, 3);
        t.start(K::block::mne_parent_mri_file);
        t.add(T::coord_trans, K::type::coord_trans_struct, s.mri_ras_t.data(), 26);
        t.add(T::coord_trans, K::type::coord_trans_struct, s.vox_mri_t.data(), 26);
        t.add_text(T::mne_file_name, s.volume_name);
        put_rcs(p, T::mne_source_space_interpolator, s.interp);
        t.add_text(T::mne_source_space_mri_file, s.mri_file);
        t.add_int(T::mri_width, s.dims[0]);
        t.add_int(T::mri_height, s.dims[1]);
        t.add_int(T::mri_depth, s.dims[2]);
        t.end(K::block::mne_parent_mri_file);
    }
    if (s.has_near) {
        p->header(T::mne_source_space_nearest, K::type::int_, 4.0 * static_cast<double>(n));
        out.ints(s.nearest.p, n, -1);
        put_vector(p, T::mne_source_space_nearest_dist, s.nearest_dist);
    }
    if (s.has_dist) {
        put_rcs(p, T::mne_source_space_dist, s.dist);
        put_vector(p, T::mne_source_space_dist_limit, s.dist_limit);
    }
    if (s.code == 2) t.add_text(T::comment, s.seg_name);
    t.end(K::block::mne_source_space);
}

}  // namespace

std::function<void(ZorTagStream *)> zor_SourceSpaceBlocks(const ZorArg &src, const ZorArg &inverses,
                                                           const std::string &what, const std::string &label) {
    if (src.cls() != ZorClass::kStruct || src.numel() == 0)
        zor_WriteFail(label, "%s must be a struct array as zor_read_source_spaces returns it", what.c_str());
    auto spaces = std::make_shared<std::vector<Space>>(static_cast<size_t>(src.numel()));
    for (int64_t k = 0; k < src.numel(); ++k) {
        const ZorArg *inv = inverses.cls() == ZorClass::kCell ? inverses.cell(k) : nullptr;
        check_space(src, k, inv, what + "(" + std::to_string(k + 1) + ")", label, &(*spaces)[static_cast<size_t>(k)]);
    }
    return [spaces, label](ZorTagStream *out) {
        Put p(out, label);
        for (const Space &s : *spaces) put_space(s, &p);
        p.flush();
    };
}

void zor_EnvBlock(const ZorArg &id, const std::string &working_dir, const std::string &command_line,
                  const std::string &label, ZorTagList *t) {
    const char *parts[] = {"version", "machid", "secs", "usecs"};
    std::vector<double> w;
    for (const char *p : parts) {
        const ZorArg *f = id.cls() == ZorClass::kStruct && id.numel() == 1 ? id.field(p, 0) : nullptr;
        if (!f || !f->numeric()) zor_WriteFail(label, "the block id must be an id struct");
        const std::vector<double> x = f->values();
        w.insert(w.end(), x.begin(), x.end());
    }
    if (w.size() != 5) zor_WriteFail(label, "the block id must be an id struct");
    t->start(K::block::mne_env);
    t->add(T::block_id, K::type::id_struct, w.data(), 5);
    t->add_text(T::mne_env_working_dir, working_dir);
    t->add_text(T::mne_env_command_line, command_line);
    t->end(K::block::mne_env);
}

void zor_WriteSourceSpaces(const ZorArg *const *v, const std::string &label, ZorFileParts *parts) {
    const ZorArg &env = *v[2];
    if (env.numel() > 0 && (env.cls() != ZorClass::kStruct || env.numel() != 1))
        zor_WriteFail(label, "env must be a struct with working_dir and command_line");
    std::string text[2];
    const char *keys[] = {"working_dir", "command_line"};
    for (int k = 0; k < 2; ++k) {
        const ZorArg *f = env.cls() == ZorClass::kStruct && env.numel() == 1 ? given(env, 0, keys[k]) : nullptr;
        if (!f) continue;
        if (f->cls() != ZorClass::kChar || f->ndims() != 2 || f->dim(0) != 1)
            zor_WriteFail(label, "env.%s must be a char row", keys[k]);
        text[k] = f->chars();
    }
    auto blocks = zor_SourceSpaceBlocks(*v[0], *v[1], "src", label);
    ZorTagList head, tail;
    head.start(K::block::mne);
    zor_EnvBlock(*v[3], text[0], text[1], label, &head);
    tail.end(K::block::mne);
    parts->add_tags(head, label);
    parts->add_made(std::move(blocks));
    parts->add_tags(tail, label);
}
