// The renderer of command 26 as a plain scalar loop: one ray after another,
// every depth step of the range visited, the volume read as passed. It is
// written step by step from the renderer's algorithm and kept deliberately
// simple, as the yardstick for the module's renderer (which must agree with it
// bit for bit) and as the baseline of the renderer benchmark.
#ifndef ZOR_RENDER_REFERENCE_H
#define ZOR_RENDER_REFERENCE_H

#include <cmath>
#include <cstdint>

namespace zt {

struct RenderCounts {
    int64_t samples = 0;  // trilinear samples taken
    int64_t steps = 0;    // depth steps visited
};

// The rotation Q and the view ranges lo_i, hi_i over the eight corners.
inline void reference_view(const int *dims, const double *vs, const double *ang, double Q[3][3],
                           double lo[3], double hi[3]) {
    const double D0 = dims[0], D1 = dims[1], D2 = dims[2];
    double s[3], c[3];
    for (int i = 0; i < 3; ++i) {
        double t = ang[i] / -180.0;
        t = t * 3.14159265358979;
        sincos(t, &s[i], &c[i]);
    }
    Q[0][0] = c[0] * c[2] - c[1] * s[0] * s[2];
    Q[0][1] = -(c[0] * s[2] + c[1] * s[0] * c[2]);
    Q[0][2] = s[0] * s[1];
    Q[1][0] = s[0] * c[2] + c[0] * c[1] * s[2];
    Q[1][1] = c[0] * c[1] * c[2] - s[0] * s[2];
    Q[1][2] = -c[0] * s[1];
    Q[2][0] = s[1] * s[2];
    Q[2][1] = s[1] * c[2];
    Q[2][2] = c[1];

    const double corner[2][3] = {{1, 1, 1}, {D0, D1, D2}};
    for (int i = 0; i < 3; ++i) {
        lo[i] = INFINITY;
        hi[i] = -INFINITY;
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                for (int d = 0; d < 2; ++d) {
                    double w = Q[i][0] * corner[a][0] + Q[i][1] * corner[b][1];
                    w = w + Q[i][2] * corner[d][2];
                    w = vs[i] * w;
                    lo[i] = std::fmin(lo[i], w);
                    hi[i] = std::fmax(hi[i], w);
                }
    }
}

inline RenderCounts render_reference(const int16_t *vol, const int *dims, const double *vs,
                                     const double *rows, const double *cols, int M, int N,
                                     double L, double thr, const double *ang, double *mean,
                                     double *depth) {
    RenderCounts counts;
    if (M <= 0) return counts;
    const double D0 = dims[0], D1 = dims[1], D2 = dims[2];
    double Q[3][3], lo[3], hi[3];
    reference_view(dims, vs, ang, Q, lo, hi);
    // Coefficients of X, Y and K in voxel coordinate j.
    double cx[3], cy[3], ck[3];
    for (int j = 0; j < 3; ++j) {
        cx[j] = Q[0][j] / vs[0];
        cy[j] = Q[1][j] / vs[1];
        ck[j] = Q[2][j] / vs[2];
    }
    const int32_t zs = static_cast<int32_t>(lo[2]);  // the tests keep ranges finite and small
    const int32_t ze = static_cast<int32_t>(hi[2]);
    for (int64_t e = 0; e < int64_t{M} * N; ++e) {
        mean[e] = 0.0;
        depth[e] = -2000.0;
    }
    const int64_t sy = dims[0], sz = int64_t{dims[0]} * dims[1];

    for (int r = 0; r < M; ++r) {
        const double X = rows[r];
        if (X < lo[0] || X > hi[0]) continue;
        for (int col = 0; col < N; ++col) {
            const double Y = cols[col];
            if (Y < lo[1] || Y > hi[1]) continue;
            double S = 0, n = 0;
            for (int32_t k = zs; k < ze; ++k) {
                if (k != zs && n > 0) {
                    n = n + 1;
                    if (n > L) break;
                }
                ++counts.steps;
                const double K = k;
                const double p0 = (cx[0] * X + cy[0] * Y) + ck[0] * K;
                const double p1 = (cx[1] * X + cy[1] * Y) + ck[1] * K;
                const double p2 = (cx[2] * X + cy[2] * Y) + ck[2] * K;
                if (!(1 <= p0 && p0 <= D0 - 1)) continue;
                if (!(1 <= p1 && p1 <= D1 - 1)) continue;
                if (!(1 <= p2 && p2 <= D2 - 1)) continue;
                const double fl0 = std::floor(p0), fl1 = std::floor(p1), fl2 = std::floor(p2);
                const int ix = static_cast<int>(fl0), iy = static_cast<int>(fl1),
                          iz = static_cast<int>(fl2);
                const double fx = p0 - ix, fy = p1 - iy, fz = p2 - iz;
                const double gx = 1 - fx, gy = 1 - fy, gz = 1 - fz;
                const int64_t b = (ix - 1) + (iy - 1) * sy + (iz - 1) * sz;
                double value = 0;
                bool first = true;
                for (int dz = 0; dz < 2; ++dz)
                    for (int dy = 0; dy < 2; ++dy)
                        for (int dx = 0; dx < 2; ++dx) {
                            const double wx = dx ? fx : gx, wy = dy ? fy : gy, wz = dz ? fz : gz;
                            const double w = (wx * wy) * wz;
                            const double t = w * static_cast<double>(vol[b + dx + dy * sy + dz * sz]);
                            value = first ? t : value + t;
                            first = false;
                        }
                ++counts.samples;
                if (n > 0) {
                    if (S > 0) S = S + value;
                } else if (value >= thr) {
                    depth[r + int64_t{col} * M] = K;
                    S = value;
                    n = 1;
                }
            }
            if (n > 0) mean[r + int64_t{col} * M] = S / L;
        }
    }
    return counts;
}

}  // namespace zt

#endif
