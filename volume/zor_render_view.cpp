// The view set-up and the ray spans (see zor_render_view.h): the rotation
// from the three angles, the view ranges, and the search for the depths at
// which a ray is inside the volume.
#include "zor_render_view.h"

#include <cmath>

namespace zor_render {

void setup_view(View &v, const int *dims, const double *vs, const double *angles, double L,
                double thr) {
    const double D[3] = {static_cast<double>(dims[0]), static_cast<double>(dims[1]),
                         static_cast<double>(dims[2])};
    double s[3], c[3];
    for (int i = 0; i < 3; ++i) {
        const double t = (angles[i] / -180.0) * kHalfTurn;
        sincos(t, &s[i], &c[i]);
    }
    // Q = Rz(t0) Rx(t1) Rz(t2), written out.
    double Q[3][3];
    Q[0][0] = c[0] * c[2] - c[1] * s[0] * s[2];
    Q[0][1] = -(c[0] * s[2] + c[1] * s[0] * c[2]);
    Q[0][2] = s[0] * s[1];
    Q[1][0] = s[0] * c[2] + c[0] * c[1] * s[2];
    Q[1][1] = c[0] * c[1] * c[2] - s[0] * s[2];
    Q[1][2] = -c[0] * s[1];
    Q[2][0] = s[1] * s[2];
    Q[2][1] = s[1] * c[2];
    Q[2][2] = c[1];

    // View axis i of a voxel point is v_i times the rotated point; the view
    // ranges are the extremes over the eight corners of the volume.
    for (int i = 0; i < 3; ++i) {
        for (int k = 0; k < 8; ++k) {
            const double p0 = (k & 1) ? D[0] : 1.0;
            const double p1 = (k & 2) ? D[1] : 1.0;
            const double p2 = (k & 4) ? D[2] : 1.0;
            const double w = vs[i] * ((Q[i][0] * p0 + Q[i][1] * p1) + Q[i][2] * p2);
            if (k == 0) {
                v.lo[i] = v.hi[i] = w;
            } else {
                if (w < v.lo[i]) v.lo[i] = w;
                if (w > v.hi[i]) v.hi[i] = w;
            }
        }
        for (int j = 0; j < 3; ++j) v.e[i][j] = Q[i][j] / vs[i];
        v.upper[i] = D[i] - 1;
    }
    v.zs = zor_TruncInt(v.lo[2]);
    v.ze = zor_TruncInt(v.hi[2]);
    v.L = L;
    v.thr = thr;
}

// Along a ray each voxel coordinate a + e*K is a monotone function of k
// (rounding is monotone), so each bound of the inside test holds on one side
// of a single crossing and the depths inside form one interval. Locating it
// lets a ray skip the steps before it enters the volume and end once it has
// left: those steps take no sample, and after the hit they only raise the
// depth count, which matters only through ending the ray.
bool ray_span(const View &v, const double a[3], int64_t *first, int64_t *last) {
    int64_t lo = v.zs, hi = static_cast<int64_t>(v.ze) - 1;
    if (lo > hi) return false;
    for (int j = 0; j < 3; ++j) {
        const double aj = a[j], ej = v.e[2][j], top = v.upper[j];
        // A non-finite part makes the coordinate NaN or infinite at every
        // depth (an infinite e gives NaN at K = 0): never inside.
        if (!std::isfinite(aj) || !std::isfinite(ej)) return false;
        if (ej == 0) {
            if (!(coord(aj, ej, lo) >= 1 && coord(aj, ej, lo) <= top)) return false;
            continue;
        }
        auto above_low = [&](int64_t k) { return coord(aj, ej, k) >= 1; };
        auto below_top = [&](int64_t k) { return coord(aj, ej, k) <= top; };
        int64_t f, l;
        if (ej > 0) {
            f = first_true(lo, hi, guess(aj, ej, 1, lo, hi), above_low);
            l = first_true(lo, hi, guess(aj, ej, top, lo, hi),
                           [&](int64_t k) { return !below_top(k); }) - 1;
        } else {
            f = first_true(lo, hi, guess(aj, ej, top, lo, hi), below_top);
            l = first_true(lo, hi, guess(aj, ej, 1, lo, hi),
                           [&](int64_t k) { return !above_low(k); }) - 1;
        }
        if (f > lo) lo = f;
        if (l < hi) hi = l;
        if (lo > hi) return false;
    }
    *first = lo;
    *last = hi;
    return true;
}

}  // namespace zor_render
