// The view of one renderer call and the span of each ray.
//
// setup_view turns the call's dimensions, voxel sizes, angles, depth limit
// and threshold into a View: the rotation's coefficients per voxel
// coordinate, the view ranges over the volume's corners and the depth range
// every ray walks. A ray is then three numbers a[j], its voxel coordinate j
// at depth k being coord(a[j], e[2][j], k); ray_span finds the depths at
// which that point passes the inside test, so that the stepping paths
// (zor_render_steps.h) visit only those. Everything the rays share is here;
// nothing here reads the volume.
#ifndef ZOR_RENDER_VIEW_H
#define ZOR_RENDER_VIEW_H

#include <cstdint>

#include "zor_scalar.h"

namespace zor_render {

// The angle conversion multiplies by this decimal value, not by pi to full
// double precision.
constexpr double kHalfTurn = 3.14159265358979;
constexpr double kNoHitDepth = -2000.0;

// Everything the rays share, computed once per call.
struct View {
    double upper[3];   // D_i - 1: the inside test is 1 <= p_i <= D_i - 1
    double e[3][3];    // e[i][j]: coefficient of view axis i in voxel coordinate j
    double lo[3], hi[3];
    int32_t zs, ze;    // depth range: the ray visits zs .. ze - 1
    double L, thr;
};

void setup_view(View &v, const int *dims, const double *vs, const double *angles, double L,
                double thr);

// Voxel coordinate j of the ray with X-plus-Y part a at depth k. Every use
// (the span search, the skips and the steps) forms it the same way, so they
// agree.
inline double coord(double a, double e, int64_t k) { return a + e * static_cast<double>(k); }

// Smallest k in [lo, hi] at which pred holds, hi + 1 when it holds nowhere.
// pred must be monotone (false, then true, as k grows). The search starts at
// the guess g and widens its step until pred changes, then bisects, so a good
// guess costs a few evaluations.
template <class Pred>
int64_t first_true(int64_t lo, int64_t hi, int64_t g, Pred pred) {
    if (lo > hi) return hi + 1;
    if (g < lo) g = lo;
    if (g > hi) g = hi;
    int64_t f, t;  // pred(f) is false (or f = lo - 1), pred(t) true (or t = hi + 1)
    int64_t step = 1;
    if (pred(g)) {
        t = g;
        for (;;) {
            const int64_t q = t - step;
            if (q < lo) { f = lo - 1; break; }
            if (!pred(q)) { f = q; break; }
            t = q;
            step *= 2;
        }
    } else {
        f = g;
        for (;;) {
            const int64_t q = f + step;
            if (q > hi) { t = hi + 1; break; }
            if (pred(q)) { t = q; break; }
            f = q;
            step *= 2;
        }
    }
    while (t - f > 1) {
        const int64_t m = f + (t - f) / 2;
        if (pred(m)) t = m; else f = m;
    }
    return t;
}

// A depth near which voxel coordinate a + e*K crosses the bound b, inside
// [lo, hi]; only a starting point for first_true.
inline int64_t guess(double a, double e, double b, int64_t lo, int64_t hi) {
    const double k = (b - a) / e;
    if (!(k > static_cast<double>(lo))) return lo;
    if (!(k < static_cast<double>(hi))) return hi;
    return zor_TruncInt(k);
}

// The depths of [zs, ze - 1] at which the ray's point passes the inside test:
// false when there are none, else exactly [*first, *last].
bool ray_span(const View &v, const double a[3], int64_t *first, int64_t *last);

}  // namespace zor_render

#endif
