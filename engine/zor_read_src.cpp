// The source spaces of an MNE file and its environment block
// (zor_read_src.h), by the toolbox's rules for them: the counts, the frame,
// the points and the normals must be there; everything else is read where
// it is stored, each index checked against the points it names.
#include "zor_read_src.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <utility>

#include "zor_fiff_kinds.h"
#include "zor_fiff_types.h"
#include "zor_info_parts.h"

namespace zor_decode {

// The order of kinds decides, not the order in the file. For the triangle count read_space lists
// bem_surf_ntri before mne_source_space_ntri, so the first wins even where it is stored after the
// second.
int64_t first_preferred(const Reader &R, const Tags &own, std::initializer_list<int32_t> kinds) {
    for (int32_t k : kinds) {
        const int64_t i = R.first_of(own, k);
        if (i >= 0) return i;
    }
    return -1;
}

// The index must be a real tag: -1 is not caught here, so both callers test for it before they
// call. The coding in the tag's type settles whether the entries are read by columns or by rows.
ZorValue sparse_tag(Reader &R, int64_t i) {
    const ZorMatrixCoding c = zor_MatrixCoding(R.type(i));
    if (c != ZorMatrixCoding::kColumns && c != ZorMatrixCoding::kRows)
        R.fail("zor:badStructure", "the tag of kind %d at byte %lld is not a sparse matrix (type %d)", R.kind(i),
               R.pos(i), R.type(i));
    return R.sparse_value(i, c == ZorMatrixCoding::kColumns);
}

}  // namespace zor_decode

std::string zor_HostIntText(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Inf" : "Inf";
    char buf[48];
    // The upper bound is strict because 2^63 does not fit in a long long and casting it would be
    // undefined, while -2^63 does fit. A whole number beyond the range, such as 1e20, falls
    // through to %g.
    if (v == std::trunc(v) && v >= -9223372036854775808.0 && v < 9223372036854775808.0)
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
    else
        std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

std::string zor_HostShapeText(const std::vector<int64_t> &dims) {
    std::string s;
    for (size_t k = 0; k < dims.size(); ++k) s += (k ? " " : "") + std::to_string(dims[k]);
    return dims.size() > 1 ? "[" + s + "]" : s;
}

namespace {

using namespace zor_decode;
using namespace zor_kind;

// Both the record of one space and the array it is appended to are built from this list, so their
// fields agree in names and order. A new field belongs here first.
const char *const kSrcFields[] = {
    "type", "id", "coord_frame", "np", "nuse", "ntri", "nuse_tri", "rr", "nn", "inuse", "vertno", "tris",
    "use_tris", "nearest", "nearest_dist", "dist", "dist_limit", "subject_his_id", "shape", "src_mri_t",
    "vox_mri_t", "mri_ras_t", "interpolator", "mri_file", "mri_volume_name", "mri_width", "mri_height",
    "mri_depth", "neighbor_vert", "seg_name"};

// The dense 2-D matrix of tag i as an nrow x ncol matrix (the stored
// row-major layout in host order); nrow may be NaN where any count is
// accepted. A missing tag or another shape is an error naming `what`.
ZorValue rows(Reader &R, int64_t i, double nrow, double ncol, const char *what) {
    // Callers pass the result of a tag lookup straight in, so -1 has to stop here, before the
    // index is used to read.
    if (i < 0) R.fail("zor:badStructure", "the %s tag is missing", what);
    std::vector<int64_t> dims;
    std::vector<double> v;
    R.dense(i, &dims, &v);
    // The number of dimensions is tested first, since dims[0] and dims[1] exist only for a 2-D
    // matrix. NaN for nrow switches off the row test alone; the columns are compared regardless.
    if (dims.size() != 2 || (!std::isnan(nrow) && static_cast<double>(dims[0]) != nrow) ||
        static_cast<double>(dims[1]) != ncol) {
        R.fail("zor:badStructure", "the %s matrix at byte %lld is %s, not %s x %s", what, R.pos(i),
               zor_HostShapeText(dims).c_str(), zor_HostIntText(nrow).c_str(), zor_HostIntText(ncol).c_str());
    }
    // Values come in row by row and are kept column by column: a 2 x 3 matrix stored as 1 2 3 4 5
    // 6 is held as 1 4 2 5 3 6.
    return ZorValue::matrix(dims[0], dims[1], column_major(dims[0], dims[1], v));
}

// Triangles: 1-based indices, each naming one of the np points.
ZorValue triangles(Reader &R, int64_t i, double ntri, double np, const char *what) {
    ZorValue t = rows(R, i, ntri, 3, what);
    // The test negates the accepted range instead of listing the bad cases, so NaN, which fails
    // every comparison, is refused as well.
    for (double x : t.num)
        if (!(x >= 1 && x <= np && x == std::round(x)))
            R.fail("zor:badStructure", "a %s names a point outside 1..%s", what, zor_HostIntText(np).c_str());
    return t;
}

ZorValue column(std::vector<double> v) {
    // The size is taken before the move, because the arguments of a call have no fixed order of
    // evaluation. An empty vector gives a 0 x 1 matrix.
    const int64_t n = static_cast<int64_t>(v.size());
    return ZorValue::matrix(n, 1, std::move(v));
}

// d + d.' of a sparse matrix held sorted by column, then row: column by
// column, the entries of d merged with those of its transpose, the values
// of one place added and sums of zero dropped, as the host's sparse sum.
ZorValue symmetric(const ZorValue &d) {
    // The matrix must be square, as rows and columns are both counted against this one n.
    // read_space compares both dimensions with np before it calls.
    const int64_t n = d.dims[1];
    const size_t nz = d.num.size();
    // The transpose, by counting: its columns are d's rows, in row order.
    std::vector<int64_t> tj(static_cast<size_t>(n + 1), 0), ti(nz);
    std::vector<double> tv(nz);
    // Row r is counted in slot r + 1, so that the running sum below turns the counts into column
    // starts. For a 3 x 3 matrix with 5 at (0,1) and 7 at (0,2), the counts are 0 2 0 0 and the
    // starts 0 2 2 2.
    for (int64_t r : d.ir) ++tj[static_cast<size_t>(r + 1)];
    for (int64_t c = 0; c < n; ++c) tj[static_cast<size_t>(c + 1)] += tj[static_cast<size_t>(c)];
    // A moving copy of the starts gives the next free place in each column; tj itself must stay
    // unchanged for the merge.
    std::vector<int64_t> at(tj.begin(), tj.end() - 1);
    // Walking the columns upwards leaves the row numbers in each column of the transpose
    // ascending, which the merge relies on. In the 3 x 3 example, column 0 receives row 1 with 5,
    // then row 2 with 7.
    for (int64_t c = 0; c < n; ++c)
        for (int64_t k = d.jc[static_cast<size_t>(c)]; k < d.jc[static_cast<size_t>(c + 1)]; ++k) {
            const size_t to = static_cast<size_t>(at[static_cast<size_t>(d.ir[static_cast<size_t>(k)])]++);
            ti[to] = c;
            tv[to] = d.num[static_cast<size_t>(k)];
        }
    ZorValue s;
    s.kind = ZorValue::kSparse;
    s.dims = {n, n};
    s.jc.assign(static_cast<size_t>(n + 1), 0);
    // Each side brings at most nz entries, so twice that is an upper bound and the merge never has
    // to reallocate.
    s.ir.reserve(2 * nz);
    s.num.reserve(2 * nz);
    // Places whose values cancel are dropped, and so is a zero stored explicitly. NaN does not
    // equal zero and is kept.
    auto put = [&](int64_t r, double v) {
        if (v == 0) return;
        s.ir.push_back(r);
        s.num.push_back(v);
    };
    for (int64_t c = 0; c < n; ++c) {
        const size_t k = static_cast<size_t>(c);
        size_t a = static_cast<size_t>(d.jc[k]), ae = static_cast<size_t>(d.jc[k + 1]);
        size_t b = static_cast<size_t>(tj[k]), be = static_cast<size_t>(tj[k + 1]);
        while (a < ae || b < be) {
            // A side that has run out reports row n, which is larger than any real row, so the
            // other side is taken until it runs out too. A diagonal entry meets itself in the
            // transpose and is doubled: 3 becomes 6.
            const int64_t ra = a < ae ? d.ir[a] : n, rb = b < be ? ti[b] : n;
            if (ra == rb) put(ra, d.num[a++] + tv[b++]);
            else if (ra < rb) put(ra, d.num[a++]);
            else put(rb, tv[b++]);
        }
        // The end of the column is written even if nothing was added, so an empty column repeats
        // the previous total. The 3 x 3 example ends with 0 2 3 4.
        s.jc[static_cast<size_t>(c + 1)] = static_cast<int64_t>(s.num.size());
    }
    return s;
}

// The grid of a volume space and the MRI volume it was made on (in the
// parent-MRI block inside the space's own block).
void read_volume(Reader &R, int64_t b, const Tags &own, ZorValue &s) {
    const int64_t shape = R.first_of(own, tag::mne_source_space_voxel_dims);
    if (shape >= 0) s["shape"] = R.value(shape, ZorValue::empty());
    const int64_t t = R.first_of(own, tag::coord_trans);
    if (t >= 0) s["src_mri_t"] = R.trans(t);
    // Giving b limits the search to this space's own block, so the parent MRI of another volume
    // space is not picked up.
    const int64_t mri = R.first_block(block::mne_parent_mri_file, b);
    if (mri < 0) R.fail("zor:badStructure", "a volume source space lacks its parent MRI block");
    const Tags mt = R.own(mri);
    // The two tests are independent: one transformation from MRI voxels to RAS fills both fields.
    // If several match the same field, the last one stays.
    for (int64_t i : R.of_kind(mt, tag::coord_trans)) {
        const ZorValue c = R.trans(i);
        if (TagReader::trans_from(c) == coord::mri_voxel) s["vox_mri_t"] = c;
        if (TagReader::trans_to(c) == coord::ras) s["mri_ras_t"] = c;
    }
    const int64_t interp = R.first_of(mt, tag::mne_source_space_interpolator);
    if (interp >= 0) {
        ZorValue m = sparse_tag(R, interp);
        // An interpolator without entries becomes the plain empty value instead of a sparse matrix
        // with nothing in it.
        s["interpolator"] = m.num.empty() ? ZorValue::empty() : std::move(m);
    }
    s["mri_file"] = R.text(R.first_of(mt, tag::mne_source_space_mri_file));
    const struct {
        int32_t kind;
        const char *field, *what;
    } sizes[] = {{tag::mri_width, "mri_width", "MRI width"},
                 {tag::mri_height, "mri_height", "MRI height"},
                 {tag::mri_depth, "mri_depth", "MRI depth"}};
    // The sizes are optional; one whose tag is absent leaves its field as the record was created.
    for (const auto &z : sizes) {
        const int64_t i = R.first_of(mt, z.kind);
        if (i >= 0) s[z.field] = ZorValue::scalar(tag_number(R, i, z.what, nullptr));
    }
    s["mri_volume_name"] = R.text(R.first_of(mt, tag::mne_file_name));
    const int64_t counts = R.first_of(own, tag::mne_source_space_nneighbors);
    if (counts >= 0) {
        const std::vector<double> n = R.numbers(counts);
        const int64_t li = R.first_of(own, tag::mne_source_space_neighbors);
        // Counts without a list are read against an empty one, which passes only if every count is
        // zero.
        const std::vector<double> all = li >= 0 ? R.numbers(li) : std::vector<double>();
        double sum = 0;
        bool odd = false;
        for (double x : n) {
            // NaN differs from its rounded value and so counts as odd. Infinity passes this line,
            // but then the sum cannot equal the number of entries.
            odd = odd || x < 0 || x != std::round(x);
            sum += x;
        }
        if (odd || sum != static_cast<double>(all.size())) {
            R.fail("zor:badStructure", "the neighbour lists of a volume source space hold %zu entries, not %s",
                   all.size(), zor_HostIntText(sum).c_str());
        }
        // 1-based point numbers; 0 where a grid neighbour lies outside the
        // grid. Every count is whole, none negative and they add up to the
        // entries, so each lies inside them.
        std::vector<ZorValue> lists;
        lists.reserve(n.size());
        // The lists lie end to end, and this is where the next one begins. Counts of 2, 0 and 3
        // take entries 0 to 1, none, and 2 to 4.
        size_t from = 0;
        for (double x : n) {
            const size_t k = static_cast<size_t>(x);
            std::vector<double> v(all.begin() + static_cast<std::ptrdiff_t>(from),
                                  all.begin() + static_cast<std::ptrdiff_t>(from + k));
            // Stored numbers are 0-based, and the same shift turns a stored -1 into 0.
            for (double &e : v) e += 1;
            lists.push_back(ZorValue::row(std::move(v)));
            from += k;
        }
        // One row vector per count, in an n x 1 cell. A count of zero still adds an empty row, so
        // the position in the cell matches the position in the counts.
        ZorValue c;
        c.kind = ZorValue::kCell;
        c.dims = {static_cast<int64_t>(lists.size()), 1};
        c.elems = std::move(lists);
        s["neighbor_vert"] = std::move(c);
    }
    s["seg_name"] = R.text(R.first_of(own, tag::comment));
}

// Decodes one block in dependency order: the type first, as it decides whether the volume part is
// read, then np, since the later shapes and indices are checked against it. Faults are thrown
// through the Reader, so a half-filled record never reaches the caller.
ZorValue read_space(Reader &R, int64_t b) {
    const Tags own = R.own(b);
    auto one = [&](std::initializer_list<int32_t> kinds) { return first_preferred(R, own, kinds); };
    ZorValue s = ZorValue::record(std::vector<std::string>(std::begin(kSrcFields), std::end(kSrcFields)));
    const double code = tag_number(R, one({tag::mne_source_space_type}), "source space type", nullptr);
    static const char *const types[] = {"surf", "vol", "discrete"};
    // Comparing with the three codes refuses fractions and NaN too, so the cast that indexes types
    // below stays within 0 to 2.
    if (!(code == 1 || code == 2 || code == 3)) {
        R.fail("zor:badStructure", "the source space at byte %lld has an unknown type (%s)",
               R.pos(R.tree().first[static_cast<size_t>(b)]), zor_HostIntText(code).c_str());
    }
    s["type"] = ZorValue::str(types[static_cast<int>(code) - 1]);
    // These stand in where the tag is absent: -1 for the id, 0 for a count. Values read with
    // nullptr have no such fallback.
    const double no_id = -1, none = 0;
    s["id"] = ZorValue::scalar(tag_number(R, one({tag::mne_source_space_id}), "source space id", &no_id));
    const double np = tag_number(R, one({tag::mne_source_space_npoints}), "number of source space points", nullptr);
    s["np"] = ZorValue::scalar(np);
    const double ntri =
        tag_number(R, one({tag::bem_surf_ntri, tag::mne_source_space_ntri}), "number of triangles", &none);
    s["ntri"] = ZorValue::scalar(ntri);
    s["coord_frame"] =
        ZorValue::scalar(tag_number(R, one({tag::mne_coord_frame}), "source space coordinate frame", nullptr));
    s["rr"] = rows(R, one({tag::mne_source_space_points}), np, 3, "source space point");
    s["nn"] = rows(R, one({tag::mne_source_space_normals}), np, 3, "source space normal");
    // The count decides whether the triangles are looked up at all. With ntri of 0 the result is a
    // 0 x 3 matrix, so code that expects three columns still works.
    s["tris"] = ntri > 0 ? triangles(R, one({tag::bem_surf_triangles, tag::mne_source_space_triangles}), ntri, np,
                                     "triangle")
                         : ZorValue::matrix(0, 3, {});
    // Points in use: without a count none are, and the selection is empty.
    ZorValue inuse = ZorValue::matrix(0, 1, {});
    inuse.kind = ZorValue::kLogical;
    std::vector<double> vertno;
    const int64_t nuse_tag = one({tag::mne_source_space_nuse});
    s["nuse"] = ZorValue::scalar(tag_number(R, nuse_tag, "number of points in use", &none));
    // Once a count is stored, the selection becomes mandatory, with one entry for each of the np
    // points.
    if (nuse_tag >= 0) {
        const int64_t sel = one({tag::mne_source_space_selection});
        if (sel < 0) R.fail("zor:badStructure", "a source space lacks its selection of points in use");
        std::vector<double> v = R.numbers(sel);
        if (static_cast<double>(v.size()) != np) {
            R.fail("zor:badStructure", "the source selection holds %zu entries for %s points", v.size(),
                   zor_HostIntText(np).c_str());
        }
        // Any nonzero entry becomes 1, and its 1-based position goes into vertno. A selection of 0
        // 1 1 0 gives vertno 2 3.
        for (size_t k = 0; k < v.size(); ++k) {
            v[k] = v[k] != 0;
            if (v[k] != 0) vertno.push_back(static_cast<double>(k + 1));
        }
        inuse = column(std::move(v));
        // column builds a new matrix, so the logical kind set on the earlier placeholder has to be
        // set again.
        inuse.kind = ZorValue::kLogical;
    }
    s["inuse"] = std::move(inuse);
    s["vertno"] = ZorValue::row(std::move(vertno));
    // The empty values are set first because the count and the triangles are taken only as a pair;
    // either one alone is ignored.
    s["nuse_tri"] = ZorValue::scalar(0);
    s["use_tris"] = ZorValue::matrix(0, 3, {});
    const int64_t nuse_tri = one({tag::mne_source_space_nuse_tri});
    const int64_t use_tris = one({tag::mne_source_space_use_triangles});
    if (nuse_tri >= 0 && use_tris >= 0) {
        s["nuse_tri"] = ZorValue::scalar(tag_number(R, nuse_tri, "number of use triangles", nullptr));
        // NAN accepts any number of rows, while the indices are still held to 1..np.
        s["use_tris"] = triangles(R, use_tris, NAN, np, "use triangle");
    }
    // The nearest point in use of every point, and the distance to it.
    const int64_t near = one({tag::mne_source_space_nearest}), near_d = one({tag::mne_source_space_nearest_dist});
    std::vector<double> nearest, nearest_dist;
    if (near >= 0 && near_d >= 0) {
        nearest = R.numbers(near);
        std::vector<int64_t> dims;
        R.dense(near_d, &dims, &nearest_dist);
        bool fits = static_cast<double>(nearest.size()) == np && static_cast<double>(nearest_dist.size()) == np;
        // The shift to 1-based numbers comes before the range test. With np of 4, stored 0 to 3
        // become 1 to 4 and pass, while a stored -1 becomes 0 and fails.
        for (double &x : nearest) {
            x += 1;
            fits = fits && x >= 1 && x <= np && x == std::round(x);
        }
        if (!fits) {
            R.fail("zor:badStructure", "the nearest-point data of a source space do not fit its %s points",
                   zor_HostIntText(np).c_str());
        }
    }
    s["nearest"] = column(std::move(nearest));
    s["nearest_dist"] = column(std::move(nearest_dist));
    // Distances between points in use: the upper triangle is stored.
    const int64_t dist = one({tag::mne_source_space_dist}), limit = one({tag::mne_source_space_dist_limit});
    if (dist >= 0 && limit >= 0) {
        const ZorValue d = sparse_tag(R, dist);
        // Both dimensions must equal np before symmetric runs, since it sizes its work arrays by
        // the columns and indexes them by row.
        if (static_cast<double>(d.dims[0]) != np || static_cast<double>(d.dims[1]) != np) {
            R.fail("zor:badStructure", "the distance matrix of a source space is %lld x %lld for %s points",
                   static_cast<long long>(d.dims[0]), static_cast<long long>(d.dims[1]), zor_HostIntText(np).c_str());
        }
        s["dist"] = symmetric(d);
        std::vector<int64_t> dims;
        std::vector<double> v;
        R.dense(limit, &dims, &v);
        // The limit is handed over as a row, whatever shape it was stored in.
        s["dist_limit"] = ZorValue::row(std::move(v));
    }
    s["subject_his_id"] = R.text(one({tag::subj_his_id}));
    // Only the code for "vol" has a grid and a parent MRI. For the other types the volume fields
    // keep what the new record holds.
    if (code == 2) read_volume(R, b, own, s);
    return s;
}

}  // namespace

void zor_ReadSourceSpaces(Reader &R, const std::vector<int64_t> &blocks, ZorValue *src) {
    const std::vector<std::string> fields(std::begin(kSrcFields), std::end(kSrcFields));
    if (blocks.empty()) {
        *src = ZorValue::structs(fields, 0, 0);
        return;
    }
    // The array grows from 1 x 0 by one element per block and is moved to src only at the end, so
    // a fault in a later block leaves the caller's value as it was.
    ZorValue all = ZorValue::structs(fields, 1, 0);
    for (int64_t b : blocks) all.append(read_space(R, b));
    *src = std::move(all);
}

// A file without the block is not an error: the two texts set at the start are then the result.
// Only the block's own tags are consulted, not those of blocks nested in it.
ZorValue zor_ReadEnv(Reader &R) {
    ZorValue env = ZorValue::record({"working_dir", "command_line"});
    env["working_dir"] = ZorValue::no_text();
    env["command_line"] = ZorValue::no_text();
    const int64_t b = R.first_block(block::mne_env);
    if (b >= 0) {
        const Tags own = R.own(b);
        env["working_dir"] = R.text(R.first_of(own, tag::mne_env_working_dir));
        env["command_line"] = R.text(R.first_of(own, tag::mne_env_command_line));
    }
    return env;
}
