// How the renderer reads the volume: the two layouts a sample can read from,
// the trilinear sample itself, and the brick copy.
//
// LinearVolume is the volume as the host passed it; BrickVolume is its copy
// into bricks of kBrick^3 cells, built here (allocate_bricks, fill_bricks) in
// the first phase of the call's threads (zor_render.cpp) and read by the
// stepping paths (zor_render_steps.h). Both answer cell(): the base voxel of
// a cell, with the neighbours at +1, +sy and +sz, so sample() and the skip
// tests (zor_render_skip.h) take the same voxels either way, and give the
// same bits.
#ifndef ZOR_RENDER_VOLUME_H
#define ZOR_RENDER_VOLUME_H

#include <cstddef>
#include <cstdint>

#include "zor_scalar.h"

namespace zor_render {

// The volume as passed: voxel (x, y, z), 1-based, at (x-1) + (y-1)*D0 +
// (z-1)*D0*D1.
struct LinearVolume {
    const int16_t *v;
    ptrdiff_t sy, sz;  // D0, D0*D1
    inline const int16_t *cell(int32_t ix, int32_t iy, int32_t iz) const {
        return v + ((ix - 1) + (iy - 1) * sy + (iz - 1) * sz);
    }
};

// Edge of a brick in cells. A brick holds the (kBrick + 1)^3 voxels of its
// kBrick^3 cells, so the eight voxels of every cell lie in one brick, at fixed
// offsets from the cell's base voxel.
constexpr int kBrick = 8;
constexpr int kEdge = kBrick + 1;
constexpr int kBrickVoxels = kEdge * kEdge * kEdge;

// The voxels copied into bricks, brick after brick, column-major inside each.
// The base voxel of zero-based cell (cx, cy, cz) lies at tx[cx] + ty[cy] +
// tz[cz]; its neighbours follow at 1, kEdge and kEdge^2 along x, y and z.
// Bricks keep the voxels of neighbouring cells, and so of neighbouring rays
// and steps, within a few cache lines and pages.
struct BrickVolume {
    const int16_t *v;
    const int32_t *tx, *ty, *tz;
    int32_t stride_y, stride_z;  // kBrickVoxels * bricks along x, and along x and y
    ptrdiff_t sy = kEdge, sz = kEdge * kEdge;
    inline const int16_t *cell(int32_t ix, int32_t iy, int32_t iz) const {
        return v + (static_cast<ptrdiff_t>(tx[ix - 1]) + ty[iy - 1] + tz[iz - 1]);
    }
};

// Trilinear sample at a point that passed the inside test (1 <= p_i <=
// D_i - 1, so every neighbour exists). There p_i is positive and below 2^31,
// so truncation is floor.
template <class Volume>
inline double sample(const Volume &vol, double p0, double p1, double p2) {
    const int32_t ix = zor_TruncInt(p0), iy = zor_TruncInt(p1), iz = zor_TruncInt(p2);
    const double fx = p0 - ix, fy = p1 - iy, fz = p2 - iz;
    const double gx = 1 - fx, gy = 1 - fy, gz = 1 - fz;
    const int16_t *b = vol.cell(ix, iy, iz);
    const ptrdiff_t sy = vol.sy, sz = vol.sz;
    const double gg = gx * gy, fg = fx * gy, gf = gx * fy, ff = fx * fy;
    // Corners in the order (0,0,0), (1,0,0), (0,1,0), (1,1,0), then the same
    // with z + 1; each weight is (wx * wy) * wz.
    double s = (gg * gz) * static_cast<double>(b[0]);
    s += (fg * gz) * static_cast<double>(b[1]);
    s += (gf * gz) * static_cast<double>(b[sy]);
    s += (ff * gz) * static_cast<double>(b[sy + 1]);
    s += (gg * fz) * static_cast<double>(b[sz]);
    s += (fg * fz) * static_cast<double>(b[sz + 1]);
    s += (gf * fz) * static_cast<double>(b[sz + sy]);
    s += (ff * fz) * static_cast<double>(b[sz + sy + 1]);
    return s;
}

// The brick copy: storage and offset tables, owned here, released by the
// destructor.
struct Bricks {
    int64_t D[3], nb[3];     // voxels and bricks along each axis
    int16_t *data = nullptr;
    int32_t *tab = nullptr;  // tx, ty, tz one after the other
    int16_t *ext = nullptr;  // lowest and highest voxel value of each row of bricks
    int32_t stride_y = 0, stride_z = 0;
    Bricks() = default;
    Bricks(const Bricks &) = delete;
    Bricks &operator=(const Bricks &) = delete;
    ~Bricks();
    BrickVolume volume() const {
        const int32_t *tx = tab, *ty = tx + D[0], *tz = ty + D[1];
        return BrickVolume{data, tx, ty, tz, stride_y, stride_z};
    }
};

// Allocates the brick copy of a volume with every dimension at least 2 and
// its offset tables. False when it cannot be allocated or would not be
// addressable with 32-bit offsets.
bool allocate_bricks(Bricks &b, const int *dims);

// Fills the row of bricks by of layer bz (along y and z), every voxel of
// each brick written (those beyond the volume's edge with 0, though no
// sample reads them), and notes in ext[2 * (bz * nb[1] + by)] and the next
// element the extreme values of the voxels in the planes the layer starts
// and the rows the row starts (the last layer and row take those up to the
// end): every voxel is counted once.
void fill_bricks(Bricks &b, const int16_t *vol, int64_t bz, int64_t by);

// The lowest and the highest of count voxel values.
void extremes(const int16_t *v, ptrdiff_t count, int16_t *lo, int16_t *hi);

// True when no sample can reach the threshold. A sample is a sum of eight
// voxel values with non-negative weights adding up to 1 but for rounding, so
// it exceeds the largest voxel value by at most about 16 roundings of the
// largest magnitude; the margin here is far wider. A NaN threshold is never
// reached either.
bool threshold_unreachable(double thr, int16_t lo, int16_t hi);

}  // namespace zor_render

#endif
