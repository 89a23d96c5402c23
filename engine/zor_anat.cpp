// Anatomy decoding (zor_anat.h): the helpers the BEM and source-space
// readers share, and the source spaces with the MNE environment block.
#include "zor_anat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "zor_fiff_kinds.h"
#include "zor_fiff_types.h"
#include "zor_info_parts.h"

namespace zor_anat {

namespace tag = zor_kind::tag;
namespace block = zor_kind::block;

// ---- A block's own tags ----------------------------------------------------

int64_t preferred(const Reader &R, const Tags &tags, std::initializer_list<int32_t> kinds) {
    // The order of the list is the priority, not the order of the tags in the block: the first
    // kind found wins even if a later kind stands earlier among the tags. A result of -1 means
    // none was found, and callers pass it straight on to number or rows.
    for (int32_t k : kinds) {
        const int64_t i = R.first_of(tags, k);
        if (i >= 0) return i;
    }
    return -1;
}

namespace {

// tag_number's rules, with a value that is not finite written as the host
// writes it ("holds NaN", where C's printf would write "nan").
double checked_number(Reader &R, int64_t i, const char *what, const double *dflt) {
    // A missing tag (i < 0) goes past this check to tag_number, with the default or a null pointer
    // for none. Of a stored tag, just the first value is tested, and an empty one is left to
    // tag_number too.
    if (i >= 0) {
        const std::vector<double> v = R.numbers(i);
        if (!v.empty() && !std::isfinite(v[0]))
            R.fail("zor:badStructure", "the %s tag at byte %lld holds %s", what, R.pos(i), num_text(v[0]).c_str());
    }
    return zor_decode::tag_number(R, i, what, dflt);
}

}  // namespace

// The address of the by-value parameter is good until this call returns, which is as long as
// checked_number needs it.
double number(Reader &R, int64_t i, const char *what, double dflt) { return checked_number(R, i, what, &dflt); }

double number(Reader &R, int64_t i, const char *what) { return checked_number(R, i, what, nullptr); }

// ---- Matrices --------------------------------------------------------------

std::string shape_text(const std::vector<int64_t> &dims) {
    // {5} gives "5", {306, 3} gives "[306 3]" and no dimensions give "[]".
    std::string s;
    for (size_t k = 0; k < dims.size(); ++k) s += (k ? " " : "") + std::to_string(dims[k]);
    return dims.size() == 1 ? s : "[" + s + "]";
}

// A NaN for nrow or ncol means any count will do. A count read through number cannot be NaN, so a
// damaged file cannot switch the check off; the wildcard comes from the caller alone.
ZorValue rows(Reader &R, int64_t i, double nrow, double ncol, const char *what) {
    if (i < 0) R.fail("zor:badStructure", "the %s tag is missing", what);
    std::vector<int64_t> dims;
    std::vector<double> v;
    R.dense_columns(i, &dims, &v);
    // The sizes are compared as doubles, so a fractional or negative count from the file matches
    // no matrix and fails here. Callers rely on this when they later convert the count to an
    // integer.
    if (dims.size() != 2 || (!std::isnan(nrow) && static_cast<double>(dims[0]) != nrow) ||
        (!std::isnan(ncol) && static_cast<double>(dims[1]) != ncol))
        R.fail("zor:badStructure", "the %s matrix at byte %lld is %s, not %s x %s", what, R.pos(i),
               shape_text(dims).c_str(), num_text(nrow).c_str(), num_text(ncol).c_str());
    return ZorValue::matrix(dims[0], dims[1], std::move(v));
}

ZorValue sparse(Reader &R, int64_t i) {
    const ZorMatrixCoding c = zor_MatrixCoding(R.type(i));
    if (c != ZorMatrixCoding::kColumns && c != ZorMatrixCoding::kRows)
        R.fail("zor:badStructure", "the tag of kind %d at byte %lld is not a sparse matrix (type %d)", R.kind(i),
               R.pos(i), R.type(i));
    return R.sparse_value(i, c == ZorMatrixCoding::kColumns);
}

// Tells all_points that it may skip the test for fractions. A type without a known width gives
// false, so its values are tested.
bool stored_whole(const Reader &R, int64_t i) {
    const ZorElemType e = zor_ElemType(zor_MatrixElemType(R.type(i)));
    return e.width > 0 && e.coding != ZorElemCoding::kFloat;
}

bool all_points(const double *v, int64_t n, double np, bool whole) {
    // In range (a NaN is not) and, unless the stored type says so, whole: a
    // value in 1..2^53 converts to int64 exactly. One pass.
    const double top = std::min(np, 9007199254740992.0);
    // With np = 5 the values 1 and 5 pass, while 0, 6 and 2.5 fail. The range is tested first
    // because converting a NaN or a huge double to int64 is undefined. The negated form makes a
    // NaN fail, and an empty list passes.
    for (int64_t k = 0; k < n; ++k) {
        const double x = v[k];
        if (!(x >= 1 && x <= top) || (!whole && x != static_cast<double>(static_cast<int64_t>(x)))) return false;
    }
    return true;
}

double bem_solution_order(bool packed, const double *np, const double *ntri, int64_t n) {
    double dim = 0;
    // Packed, the surfaces after the first add their triangles as well: np = {10, 20} and ntri =
    // {16, 36} give 10 + 20 + 36 = 66, unpacked 30. ntri is read just in the packed case, and its
    // first entry not even then.
    for (int64_t k = 0; k < n; ++k) dim += np[k] + (packed && k != 0 ? ntri[k] : 0);
    return dim;
}

// ---- Source spaces -----------------------------------------------------------

namespace {

const std::vector<std::string> &src_fields() {
    // One list serves both the single record and the struct array it is appended to, so the two
    // agree in names and order. A field that src_one does not set keeps what the record starts
    // with.
    static const std::vector<std::string> names = {
        "type",         "id",         "coord_frame",    "np",          "nuse",          "ntri",
        "nuse_tri",     "rr",         "nn",             "inuse",       "vertno",        "tris",
        "use_tris",     "nearest",    "nearest_dist",   "dist",        "dist_limit",    "subject_his_id",
        "shape",        "src_mri_t",  "vox_mri_t",      "mri_ras_t",   "interpolator",  "mri_file",
        "mri_volume_name", "mri_width", "mri_height",   "mri_depth",   "neighbor_vert", "seg_name"};
    return names;
}

ZorValue column(std::vector<double> v) {
    // The size is taken before the call, since the order in which arguments are evaluated is not
    // fixed and the move could empty v first.
    const int64_t n = static_cast<int64_t>(v.size());
    return ZorValue::matrix(n, 1, std::move(v));
}

// Triangles as 1-based point numbers, each naming a point of the space.
ZorValue src_tris(Reader &R, int64_t i, double ntri, double np, const char *what) {
    // rows goes first: it rejects a missing tag before stored_whole asks for its type. The numbers
    // are stored 1-based already, so they are not shifted, unlike the nearest points and
    // neighbours below.
    ZorValue t = rows(R, i, ntri, 3, what);
    if (!all_points(t.num.data(), static_cast<int64_t>(t.num.size()), np, stored_whole(R, i)))
        R.fail("zor:badStructure", "a %s names a point outside 1..%s", what, num_text(np).c_str());
    return t;
}

// d + d.' of a square sparse matrix (rows ascending and distinct in each
// column, no zeros), as the host adds sparse matrices: a value where one
// of the two has one, their sum where both do, a zero sum dropped.
ZorValue plus_transpose(const ZorValue &d) {
    // n serves as the number of rows and of columns, so the caller has to check that the matrix is
    // square.
    const int64_t n = d.dims[1];
    const size_t nz = d.num.size();
    // The transpose, by a count of each row's values: its columns come out
    // with their rows ascending.
    std::vector<int64_t> tjc(static_cast<size_t>(n) + 1, 0), tir(nz);
    std::vector<double> tv(nz);
    // Counts go one place up so that the running sum turns them into column starts. For n = 3 with
    // 2 at (0,1) and 3 at (0,2), tjc goes from {0,2,0,0} to {0,2,2,2}: both entries land in column
    // 0 of the transpose.
    for (int64_t r : d.ir) ++tjc[static_cast<size_t>(r) + 1];
    for (int64_t c = 0; c < n; ++c) tjc[static_cast<size_t>(c) + 1] += tjc[static_cast<size_t>(c)];
    // The next free place in each column of the transpose; a copy, because the merge below still
    // needs the starts in tjc.
    std::vector<int64_t> at(tjc.begin(), tjc.end() - 1);
    for (int64_t c = 0; c < n; ++c)
        for (int64_t k = d.jc[static_cast<size_t>(c)]; k < d.jc[static_cast<size_t>(c) + 1]; ++k) {
            const size_t p = static_cast<size_t>(at[static_cast<size_t>(d.ir[static_cast<size_t>(k)])]++);
            tir[p] = c;
            tv[p] = d.num[static_cast<size_t>(k)];
        }
    ZorValue s;
    s.kind = ZorValue::kSparse;
    s.dims = {n, n};
    s.jc.assign(static_cast<size_t>(n) + 1, 0);
    // Twice the entries is the most the sum can hold, reached when no position is filled in both
    // matrices.
    s.ir.reserve(2 * nz);
    s.num.reserve(2 * nz);
    for (int64_t c = 0; c < n; ++c) {
        int64_t a = d.jc[static_cast<size_t>(c)], b = tjc[static_cast<size_t>(c)];
        const int64_t ae = d.jc[static_cast<size_t>(c) + 1], be = tjc[static_cast<size_t>(c) + 1];
        while (a < ae || b < be) {
            // A side that has run out reports row n, which lies beyond every real row, so the
            // other side is taken until it ends too.
            const int64_t ra = a < ae ? d.ir[static_cast<size_t>(a)] : n, rb = b < be ? tir[static_cast<size_t>(b)] : n;
            double v;
            if (ra < rb) {
                v = d.num[static_cast<size_t>(a++)];
            } else if (rb < ra) {
                v = tv[static_cast<size_t>(b++)];
            } else {
                // Both have this row. On the diagonal the two are the same entry, so a stored 4
                // comes out as 8.
                v = d.num[static_cast<size_t>(a++)] + tv[static_cast<size_t>(b++)];
            }
            // A NaN differs from 0 and is kept.
            if (v != 0) {
                s.ir.push_back(ra < rb ? ra : rb);
                s.num.push_back(v);
            }
        }
        // Set for an empty column too, which repeats the previous count. The example above ends
        // with jc = {0,2,3,4}.
        s.jc[static_cast<size_t>(c) + 1] = static_cast<int64_t>(s.num.size());
    }
    return s;
}

// The grid of a volume space and the MRI volume it was made on (the
// parent-MRI block inside the space's own block). `own` is the space's
// own tags.
void src_volume(Reader &R, int64_t b, const Tags &own, ZorValue *s) {
    ZorValue &S = *s;
    // one looks among the space's own tags, m below among those of the parent-MRI block. Both may
    // hold a coord_trans, so the choice of lookup decides which transform is meant.
    auto one = [&](int32_t kind) { return R.first_of(own, kind); };
    const int64_t shape = one(tag::mne_source_space_voxel_dims);
    if (shape >= 0) S["shape"] = R.value(shape, ZorValue());
    const int64_t t = one(tag::coord_trans);
    if (t >= 0) S["src_mri_t"] = R.trans(t);
    const int64_t mri = R.first_block(block::mne_parent_mri_file, b);
    if (mri < 0) R.fail("zor:badStructure", "a volume source space lacks its parent MRI block");
    const Tags mt = R.own(mri);
    for (int64_t i : R.of_kind(mt, tag::coord_trans)) {
        ZorValue c = R.trans(i);
        // Copied, not moved, because a transform from voxels to RAS passes both tests and is still
        // needed on the next line. If several transforms match, the last one stays.
        if (Reader::trans_from(c) == zor_kind::coord::mri_voxel) S["vox_mri_t"] = c;
        if (Reader::trans_to(c) == zor_kind::coord::ras) S["mri_ras_t"] = std::move(c);
    }
    auto m = [&](int32_t kind) { return R.first_of(mt, kind); };
    if (m(tag::mne_source_space_interpolator) >= 0) {
        ZorValue in = sparse(R, m(tag::mne_source_space_interpolator));
        S["interpolator"] = in.num.empty() ? ZorValue() : std::move(in);
    }
    S["mri_file"] = R.text(m(tag::mne_source_space_mri_file));
    // A missing size gives an empty value, but a tag that is there must hold a finite number.
    auto optional = [&](int32_t kind, const char *what) {
        const int64_t i = m(kind);
        return i < 0 ? ZorValue() : ZorValue::scalar(number(R, i, what));
    };
    S["mri_width"] = optional(tag::mri_width, "MRI width");
    S["mri_height"] = optional(tag::mri_height, "MRI height");
    S["mri_depth"] = optional(tag::mri_depth, "MRI depth");
    S["mri_volume_name"] = R.text(m(tag::mne_file_name));
    const int64_t counts = one(tag::mne_source_space_nneighbors);
    if (counts >= 0) {
        const std::vector<double> n = R.numbers(counts);
        const int64_t ai = one(tag::mne_source_space_neighbors);
        const std::vector<double> all = ai >= 0 ? R.numbers(ai) : std::vector<double>();
        bool bad = false;
        double sum = 0;
        for (double x : n) {
            // A NaN is caught here because it differs from itself, an infinite count by the sum
            // below. The slicing further down depends on both checks: it converts the counts to
            // sizes and cuts the list without testing again.
            bad = bad || x < 0 || x != std::round(x);
            sum += x;
        }
        if (bad || sum != static_cast<double>(all.size()))
            R.fail("zor:badStructure", "the neighbour lists of a volume source space hold %zu entries, not %s",
                   all.size(), num_text(sum).c_str());
        // 1-based point numbers; 0 where a grid neighbour lies outside the grid.
        ZorValue lists;
        lists.kind = ZorValue::kCell;
        lists.dims = {static_cast<int64_t>(n.size()), 1};
        lists.elems.reserve(n.size());
        size_t at = 0;
        // The lists are stored end to end. Counts {2, 0, 1} over {0, 4, -1} give the rows {1, 5},
        // {} and {0}, with at moving 0, 2, 2, 3.
        for (double x : n) {
            std::vector<double> v(all.begin() + static_cast<std::ptrdiff_t>(at),
                                  all.begin() + static_cast<std::ptrdiff_t>(at + static_cast<size_t>(x)));
            for (double &p : v) p += 1;
            at += static_cast<size_t>(x);
            lists.elems.push_back(ZorValue::row(std::move(v)));
        }
        S["neighbor_vert"] = std::move(lists);
    }
    S["seg_name"] = R.text(one(tag::comment));
}

// One source space: the block must hold its type, number of points,
// coordinate frame, points and normals; the rest is read where it is
// stored. The faults come in the order the parts are read.
ZorValue src_one(Reader &R, int64_t b) {
    const Tags own = R.own(b);
    auto one = [&](std::initializer_list<int32_t> kinds) { return preferred(R, own, kinds); };
    ZorValue s = ZorValue::record(src_fields());
    const double code = number(R, one({tag::mne_source_space_type}), "source space type");
    const char *type = code == 1 ? "surf" : code == 2 ? "vol" : code == 3 ? "discrete" : nullptr;
    if (!type)
        R.fail("zor:badStructure", "the source space at byte %lld has an unknown type (%s)",
               R.pos(R.tree().first[static_cast<size_t>(b)]), num_text(code).c_str());
    s["type"] = ZorValue::str(type);
    s["id"] = ZorValue::scalar(number(R, one({tag::mne_source_space_id}), "source space id", -1));
    const double np = number(R, one({tag::mne_source_space_npoints}), "number of source space points");
    s["np"] = ZorValue::scalar(np);
    const double ntri =
        number(R, one({tag::bem_surf_ntri, tag::mne_source_space_ntri}), "number of triangles", 0);
    s["ntri"] = ZorValue::scalar(ntri);
    s["coord_frame"] = ZorValue::scalar(number(R, one({tag::mne_coord_frame}), "source space coordinate frame"));
    s["rr"] = rows(R, one({tag::mne_source_space_points}), np, 3, "source space point");
    s["nn"] = rows(R, one({tag::mne_source_space_normals}), np, 3, "source space normal");
    // From here on np is the number of rows of rr: a whole number.
    const size_t n = static_cast<size_t>(np);
    // Without triangles the tag is not looked up, and the field is an empty matrix that still has
    // three columns.
    s["tris"] = ntri > 0 ? src_tris(R, one({tag::bem_surf_triangles, tag::mne_source_space_triangles}), ntri, np,
                                    "triangle")
                         : ZorValue::matrix(0, 3, {});

    // Points in use: without a count none are, and the selection is empty.
    ZorValue inuse = ZorValue::matrix(0, 1, {});
    // Only the kind changes: the values stay doubles of 0 and 1 in num, which the conversion to a
    // host value reads for logicals too.
    inuse.kind = ZorValue::kLogical;
    ZorValue vertno = ZorValue::row({});
    const int64_t nuse = one({tag::mne_source_space_nuse});
    s["nuse"] = ZorValue::scalar(number(R, nuse, "number of points in use", 0));
    if (nuse >= 0) {
        const int64_t sel = one({tag::mne_source_space_selection});
        if (sel < 0) R.fail("zor:badStructure", "a source space lacks its selection of points in use");
        std::vector<double> v = R.numbers(sel);
        if (v.size() != n)
            R.fail("zor:badStructure", "the source selection holds %zu entries for %zu points", v.size(), n);
        std::vector<double> used;
        // A selection of {0, 3, 1} gives inuse {0, 1, 1} and vertno {2, 3}, counted from 1 and
        // ascending.
        for (size_t k = 0; k < n; ++k) {
            v[k] = v[k] != 0 ? 1.0 : 0.0;
            if (v[k] != 0) used.push_back(static_cast<double>(k + 1));
        }
        inuse = column(std::move(v));
        inuse.kind = ZorValue::kLogical;
        vertno = ZorValue::row(std::move(used));
    }
    s["inuse"] = std::move(inuse);
    s["vertno"] = std::move(vertno);

    s["nuse_tri"] = ZorValue::scalar(0);
    s["use_tris"] = ZorValue::matrix(0, 3, {});
    const int64_t nuse_tri = one({tag::mne_source_space_nuse_tri}),
                  use_tris = one({tag::mne_source_space_use_triangles});
    if (nuse_tri >= 0 && use_tris >= 0) {
        s["nuse_tri"] = ZorValue::scalar(number(R, nuse_tri, "number of use triangles"));
        // NaN accepts any number of rows; the three columns and the range 1..np are still checked.
        s["use_tris"] = src_tris(R, use_tris, std::nan(""), np, "use triangle");
    }

    // The nearest point in use of every point, and the distance to it.
    s["nearest"] = ZorValue::matrix(0, 1, {});
    s["nearest_dist"] = ZorValue::matrix(0, 1, {});
    const int64_t near = one({tag::mne_source_space_nearest}), near_dist = one({tag::mne_source_space_nearest_dist});
    if (near >= 0 && near_dist >= 0) {
        std::vector<double> p = R.numbers(near);
        // Stored from 0, so shifted before the range check: a stored 0 becomes point 1, and a
        // stored -1 becomes 0 and is refused.
        for (double &x : p) x += 1;
        std::vector<int64_t> dims;
        std::vector<double> d;
        R.dense(near_dist, &dims, &d);   // in stored order, whatever its shape
        // The sizes are compared first because all_points reads n values from p.
        if (p.size() != n || d.size() != n || !all_points(p.data(), static_cast<int64_t>(n), np, stored_whole(R, near)))
            R.fail("zor:badStructure", "the nearest-point data of a source space do not fit its %zu points", n);
        s["nearest"] = column(std::move(p));
        s["nearest_dist"] = column(std::move(d));
    }

    // Distances between points in use: the upper triangle is stored.
    const int64_t dist = one({tag::mne_source_space_dist}), limit = one({tag::mne_source_space_dist_limit});
    if (dist >= 0 && limit >= 0) {
        const ZorValue d = sparse(R, dist);
        // Checked before plus_transpose, which takes a square matrix for granted.
        if (static_cast<size_t>(d.dims[0]) != n || static_cast<size_t>(d.dims[1]) != n)
            R.fail("zor:badStructure", "the distance matrix of a source space is %lld x %lld for %zu points",
                   static_cast<long long>(d.dims[0]), static_cast<long long>(d.dims[1]), n);
        s["dist"] = plus_transpose(d);
        std::vector<int64_t> dims;
        std::vector<double> v;
        R.dense(limit, &dims, &v);
        s["dist_limit"] = ZorValue::row(std::move(v));
    }
    s["subject_his_id"] = R.text(one({tag::subj_his_id}));
    if (code == 2) src_volume(R, b, own, &s);
    return s;
}

}  // namespace

ZorValue src_spaces(Reader &R, const std::vector<int64_t> &blocks) {
    // No blocks give a 0 x 0 struct array that still has all the field names.
    ZorValue src = ZorValue::structs(src_fields(), 0, 0);
    for (int64_t b : blocks) src.append(src_one(R, b));
    return src;
}

ZorValue env(Reader &R) {
    ZorValue e = ZorValue::record({"working_dir", "command_line"});
    // Set first, so that a file without the environment block still returns both fields.
    e["working_dir"] = ZorValue::no_text();
    e["command_line"] = ZorValue::no_text();
    const int64_t b = R.first_block(block::mne_env);
    if (b >= 0) {
        const Tags own = R.own(b);
        e["working_dir"] = R.text(R.first_of(own, tag::mne_env_working_dir));
        e["command_line"] = R.text(R.first_of(own, tag::mne_env_command_line));
    }
    return e;
}

}  // namespace zor_anat
