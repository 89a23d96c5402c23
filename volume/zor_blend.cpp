#include "zor_blend.h"

#include <cstddef>
#include <cstdlib>

#include "zor_scalar.h"

ZorCdataWeights zor_CdataWeights(double coef1, double coef2) {
    ZorCdataWeights w;
    w.w1 = zor_TruncInt(coef1 * 100);
    w.w2 = zor_TruncInt(coef2 * 100);
    w.sum = static_cast<int64_t>(w.w1) + w.w2;
    return w;
}

unsigned char zor_CdataFill(double color) { return zor_TruncInt(color) == 1 ? 255 : 0; }

bool zor_CdataAnyBlended(const unsigned char *a, const unsigned char *b, int32_t P) {
    if (P <= 0) return false;
    const unsigned char *a1 = a + P, *a2 = a + 2 * static_cast<ptrdiff_t>(P);
    const unsigned char *b1 = b + P, *b2 = b + 2 * static_cast<ptrdiff_t>(P);
    for (int32_t e = 0; e < P; ++e)
        if ((a[e] | a1[e] | a2[e]) != 0 && (b[e] | b1[e] | b2[e]) != 0) return true;
    return false;
}

namespace {

inline int32_t quotient(int32_t s, int32_t ws) { return zor_DivInt(s, ws); }
// 64-bit sums are at most 255 * 2^32 in size, so only a zero divisor needs a
// defined result.
inline int64_t quotient(int64_t s, int64_t ws) { return ws == 0 ? 0 : s / ws; }

// The blend loop over one integer width. With weights that keep every
// weighted sum inside 32 bits the arithmetic is 32-bit; otherwise the same
// expression runs in 64 bits, which gives the same quotient wherever 32 bits
// would have sufficed and a defined one where they would have overflowed.
template <typename I>
void blend(const unsigned char *a, const unsigned char *b, I w1, I w2, I ws, unsigned char fill,
           ptrdiff_t P, unsigned char *out) {
    for (ptrdiff_t e = 0; e < P; ++e) {
        const I a0 = a[e], a1 = a[P + e], a2 = a[2 * P + e];
        if ((a0 | a1 | a2) == 0) {
            out[e] = out[P + e] = out[2 * P + e] = fill;
            continue;
        }
        const I b0 = b[e], b1 = b[P + e], b2 = b[2 * P + e];
        if ((b0 | b1 | b2) == 0) {
            out[e] = static_cast<unsigned char>(a0);
            out[P + e] = static_cast<unsigned char>(a1);
            out[2 * P + e] = static_cast<unsigned char>(a2);
            continue;
        }
        // The low 8 bits of the quotient (it lies between a and b for
        // non-negative weights).
        out[e] = static_cast<unsigned char>(quotient(a0 * w1 + b0 * w2, ws));
        out[P + e] = static_cast<unsigned char>(quotient(a1 * w1 + b1 * w2, ws));
        out[2 * P + e] = static_cast<unsigned char>(quotient(a2 * w1 + b2 * w2, ws));
    }
}

// Largest |weight| for which 255*|w1| + 255*|w2| stays inside int32.
constexpr int64_t kNarrowWeight = INT32_MAX / 510;

}  // namespace

void zor_UnionCdata(const unsigned char *cdata1, const unsigned char *cdata2, double coef1,
                    double coef2, double color, const int *dims, unsigned char *out) {
    const ZorCdataWeights w = zor_CdataWeights(coef1, coef2);
    const unsigned char fill = zor_CdataFill(color);
    const int32_t d0 = dims[0], d1 = dims[1];
    if (d0 <= 0 || d1 <= 0) return;
    const ptrdiff_t P = static_cast<ptrdiff_t>(d0) * d1;
    const int64_t m1 = w.w1 < 0 ? -static_cast<int64_t>(w.w1) : w.w1;
    const int64_t m2 = w.w2 < 0 ? -static_cast<int64_t>(w.w2) : w.w2;
    if (m1 <= kNarrowWeight && m2 <= kNarrowWeight)
        blend<int32_t>(cdata1, cdata2, w.w1, w.w2, static_cast<int32_t>(w.sum), fill, P, out);
    else
        blend<int64_t>(cdata1, cdata2, w.w1, w.w2, w.sum, fill, P, out);
}

int64_t zor_VolTopoIndexAbove(const int32_t *idx, int32_t P, int32_t K) {
    for (int32_t e = 0; e < P; ++e)
        if (idx[e] > K) return e;
    return -1;
}

void zor_VolTopo(const double *points, const int *dims, const int32_t *idx, double x,
                 const double *table, const int *tdims, double *out) {
    const int32_t d0 = dims[0], d1 = dims[1];
    if (d0 <= 0 || d1 <= 0) return;
    const ptrdiff_t P = static_cast<ptrdiff_t>(d0) * d1;
    const ptrdiff_t K = tdims[0] > 0 ? tdims[0] : 0;
    const double u = 1 - x;

    // The weighted table W = u * T, computed once. Without it (K = 0, or no
    // memory) each product u * T[k] is formed at its point: the same double.
    double *W = K > 0 ? static_cast<double *>(std::malloc(sizeof(double) * 3 * K)) : nullptr;
    if (W)
        for (ptrdiff_t k = 0; k < 3 * K; ++k) W[k] = u * table[k];

    const double *p1 = points + P, *p2 = points + 2 * P;
    double *o1 = out + P, *o2 = out + 2 * P;
    for (ptrdiff_t e = 0; e < P; ++e) {
        double c1 = points[e], c2 = p1[e], c3 = p2[e];
        const int32_t t = idx[e];
        if (t > 0) {
            const ptrdiff_t r = t - 1;
            const double t1 = W ? W[r] : u * table[r];
            const double t2 = W ? W[K + r] : u * table[K + r];
            const double t3 = W ? W[2 * K + r] : u * table[2 * K + r];
            c1 = c1 * x + t1;
            c2 = c2 * x + t2;
            c3 = c3 * x + t3;
        }
        out[e] = c1;
        o1[e] = c2;
        o2[e] = c3;
    }
    std::free(W);
}

void zor_MeshInOut(const int32_t *, const int *, const double *, int, const double *, int,
                   double *) {}
