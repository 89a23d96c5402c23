#include "zor_trilinear.h"

#include <cmath>
#include <cstddef>

#include "zor_scalar.h"

namespace {

// Base index on one axis: floor(p) as a 32-bit integer, clamped to
// [0, n - 1]. zor_TruncInt gives non-finite and huge positions a defined
// base; the clamp keeps every read inside the volume.
inline int32_t base_index(double p, int32_t n) {
    int32_t i = zor_TruncInt(std::floor(p));
    if (i < 0) i = 0;
    if (i > n - 1) i = n - 1;
    return i;
}

template <typename T>
double sample(const T *vol, const int *dims, const double *pos) {
    const int32_t a = dims[0], b = dims[1], c = dims[2];
    if (a < 1 || b < 1 || c < 1) return 0.0;
    const int32_t i = base_index(pos[0], a);
    const int32_t j = base_index(pos[1], b);
    const int32_t k = base_index(pos[2], c);
    const double fx = pos[0] - i, fy = pos[1] - j, fz = pos[2] - k;
    const double gx = 1 - fx, gy = 1 - fy, gz = 1 - fz;
    // 64-bit offsets: a volume may hold more elements than a 32-bit index
    // reaches; below that the value is the same.
    const ptrdiff_t sa = a, sab = static_cast<ptrdiff_t>(a) * b;
    const T *e = vol + ((static_cast<ptrdiff_t>(k) * b + j) * a + i);
    const bool ux = i < a - 1, uy = j < b - 1, uz = k < c - 1;

    // Corners in the order (0,0,0), (1,0,0), (1,1,0), (0,1,0), then the same
    // four with z + 1; a corner whose step is not used drops out.
    double r = ((gx * gy) * gz) * static_cast<double>(e[0]);
    if (ux) r += ((fx * gy) * gz) * static_cast<double>(e[1]);
    if (ux && uy) r += ((fx * fy) * gz) * static_cast<double>(e[1 + sa]);
    if (uy) r += ((gx * fy) * gz) * static_cast<double>(e[sa]);
    if (uz) {
        r += ((gx * gy) * fz) * static_cast<double>(e[sab]);
        if (ux) r += ((fx * gy) * fz) * static_cast<double>(e[1 + sab]);
        if (ux && uy) r += ((fx * fy) * fz) * static_cast<double>(e[1 + sa + sab]);
        if (uy) r += ((gx * fy) * fz) * static_cast<double>(e[sa + sab]);
    }
    return r;
}

// The grid routines take each sample through their pair's sample routine.
inline double sample_at(const double *vol, const int *dims, const double *pos) {
    double r;
    subzor_trilinear(vol, dims, pos, &r);
    return r;
}
inline double sample_at(const int16_t *vol, const int *dims, const double *pos) {
    double r;
    subzor_trilinear16(vol, dims, pos, &r);
    return r;
}

inline void store(double v, double *out) { *out = v; }
inline void store(double v, int16_t *out) {
    // Truncated toward zero to 32 bits; the low 16 bits are kept.
    *out = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(zor_TruncInt(v))));
}

template <typename T>
void grid(const T *vol, const int *dims, const double *x, int nx, const double *y, int ny,
          const double *z, int nz, T *out) {
    if (nx <= 0 || ny <= 0 || nz <= 0) return;
    const double a = dims[0], b = dims[1], c = dims[2];
    const ptrdiff_t row = nx, slice = static_cast<ptrdiff_t>(nx) * ny;
    for (int iz = 0; iz < nz; ++iz) {
        T *s = out + iz * slice;
        const double zc = z[iz];
        if (zc < 1 || zc > c) {
            for (ptrdiff_t e = 0; e < slice; ++e) s[e] = 0;
            continue;
        }
        for (int iy = 0; iy < ny; ++iy) {
            T *o = s + iy * row;
            const double yc = y[iy];
            if (yc < 1 || yc > b) {
                for (int ix = 0; ix < nx; ++ix) o[ix] = 0;
                continue;
            }
            for (int ix = 0; ix < nx; ++ix) {
                const double xc = x[ix];
                if (xc < 1 || xc > a) {
                    o[ix] = 0;
                    continue;
                }
                const double pos[3] = {xc, yc, zc};
                store(sample_at(vol, dims, pos), o + ix);
            }
        }
    }
}

}  // namespace

void subzor_trilinear16(const int16_t *vol, const int *dims, const double *pos, double *result) {
    *result = sample(vol, dims, pos);
}

void subzor_trilinear(const double *vol, const int *dims, const double *pos, double *result) {
    *result = sample(vol, dims, pos);
}

void zor_Trilinear16(const int16_t *vol, const int *dims, const double *x, int nx,
                     const double *y, int ny, const double *z, int nz, int16_t *out) {
    grid(vol, dims, x, nx, y, ny, z, nz, out);
}

void zor_Trilinear(const double *vol, const int *dims, const double *x, int nx, const double *y,
                   int ny, const double *z, int nz, double *out) {
    grid(vol, dims, x, nx, y, ny, z, nz, out);
}
