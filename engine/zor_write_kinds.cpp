// The annotation, fiducial, BEM and BEM-solution writers' checks and tags
// (see zor_write_kinds.h). The checks and their words are those the
// toolbox's writers made in the host before the engine took them over, so
// that a fault reads the same.
#include "zor_write_kinds.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

#include "zor_anat.h"
#include "zor_fiff_be.h"
#include "zor_fiff_encode.h"
#include "zor_fiff_kinds.h"
#include "zor_fiff_tags.h"
#include "zor_read_util.h"

namespace K = zor_kind;
using zor_decode::num_text;

namespace {

bool is_char_row(const ZorArg &a) {
    return a.cls() == ZorClass::kChar && a.ndims() == 2 && (a.dim(0) == 1 || a.numel() == 0);
}
bool is_real_numeric(const ZorArg &a) { return a.numeric() && !a.complex(); }
bool is_real_matrix(const ZorArg &a) { return is_real_numeric(a) && a.ndims() == 2; }
// Whether every one of the n values at v is finite (each tested, with no
// branch in the loop).
template <typename T>
bool all_finite(const T *v, int64_t n) {
    bool ok = true;
    for (int64_t i = 0; i < n; ++i) ok &= std::fabs(v[i]) <= std::numeric_limits<T>::max();
    return ok;
}
bool all_finite(const std::vector<double> &x) { return all_finite(x.data(), static_cast<int64_t>(x.size())); }
// A whole number an int32 tag holds (a NaN or an infinity is not).
bool whole_int32(double x) { return std::round(x) == x && std::fabs(x) <= 2147483647.0; }

// The one value of a real numeric scalar field that is a whole number an
// int32 holds, else zor:badArgument "<at>.<name> must be a whole number".
double whole_field(const ZorArg &s, int64_t k, const char *name, const std::string &at, const std::string &label) {
    const ZorArg *f = s.field(name, k);
    if (f && is_real_numeric(*f) && f->numel() == 1) {
        const double x = f->values()[0];
        if (whole_int32(x)) return x;
    }
    zor_WriteFail(label, "%s.%s must be a whole number", at.c_str(), name);
}

// ---- Annotations ------------------------------------------------------------

// The JSON string literal of the characters of `s` (a byte each, latin1),
// as Python's json.dumps writes it (ensure_ascii): quotes, backslashes and
// control characters escaped (newline, return, tab, backspace and form
// feed by their short escapes), DEL and the characters past ASCII as \u
// escapes.
void json_text(const std::string &s, std::string *out) {
    out->push_back('"');
    for (const unsigned char c : s) {
        switch (c) {
            case '"': *out += "\\\""; break;
            case '\\': *out += "\\\\"; break;
            case '\n': *out += "\\n"; break;
            case '\r': *out += "\\r"; break;
            case '\t': *out += "\\t"; break;
            case '\b': *out += "\\b"; break;
            case '\f': *out += "\\f"; break;
            default:
                if (c < 32 || c > 126) {
                    char u[8];
                    std::snprintf(u, sizeof u, "\\u%04x", c);
                    *out += u;
                } else {
                    out->push_back(static_cast<char>(c));
                }
        }
    }
    out->push_back('"');
}

// The names of element k of annotations.ch_names: a cell of char rows, or
// an empty numeric array for none. False when it is neither; *rows false
// when a name is not a row.
bool channel_names(const ZorArg &c, std::vector<std::string> *names, bool *rows) {
    names->clear();
    *rows = true;
    if (c.cls() != ZorClass::kCell) return c.numeric() && c.numel() == 0;
    for (int64_t j = 0; j < c.numel(); ++j) {
        const ZorArg *n = c.cell(j);
        if (!n || n->cls() != ZorClass::kChar) return false;
        if (n->ndims() != 2 || n->dim(0) > 1) *rows = false;
        names->push_back(n->chars());
    }
    return true;
}

// ---- Fiducials --------------------------------------------------------------

// MNE's names of the coordinate frames a points file may be written in.
const struct {
    const char *name;
    int32_t code;
} kFrames[] = {{"meg", K::coord::device},      {"mri", K::coord::mri},         {"mri_voxel", K::coord::mri_voxel},
               {"head", K::coord::head},       {"mni_tal", K::coord::mni_tal}, {"ras", K::coord::ras},
               {"fs_tal", K::coord::fs_tal},   {"ctf_head", K::coord::ctf_head}, {"ctf_meg", K::coord::ctf_device},
               {"unknown", K::coord::unknown}};

// The frame a points file is written in: a code, or one of MNE's names.
double frame_code(const ZorArg &f, const std::string &label) {
    if (is_char_row(f)) {
        const std::string s = f.chars();
        for (const auto &k : kFrames)
            if (s == k.name) return k.code;
    } else if (is_real_numeric(f) && f.numel() == 1 && whole_int32(f.values()[0])) {
        return f.values()[0];
    }
    std::string names;
    for (const auto &k : kFrames) names += std::string(names.empty() ? "" : ", ") + k.name;
    zor_WriteFail(label, "coord_frame must be a frame code or one of %s", names.c_str());
}

// ---- Matrices ---------------------------------------------------------------

// The values of a real numeric array as doubles: the host's own buffer
// when it holds doubles, else a copy.
class DoubleView {
   public:
    explicit DoubleView(const ZorArg &a) {
        if (!a.sparse() && !a.complex() && a.cls() == ZorClass::kDouble) p_ = static_cast<const double *>(a.data());
        if (!p_ && a.numel() > 0) {
            copy_ = a.values();
            p_ = copy_.data();
        }
        n_ = p_ ? a.numel() : 0;
    }
    const double *data() const { return p_; }
    int64_t size() const { return n_; }

   private:
    const double *p_ = nullptr;
    int64_t n_ = 0;
    std::vector<double> copy_;
};

// A real matrix of the host stored as floats, row-major (numpy's order of
// the array), from the host's own buffer where it holds doubles or
// singles. The rows are encoded as the channels of one epoch
// (zor_fiff_encode.h: tiles of rows over the columns, on a few threads for
// a large matrix), each value times 1, which leaves it as it is.
class FloatRows {
   public:
    explicit FloatRows(const ZorArg &a)
        : rows_(a.dim(0)), cols_(a.dim(0) > 0 ? a.numel() / a.dim(0) : 0) {
        if (!a.sparse() && !a.complex() && a.cls() == ZorClass::kSingle) f_ = static_cast<const float *>(a.data());
        if (!f_) d_ = std::make_unique<DoubleView>(a);
    }
    // Whether every value is finite.
    bool finite() const { return f_ ? all_finite(f_, count()) : all_finite(d_->data(), count()); }
    // As one row of all its values, in the host's order (a packed
    // solution, a row or a column: the same bytes).
    void as_row() {
        cols_ *= rows_;
        rows_ = 1;
    }
    int64_t count() const { return f_ || d_->data() ? rows_ * cols_ : 0; }
    // Writes the values (count() floats) at `out`.
    void write(uint8_t *out) const {
        const std::vector<double> ones(static_cast<size_t>(rows_), 1.0);
        if (f_) zor_EncodeEpochsSingle(f_, rows_, cols_, 1, ones.data(), K::type::float_, out, 0);
        else zor_EncodeEpochs(d_->data(), rows_, cols_, 1, ones.data(), K::type::float_, out, 0);
    }
    int64_t rows() const { return rows_; }
    int64_t cols() const { return cols_; }

   private:
    int64_t rows_, cols_;
    const float *f_ = nullptr;
    std::unique_ptr<DoubleView> d_;
};

// The float matrix tag of `m` (kept by the tag list until its bytes are
// made): the values, then the trailer, the dimensions last first and their
// count, or for a `vector` its length and 1.
void add_float_matrix(ZorTagList *t, int32_t kind, std::shared_ptr<const FloatRows> m, bool vector) {
    const int64_t n = m->count();
    const std::vector<uint32_t> trailer =
        vector ? std::vector<uint32_t>{static_cast<uint32_t>(n), 1}
               : std::vector<uint32_t>{static_cast<uint32_t>(m->cols()), static_cast<uint32_t>(m->rows()), 2};
    t->add_filled(kind, K::type::matrix | K::type::float_, 4 * n + 4 * static_cast<int64_t>(trailer.size()),
                  [m, trailer, n](uint8_t *out) {
                      m->write(out);
                      for (size_t k = 0; k < trailer.size(); ++k)
                          zor_PutBe32(out + 4 * (n + static_cast<int64_t>(k)), trailer[k]);
                  });
}

// ---- BEM surfaces -----------------------------------------------------------

// Field `name` of surface k, where it is given and not empty.
const ZorArg *given(const ZorArg &surfs, const char *name, int64_t k) {
    const ZorArg *f = surfs.has_field(name) ? surfs.field(name, k) : nullptr;
    return f && f->numel() > 0 ? f : nullptr;
}

// A count a surface gives (np, ntri) checked against the rows it has.
void check_count(const ZorArg &surfs, int64_t k, const char *name, int64_t rows, const char *of,
                 const std::string &at, const std::string &label) {
    const ZorArg *f = given(surfs, name, k);
    if (!f) return;
    const std::vector<double> x = f->values();
    if (x.size() == 1 && x[0] == static_cast<double>(rows) && !f->complex()) return;
    zor_WriteFail(label, "%s.%s is %s, but %s has %lld rows", at.c_str(), name,
                  x.empty() ? "not a number" : num_text(x[0]).c_str(), of, static_cast<long long>(rows));
}

// A surface, checked. Its arrays are the host's, valid for the call, as the
// tag list's filled tags are.
struct Surface {
    double id, sigma, frame;
    int64_t np, ntri;
    std::shared_ptr<FloatRows> rr, nn;   // nn null for none
    std::shared_ptr<DoubleView> tris;
};

// The surfaces of a BEM file, each checked (faults name `what`(k).field)
// before any is encoded.
std::vector<Surface> bem_surfaces(const ZorArg &surfs, const char *what, const std::string &label) {
    bool ok = surfs.cls() == ZorClass::kStruct && surfs.numel() > 0;
    for (const char *f : {"id", "sigma", "coord_frame", "rr", "tris"}) ok = ok && surfs.has_field(f);
    if (!ok)
        zor_WriteFail(label, "%s must be a struct array of surfaces with id, sigma, coord_frame, rr and tris", what);
    std::vector<Surface> out(static_cast<size_t>(surfs.numel()));
    for (int64_t k = 0; k < surfs.numel(); ++k) {
        Surface &s = out[static_cast<size_t>(k)];
        const std::string at = std::string(what) + "(" + std::to_string(k + 1) + ")";
        const char *a = at.c_str();
        s.id = whole_field(surfs, k, "id", at, label);
        s.frame = whole_field(surfs, k, "coord_frame", at, label);
        const ZorArg &sigma = *surfs.field("sigma", k);
        if (!is_real_numeric(sigma) || sigma.numel() != 1 || !std::isfinite(sigma.values()[0]))
            zor_WriteFail(label, "%s.sigma must be a finite number", a);
        s.sigma = sigma.values()[0];
        const ZorArg &rr = *surfs.field("rr", k);
        s.np = rr.dim(0);
        if (is_real_matrix(rr) && rr.dim(1) == 3 && s.np >= 1) s.rr = std::make_shared<FloatRows>(rr);
        if (!s.rr || !s.rr->finite()) zor_WriteFail(label, "%s.rr must be an n x 3 matrix of finite positions", a);
        const ZorArg &tris = *surfs.field("tris", k);
        s.ntri = tris.dim(0);
        if (is_real_matrix(tris) && tris.dim(1) == 3 && s.ntri >= 1) s.tris = std::make_shared<DoubleView>(tris);
        if (!s.tris || !zor_anat::all_points(s.tris->data(), s.tris->size(), static_cast<double>(s.np), false))
            zor_WriteFail(label, "%s.tris must be an n x 3 matrix of vertex numbers in 1..%lld", a,
                          static_cast<long long>(s.np));
        check_count(surfs, k, "np", s.np, "rr", at, label);
        check_count(surfs, k, "ntri", s.ntri, "tris", at, label);
        if (const ZorArg *nn = given(surfs, "nn", k)) {
            if (is_real_matrix(*nn) && nn->dim(0) == s.np && nn->dim(1) == 3) s.nn = std::make_shared<FloatRows>(*nn);
            if (!s.nn || !s.nn->finite())
                zor_WriteFail(label, "%s.nn must be [] or a %lld x 3 matrix of finite normals", a,
                              static_cast<long long>(s.np));
        }
    }
    return out;
}

// The surface blocks as MNE writes them (its _write_bem_surfaces_block):
// conductivity, id, frame, counts, vertices, triangles and normals.
void surface_blocks(const std::vector<Surface> &surfs, ZorTagList *t) {
    for (const Surface &s : surfs) {
        t->start(K::block::bem_surf);
        t->add(K::tag::bem_sigma, K::type::float_, &s.sigma, 1);
        t->add_int(K::tag::bem_surf_id, s.id);
        t->add_int(K::tag::mne_coord_frame, s.frame);
        t->add_int(K::tag::bem_surf_nnode, static_cast<double>(s.np));
        t->add_int(K::tag::bem_surf_ntri, static_cast<double>(s.ntri));
        add_float_matrix(t, K::tag::bem_surf_nodes, s.rr, false);
        const std::shared_ptr<const DoubleView> tris = s.tris;
        const int64_t ntri = s.ntri;
        t->add_filled(K::tag::bem_surf_triangles, K::type::matrix | K::type::int_, 12 * ntri + 12,
                      [tris, ntri](uint8_t *out) {
                          const int64_t dims[2] = {ntri, 3};
                          zor_TagMatrixWrite(K::type::int_, tris->data(), dims, 2, out);
                      });
        if (s.nn) add_float_matrix(t, K::tag::bem_surf_normals, s.nn, false);
        t->end(K::block::bem_surf);
    }
}

}  // namespace

void zor_AnnotationBlock(const ZorArg &ann, const double *orig, bool none_empty, const std::string &label,
                         ZorTagList *t) {
    const bool none = ann.numel() == 0;   // [] (or any empty value) holds no annotations
    bool ok = none || (ann.cls() == ZorClass::kStruct && ann.numel() == 1);
    for (const char *f : {"onset", "duration", "description"}) ok = ok && (none || ann.has_field(f));
    if (!ok) zor_WriteFail(label, "annotations must be a struct of onset, duration and description");
    std::vector<double> onset, ends;
    std::string desc, json;
    int64_t n = 0;
    if (!none) {
        const ZorArg &o = *ann.field("onset");
        n = o.numel();
        if (is_real_numeric(o)) onset = o.values();
        if (!is_real_numeric(o) || !all_finite(onset)) zor_WriteFail(label, "annotations.onset must hold finite numbers");
        const ZorArg &d = *ann.field("duration");
        if (is_real_numeric(d) && d.numel() == n) ends = d.values();
        ok = is_real_numeric(d) && static_cast<int64_t>(ends.size()) == n && all_finite(ends);
        for (size_t k = 0; ok && k < ends.size(); ++k) ok = ends[k] >= 0;
        if (!ok) zor_WriteFail(label, "annotations.duration must hold %lld finite durations of at least 0",
                               static_cast<long long>(n));
        for (size_t k = 0; k < ends.size(); ++k) ends[k] += onset[k];
        // The descriptions as one name list, a description's own colons
        // as {COLON}.
        const ZorArg &ds = *ann.field("description");
        ok = ds.cls() == ZorClass::kCell && ds.numel() == n;
        for (int64_t k = 0; ok && k < n; ++k) {
            const ZorArg *c = ds.cell(k);
            ok = c && is_char_row(*c);
            if (!ok) break;
            if (k > 0) desc += ':';
            for (const char ch : c->chars()) {
                if (ch == ':') desc += "{COLON}";
                else desc += ch;
            }
        }
        if (!ok) zor_WriteFail(label, "annotations.description must be a cell of %lld texts", static_cast<long long>(n));
        // The channel names: a JSON list of a list each, written when any
        // annotation names some.
        if (const ZorArg *c = ann.has_field("ch_names") ? ann.field("ch_names") : nullptr) {
            std::vector<std::vector<std::string>> lists(static_cast<size_t>(n));
            std::vector<bool> row_names(static_cast<size_t>(n), true);
            ok = c->cls() == ZorClass::kCell && c->numel() == n;
            bool any = false, rows = true;
            for (int64_t k = 0; ok && k < n; ++k) {
                const ZorArg *e = c->cell(k);
                ok = e && channel_names(*e, &lists[static_cast<size_t>(k)], &rows);
                row_names[static_cast<size_t>(k)] = rows;
                any = any || !lists[static_cast<size_t>(k)].empty();
            }
            if (!ok) zor_WriteFail(label, "annotations.ch_names must be a cell of %lld cells of channel names",
                                   static_cast<long long>(n));
            for (int64_t k = 0; k < n; ++k)
                if (!row_names[static_cast<size_t>(k)])
                    zor_WriteFail(label, "annotations.ch_names{%lld} must hold char rows", static_cast<long long>(k + 1));
            for (size_t k = 0; any && k < lists.size(); ++k) {
                json += k == 0 ? "[[" : ", [";
                for (size_t j = 0; j < lists[k].size(); ++j) {
                    if (j > 0) json += ", ";
                    json_text(lists[k][j], &json);
                }
                json += ']';
            }
            if (any) json += ']';
        }
    }
    if (n == 0 && none_empty) return;
    t->start(K::block::mne_annotations);
    if (n > 0) {
        t->add(K::tag::annotation_onset, K::type::float_, onset.data(), n);
        t->add(K::tag::annotation_end, K::type::float_, ends.data(), n);
        t->add_text(K::tag::comment, desc);
    }
    if (orig) t->add(K::tag::meas_date, K::type::double_, orig, 2);
    if (!json.empty()) t->add_text(K::tag::mne_epochs_drop_log, json);
    t->end(K::block::mne_annotations);
}

void zor_BuildAnnotations(const ZorArg *const *v, const std::string &label, ZorTagList *t) {
    const ZorArg &ann = *v[0];
    if (ann.cls() != ZorClass::kStruct || ann.numel() != 1)
        zor_WriteFail(label, "ann must be a struct as zor_read_annotations returns it");
    double orig[2];
    bool has_orig = false;
    if (const ZorArg *o = ann.has_field("orig_time") ? ann.field("orig_time") : nullptr) {
        if (o->numel() > 0) {
            const std::vector<double> x = o->values();
            const bool ok = is_real_numeric(*o) && x.size() == 2 && std::isfinite(x[0]) && std::round(x[0]) == x[0] &&
                            std::round(x[1]) == x[1] && x[1] >= 0 && x[1] < 1e6;
            if (!ok)
                zor_WriteFail(label, "ann.orig_time must be [] or [seconds microseconds] (whole, 0 <= microseconds "
                              "< 1e6)");
            orig[0] = x[0];
            orig[1] = x[1];
            has_orig = true;
        }
    }
    zor_AnnotationBlock(ann, has_orig ? orig : nullptr, false, label, t);
}

void zor_BuildFiducials(const ZorArg *const *v, const std::string &label, ZorTagList *t) {
    const ZorArg &pts = *v[0];
    const double frame = frame_code(*v[1], label);
    bool ok = pts.cls() == ZorClass::kStruct;
    for (const char *f : {"kind", "ident", "r"}) ok = ok && pts.has_field(f);
    if (!ok) zor_WriteFail(label, "pts must be a struct array with kind, ident and r");
    const int64_t n = pts.numel();
    std::vector<double> kind, ident, r;
    std::vector<char> kind_ok, ident_ok, r_ok;
    pts.field_numbers("kind", 1, &kind, &kind_ok);
    pts.field_numbers("ident", 1, &ident, &ident_ok);
    pts.field_numbers("r", 3, &r, &r_ok);
    const bool framed = pts.has_field("coord_frame");
    for (int64_t k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        const long long p = static_cast<long long>(k + 1);
        if (!kind_ok[i] || !whole_int32(kind[i])) zor_WriteFail(label, "pts(%lld).kind must be a whole number", p);
        if (!ident_ok[i] || !whole_int32(ident[i])) zor_WriteFail(label, "pts(%lld).ident must be a whole number", p);
        if (!r_ok[i]) zor_WriteFail(label, "pts(%lld).r must hold 3 numbers", p);
        const ZorArg *f = framed ? pts.field("coord_frame", k) : nullptr;
        if (f && f->numel() > 0) {
            const std::vector<double> x = f->values();
            if (x.size() != 1 || x[0] != frame || f->complex())
                zor_WriteFail(label, "pts(%lld).coord_frame is not the frame %s the points are written in", p,
                              num_text(frame).c_str());
        }
    }
    t->start(K::block::isotrak);
    t->add_int(K::tag::mne_coord_frame, frame);
    for (int64_t k = 0; k < n; ++k) {
        const size_t i = static_cast<size_t>(k);
        const double point[5] = {kind[i], ident[i], r[3 * i], r[3 * i + 1], r[3 * i + 2]};
        t->add(K::tag::dig_point, K::type::dig_point_struct, point, 5);
    }
    t->end(K::block::isotrak);
}

void zor_BuildBem(const ZorArg *const *v, const std::string &label, ZorTagList *t) {
    std::vector<Surface> surfs = bem_surfaces(*v[0], "surfs", label);
    t->start(K::block::bem);
    t->add_int(K::tag::bem_coord_frame, surfs[0].frame);
    surface_blocks(surfs, t);
    t->end(K::block::bem);
}

void zor_BuildBemSolution(const ZorArg *const *v, const std::string &label, ZorTagList *t) {
    const ZorArg &bem = *v[0];
    if (bem.cls() != ZorClass::kStruct || bem.numel() != 1 || !bem.has_field("surfs") || !bem.has_field("solution"))
        zor_WriteFail(label, "bem must be a struct with surfs and solution, as zor_read_bem_solution returns it");
    std::vector<Surface> surfs = bem_surfaces(*bem.field("surfs"), "bem.surfs", label);
    std::string solver = "mne";
    if (const ZorArg *s = bem.has_field("solver") ? bem.field("solver") : nullptr) {
        if (s->numel() > 0) solver = is_char_row(*s) ? s->chars() : "";
        if (solver != "mne" && solver != "openmeeg") zor_WriteFail(label, "bem.solver must be 'mne' or 'openmeeg'");
    }
    const bool packed = solver == "openmeeg";
    if (const ZorArg *m = bem.has_field("bem_method") ? bem.field("bem_method") : nullptr) {
        const std::vector<double> x = m->values();
        if (x.size() != 1 || x[0] != 2 || m->complex())
            zor_WriteFail(label, "bem.bem_method must be 2 (linear collocation, the only one MNE writes)");
    }
    std::vector<double> np, ntri;
    for (const Surface &s : surfs) {
        np.push_back(static_cast<double>(s.np));
        ntri.push_back(static_cast<double>(s.ntri));
    }
    const double dim = zor_anat::bem_solution_order(packed, np.data(), ntri.data(), static_cast<int64_t>(np.size()));
    const ZorArg &S = *bem.field("solution");
    char shape[96];
    bool ok;
    if (packed) {
        const double size = dim * (dim + 1) / 2;
        ok = S.ndims() == 2 && (S.dim(0) == 1 || S.dim(1) == 1) && static_cast<double>(S.numel()) == size;
        std::snprintf(shape, sizeof shape, "a vector of %s values", num_text(size).c_str());
    } else {
        ok = S.ndims() == 2 && static_cast<double>(S.dim(0)) == dim && static_cast<double>(S.dim(1)) == dim;
        std::snprintf(shape, sizeof shape, "%s x %s", num_text(dim).c_str(), num_text(dim).c_str());
    }
    if (!is_real_numeric(S) || !ok)
        zor_WriteFail(label, "bem.solution must be a real matrix of %s for these surfaces", shape);

    const double LINEAR = 2;   // the approximation: linear collocation
    t->start(K::block::bem);
    t->add_int(K::tag::bem_coord_frame, surfs[0].frame);
    if (solver != "mne") t->add_text(K::tag::comment, "{\"solver\": \"" + solver + "\"}");
    surface_blocks(surfs, t);
    t->add_int(K::tag::bem_approx, LINEAR);
    // The solution as floats, encoded straight into the file's bytes, as
    // numpy's array of 2 dimensions is stored (or of 1, a packed one).
    auto values = std::make_shared<FloatRows>(S);
    if (packed) values->as_row();
    add_float_matrix(t, K::tag::bem_pot_solution, values, packed);
    t->end(K::block::bem);
}
