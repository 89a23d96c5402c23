// zor_read_bem: the surfaces of a BEM file (or of a BEM solution file), as
// mne.read_bem_surfaces reads them, with the vertex normals MNE computes
// for a surface stored without them.
#include <cmath>
#include <vector>

#include "zor_anat.h"
#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_readers.h"

namespace {

namespace tag = zor_kind::tag;
using zor_anat::Reader;
using zor_anat::Tags;

// Scales each of the n rows of the column-major n x 3 matrix v to unit
// length (a row of length zero, or NaN, is left as it is).
void unit_rows(double *v, int64_t n) {
    for (int64_t k = 0; k < n; ++k) {
        double *x = v + k, *y = v + n + k, *z = v + 2 * n + k;
        const double len = std::sqrt(*x * *x + *y * *y + *z * *z);
        if (len > 0) {
            *x /= len;
            *y /= len;
            *z /= len;
        }
    }
}

// The vertex normals of a surface: each triangle's unit normal (the cross
// product of its edges from the first corner) added to its corners, and
// the sums scaled to unit length. rr is np x 3 and tris ntri x 3 (1-based
// vertex numbers, checked by the caller), both column-major; nn is np x 3.
// The sums are made as the toolbox always made them, corner by corner:
// each corner's contributions summed in triangle order, then added to the
// running total, so that the bits stay those of its earlier releases.
void surf_normals(const double *rr, int64_t np, const double *tris, int64_t ntri, double *nn) {
    std::vector<double> tn(static_cast<size_t>(3 * ntri));
    for (int64_t t = 0; t < ntri; ++t) {
        const int64_t i1 = static_cast<int64_t>(tris[t]) - 1, i2 = static_cast<int64_t>(tris[ntri + t]) - 1,
                      i3 = static_cast<int64_t>(tris[2 * ntri + t]) - 1;
        double a[3], b[3];
        for (int c = 0; c < 3; ++c) {
            const double r1 = rr[c * np + i1];
            a[c] = rr[c * np + i2] - r1;
            b[c] = rr[c * np + i3] - r1;
        }
        tn[static_cast<size_t>(t)] = a[1] * b[2] - a[2] * b[1];
        tn[static_cast<size_t>(ntri + t)] = a[2] * b[0] - a[0] * b[2];
        tn[static_cast<size_t>(2 * ntri + t)] = a[0] * b[1] - a[1] * b[0];
    }
    unit_rows(tn.data(), ntri);
    for (int64_t k = 0; k < 3 * np; ++k) nn[k] = 0;
    std::vector<double> sum(static_cast<size_t>(3 * np));
    for (int corner = 0; corner < 3; ++corner) {
        std::fill(sum.begin(), sum.end(), 0.0);
        for (int64_t t = 0; t < ntri; ++t) {
            const int64_t v = static_cast<int64_t>(tris[corner * ntri + t]) - 1;
            for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c * np + v)] += tn[static_cast<size_t>(c * ntri + t)];
        }
        for (int64_t k = 0; k < 3 * np; ++k) nn[k] += sum[static_cast<size_t>(k)];
    }
    unit_rows(nn, np);
}

// How many of the np vertices are corners of fewer than three of the ntri
// triangles (1-based, checked): a surface with any cannot get normals.
int64_t few_corners(const double *tris, int64_t ntri, int64_t np) {
    std::vector<int64_t> count(static_cast<size_t>(np), 0);
    for (int64_t k = 0; k < 3 * ntri; ++k) ++count[static_cast<size_t>(tris[k]) - 1];
    int64_t few = 0;
    for (int64_t c : count) few += c < 3;
    return few;
}

const std::vector<std::string> &bem_fields() {
    static const std::vector<std::string> names = {"id", "sigma", "coord_frame", "np", "ntri",
                                                   "rr", "tris", "nn", "normals_stored"};
    return names;
}

// One surface block: its counts, vertices, triangles and normals; `frame`
// is the BEM block's coordinate frame, for a surface without its own.
// `computed`: the normals are computed whether stored or not.
ZorValue surface(Reader &R, int64_t b, double frame, bool computed) {
    using zor_anat::number;
    using zor_anat::num_text;
    const Tags own = R.own(b);
    auto one = [&](std::initializer_list<int32_t> kinds) { return zor_anat::preferred(R, own, kinds); };
    ZorValue s = ZorValue::record(bem_fields());
    const double id = number(R, one({tag::bem_surf_id}), "surface id", -1);
    s["id"] = ZorValue::scalar(id);
    s["sigma"] = ZorValue::scalar(number(R, one({tag::bem_sigma}), "conductivity", 1));
    s["coord_frame"] =
        ZorValue::scalar(number(R, one({tag::mne_coord_frame, tag::bem_coord_frame}), "coordinate frame", frame));
    const double np = number(R, one({tag::bem_surf_nnode}), "number of vertices");
    const double ntri = number(R, one({tag::bem_surf_ntri}), "number of triangles");
    s["np"] = ZorValue::scalar(np);
    s["ntri"] = ZorValue::scalar(ntri);
    ZorValue rr = zor_anat::rows(R, one({tag::bem_surf_nodes}), np, 3, "vertex");
    const int64_t ti = one({tag::bem_surf_triangles});
    ZorValue tris = zor_anat::rows(R, ti, ntri, 3, "triangle");
    // The counts are the matrices' row counts now: whole numbers.
    const int64_t nv = static_cast<int64_t>(np), nt = static_cast<int64_t>(ntri);
    if (!zor_anat::all_points(tris.num.data(), 3 * nt, np, zor_anat::stored_whole(R, ti)))
        R.fail("zor:badStructure", "a triangle of surface %s names a vertex outside 1..%lld", num_text(id).c_str(),
               static_cast<long long>(nv));
    const int64_t stored = computed ? -1 : one({tag::mne_source_space_normals, tag::bem_surf_normals});
    if (stored >= 0) {
        s["nn"] = zor_anat::rows(R, stored, np, 3, "vertex normal");
    } else {
        const int64_t few = few_corners(tris.num.data(), nt, nv);
        if (few > 0)
            R.fail("zor:badStructure",
                   "surface %s has no stored normals and topological defects: %lld of %lld vertices are corners of "
                   "fewer than three triangles",
                   num_text(id).c_str(), static_cast<long long>(few), static_cast<long long>(nv));
        ZorValue nn = ZorValue::matrix(nv, 3, std::vector<double>(static_cast<size_t>(3 * nv)));
        surf_normals(rr.num.data(), nv, tris.num.data(), nt, nn.num.data());
        s["nn"] = std::move(nn);
    }
    s["rr"] = std::move(rr);
    s["tris"] = std::move(tris);
    s["normals_stored"] = ZorValue::logical(stored >= 0);
    return s;
}

}  // namespace

namespace zor_anat {

ZorValue bem_surfaces(Reader &R, int64_t bem, bool computed) {
    const double frame =
        zor_anat::number(R, R.first_of(R.own(bem), tag::bem_coord_frame), "BEM coordinate frame", 5);
    ZorValue surfs = ZorValue::structs(bem_fields(), 0, 0);
    for (int64_t b : R.blocks({zor_kind::block::bem_surf}, bem)) surfs.append(surface(R, b, frame, computed));
    return surfs;
}

}  // namespace zor_anat

// The surfaces of the file's first BEM block, in file order (a 1 x k
// struct array, 0 x 0 for a block without surfaces). The registry checks
// first that the file is complete.
bool zor_ReadBem(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *) {
    const int64_t bem = R.first_block(zor_kind::block::bem);
    if (bem < 0)
        R.fail("zor:wrongKind", "no BEM block: the file holds %s, not BEM surfaces",
               zor_CheckHolds(f.table, f.tree).c_str());
    out->value = zor_anat::bem_surfaces(R, bem, false);
    return true;
}
