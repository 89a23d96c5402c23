// Handlers of the image and volume commands: colour blending (23), the mesh
// stub (24), vertex blending (25) and the ray-cast renderer (26).
#include <cstdint>

#include "zor_blend.h"
#include "zor_gateway.h"
#include "zor_render.h"

namespace {

// The d0 x d1 x 3 plane layout shared by commands 23 and 25: an array of the
// given class with at least three dimensions, the third at least 3. Its first
// three dimensions go to `dims`; the return value is P = d0 * d1, checked so
// that the three planes (3 * P elements) are addressable with 32-bit indices.
int32_t plane_layout(const ZorCall &c, int k, const char *what, mxClassID cls,
                     const char *class_name, int32_t dims[3]) {
    const mxArray *a = zor_ArgOfClass(c, k, what, cls, class_name);
    zor_Dims(c, a, what, dims, 3);
    if (mxGetNumberOfDimensions(a) < 3 || dims[2] < 3)
        zor_Fail(c, ZOR_ERR_DIMENSIONS,
                 "argument %d (%s) must be d0 x d1 x 3 or more planes; its third dimension is "
                 "%d",
                 k, what, mxGetNumberOfDimensions(a) < 3 ? 1 : dims[2]);
    const int64_t P = static_cast<int64_t>(dims[0]) * dims[1];
    if (3 * P > INT32_MAX)
        zor_Fail(c, ZOR_ERR_DIMENSIONS,
                 "argument %d (%s): %d x %d pixels in three planes are beyond the 32-bit range",
                 k, what, dims[0], dims[1]);
    // A dimension of 0 beyond the third (d0 x d1 x 3 x 0) leaves no elements
    // at all behind the three planes the kernel reads.
    const int64_t n = static_cast<int64_t>(mxGetNumberOfElements(a));
    if (n < 3 * P)
        zor_Fail(c, ZOR_ERR_TOO_SHORT,
                 "argument %d (%s) holds %lld elements; its three %d x %d planes need %lld", k,
                 what, static_cast<long long>(n), dims[0], dims[1],
                 static_cast<long long>(3 * P));
    return static_cast<int32_t>(P);
}

// An argument of class `cls` holding at least `need` elements.
const mxArray *at_least(const ZorCall &c, int k, const char *what, mxClassID cls,
                        const char *class_name, int64_t need) {
    const mxArray *a = zor_ArgOfClass(c, k, what, cls, class_name);
    const int64_t n = static_cast<int64_t>(mxGetNumberOfElements(a));
    if (n < need)
        zor_Fail(c, ZOR_ERR_TOO_SHORT, "argument %d (%s) holds %lld elements; %lld are needed", k,
                 what, static_cast<long long>(n), static_cast<long long>(need));
    return a;
}

// A coordinate vector of command 26: its length is the larger of its first
// two dimensions, and it must hold that many doubles.
ZorDoubles coordinate_vector(const ZorCall &c, int k, const char *what, int32_t *length) {
    const mxArray *a = zor_Arg(c, k, what);
    int32_t d[2];
    ZorDoubles v = zor_ArgDoubles(c, k, what, 0);
    zor_Dims(c, a, what, d, 2);
    *length = d[0] > d[1] ? d[0] : d[1];
    if (v.n < *length)
        zor_Fail(c, ZOR_ERR_TOO_SHORT, "argument %d (%s) holds %lld values; %d are needed", k,
                 what, static_cast<long long>(v.n), *length);
    return v;
}

}  // namespace

void zor_HandleUnionCdata(ZorCall &c) {
    int32_t dims[3];
    const int32_t P = plane_layout(c, 2, "cdata1", mxUINT8_CLASS, "uint8", dims);
    const mxArray *b = at_least(c, 3, "cdata2", mxUINT8_CLASS, "uint8", 3 * int64_t{P});
    const double coef1 = zor_ArgScalar(c, 4, "coef1");
    const double coef2 = zor_ArgScalar(c, 5, "coef2");
    const double color = zor_ArgScalar(c, 6, "color");
    const auto *A = static_cast<const unsigned char *>(mxGetData(zor_Arg(c, 2, "cdata1")));
    const auto *B = static_cast<const unsigned char *>(mxGetData(b));
    const ZorCdataWeights w = zor_CdataWeights(coef1, coef2);
    if (w.sum == 0 && zor_CdataAnyBlended(A, B, P))
        zor_Fail(c, ZOR_ERR_DIVISION,
                 "the weights trunc(100*coef1) = %d and trunc(100*coef2) = %d add up to 0, and "
                 "some pixel has colour in both images",
                 w.w1, w.w2);
    auto *out = static_cast<unsigned char *>(zor_NewNumeric(c, 1, 3, dims, mxUINT8_CLASS));
    zor_UnionCdata(A, B, coef1, coef2, color, dims, out);
}

void zor_HandleMeshInOut(ZorCall &c) {
    // The stub reads nothing through its arguments; they need only be there.
    const mxArray *faces = zor_Arg(c, 2, "faces");
    const mxArray *vertices = zor_Arg(c, 3, "vertices");
    const mxArray *points = zor_Arg(c, 4, "points");
    int32_t face_dims[3];
    zor_Dims(c, faces, "faces", face_dims, 3);
    const int32_t nv = zor_Count32(c, static_cast<int64_t>(mxGetM(vertices)), "vertices");
    const int32_t M = zor_Count32(c, static_cast<int64_t>(mxGetM(points)), "points");
    double *out = zor_NewDouble(c, 1, M, 1);
    zor_MeshInOut(static_cast<const int32_t *>(mxGetData(faces)), face_dims,
                  static_cast<const double *>(mxGetData(vertices)), nv,
                  static_cast<const double *>(mxGetData(points)), M, out);
}

void zor_HandleVolTopo(ZorCall &c) {
    int32_t dims[3];
    const int32_t P = plane_layout(c, 2, "points", mxDOUBLE_CLASS, "double", dims);
    const mxArray *ia = at_least(c, 3, "index", mxINT32_CLASS, "int32", P);
    const double x = zor_ArgScalar(c, 4, "x");
    const mxArray *ta = zor_Arg(c, 5, "target table");
    int32_t K;
    zor_Dims(c, ta, "target table", &K, 1);
    if (3 * int64_t{K} > INT32_MAX)
        zor_Fail(c, ZOR_ERR_DIMENSIONS, "argument 5 (target table): %d rows are too many", K);
    const ZorDoubles T = zor_ArgDoubles(c, 5, "target table", 3 * int64_t{K});
    const auto *idx = static_cast<const int32_t *>(mxGetData(ia));
    const int64_t bad = zor_VolTopoIndexAbove(idx, P, K);
    if (bad >= 0)
        zor_Fail(c, ZOR_ERR_INDEX,
                 "index element %lld is %d, beyond the %d rows of the target table",
                 static_cast<long long>(bad + 1), idx[bad], K);
    auto *out = static_cast<double *>(zor_NewNumeric(c, 1, 3, dims, mxDOUBLE_CLASS));
    zor_VolTopo(mxGetPr(zor_Arg(c, 2, "points")), dims, idx, x, T.data, &K, out);
}

void zor_HandleRender(ZorCall &c) {
    const mxArray *va = zor_ArgOfClass(c, 2, "volume", mxINT16_CLASS, "int16");
    int32_t dims[3];
    zor_Dims(c, va, "volume", dims, 3);
    if (mxGetNumberOfDimensions(va) != 3)
        zor_Fail(c, ZOR_ERR_DIMENSIONS,
                 "argument 2 (volume) must be a three-dimensional array; it has %d dimensions",
                 static_cast<int>(mxGetNumberOfDimensions(va)));
    if (static_cast<double>(dims[0]) * dims[1] * dims[2] > INT32_MAX)
        zor_Fail(c, ZOR_ERR_DIMENSIONS,
                 "argument 2 (volume): %d x %d x %d voxels are beyond the 32-bit range", dims[0],
                 dims[1], dims[2]);
    const ZorDoubles vsize = zor_ArgDoubles(c, 3, "voxel sizes", 3);
    int32_t M, N;
    const ZorDoubles rows = coordinate_vector(c, 4, "row coordinates", &M);
    const ZorDoubles cols = coordinate_vector(c, 5, "column coordinates", &N);
    const ZorDoubles L = zor_ArgDoubles(c, 6, "depth limit", 1);
    const ZorDoubles thr = zor_ArgDoubles(c, 7, "threshold", 1);
    const ZorDoubles angles = zor_ArgDoubles(c, 8, "angles", 3);
    const mxArray *unused = zor_Arg(c, 9, "argument 9");  // must be there; not read

    const int32_t image[2] = {M, N};
    auto *mean = static_cast<double *>(zor_NewNumeric(c, 1, 2, image, mxDOUBLE_CLASS));
    auto *depth = static_cast<double *>(zor_NewNumeric(c, 2, 2, image, mxDOUBLE_CLASS));
    zor_VolumeRenderSimple2(static_cast<const int16_t *>(mxGetData(va)), dims, vsize.data,
                            rows.data, cols.data, M, N, L.data, thr.data, angles.data,
                            static_cast<const double *>(mxGetData(unused)), mean, depth);
}
