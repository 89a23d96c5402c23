// The brick copy of the renderer's volume (see zor_render_volume.h): its
// storage and offset tables, the fill of one row of bricks, and the extreme
// voxel values that tell whether any sample can reach the threshold.
#include "zor_render_volume.h"

#include <cstdlib>
#include <cstring>
#include <sys/mman.h>

namespace zor_render {

Bricks::~Bricks() {
    std::free(data);
    std::free(tab);
    std::free(ext);
}

namespace {

// Storage for the brick copy. Large copies are aligned to 2 MiB and marked
// for transparent huge pages where the system offers them, which spares
// most of the page faults of touching fresh memory on every call.
int16_t *brick_storage(size_t bytes) {
    constexpr size_t kHuge = size_t{2} << 20;
    if (bytes < 4 * kHuge) return static_cast<int16_t *>(std::malloc(bytes));
    const size_t rounded = (bytes + kHuge - 1) / kHuge * kHuge;
    void *p = std::aligned_alloc(kHuge, rounded);
#ifdef MADV_HUGEPAGE
    if (p) madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return static_cast<int16_t *>(p);
}

}  // namespace

void extremes(const int16_t *v, ptrdiff_t count, int16_t *lo, int16_t *hi) {
    int16_t l = INT16_MAX, h = INT16_MIN;
    for (ptrdiff_t i = 0; i < count; ++i) {
        l = v[i] < l ? v[i] : l;
        h = v[i] > h ? v[i] : h;
    }
    *lo = l;
    *hi = h;
}

bool allocate_bricks(Bricks &b, const int *dims) {
    const int64_t D[3] = {dims[0], dims[1], dims[2]};
    for (int i = 0; i < 3; ++i) {
        b.D[i] = D[i];
        b.nb[i] = (D[i] - 1 + kBrick - 1) / kBrick;
    }
    const int64_t bricks = b.nb[0] * b.nb[1] * b.nb[2];
    if (bricks > (int64_t{INT32_MAX} - kBrickVoxels) / kBrickVoxels) return false;
    b.data = brick_storage(static_cast<size_t>(bricks) * kBrickVoxels * sizeof(int16_t));
    b.tab = static_cast<int32_t *>(std::malloc(sizeof(int32_t) * (D[0] + D[1] + D[2])));
    b.ext = static_cast<int16_t *>(std::malloc(sizeof(int16_t) * 2 * b.nb[1] * b.nb[2]));
    if (!b.data || !b.tab || !b.ext) return false;
    b.stride_y = static_cast<int32_t>(kBrickVoxels * b.nb[0]);
    b.stride_z = static_cast<int32_t>(kBrickVoxels * b.nb[0] * b.nb[1]);
    int32_t *tx = b.tab, *ty = tx + D[0], *tz = ty + D[1];
    for (int64_t x = 0; x < D[0] - 1; ++x)
        tx[x] = static_cast<int32_t>((x / kBrick) * kBrickVoxels + x % kBrick);
    for (int64_t y = 0; y < D[1] - 1; ++y)
        ty[y] = static_cast<int32_t>((y / kBrick) * b.stride_y + (y % kBrick) * kEdge);
    for (int64_t z = 0; z < D[2] - 1; ++z)
        tz[z] = static_cast<int32_t>((z / kBrick) * b.stride_z + (z % kBrick) * kEdge * kEdge);
    return true;
}

void fill_bricks(Bricks &b, const int16_t *vol, int64_t bz, int64_t by) {
    const int64_t *D = b.D, *nb = b.nb;
    const ptrdiff_t sy = D[0], sz = D[0] * D[1];
    const int64_t z0 = bz * kBrick;
    const int64_t wz = D[2] - z0 < kEdge ? D[2] - z0 : kEdge;
    const int64_t y0 = by * kBrick;
    const int64_t wy = D[1] - y0 < kEdge ? D[1] - y0 : kEdge;
    for (int64_t bx = 0; bx < nb[0]; ++bx) {
        const int64_t x0 = bx * kBrick;
        const int64_t wx = D[0] - x0 < kEdge ? D[0] - x0 : kEdge;
        int16_t *dst = b.data + ((bz * nb[1] + by) * nb[0] + bx) * kBrickVoxels;
        for (int64_t lz = 0; lz < kEdge; ++lz)
            for (int64_t ly = 0; ly < kEdge; ++ly) {
                int16_t *d = dst + ly * kEdge + lz * kEdge * kEdge;
                const int16_t *s = vol + x0 + (y0 + ly) * sy + (z0 + lz) * sz;
                int64_t lx = 0;
                if (lz < wz && ly < wy) {
                    if (wx == kEdge) {
                        // A fixed-size copy, which the compiler writes inline.
                        std::memcpy(d, s, sizeof(int16_t) * kEdge);
                        continue;
                    }
                    std::memcpy(d, s, sizeof(int16_t) * wx);
                    lx = wx;
                }
                for (; lx < kEdge; ++lx) d[lx] = 0;
            }
    }
    const int64_t planes = bz == nb[2] - 1 ? D[2] - z0 : kBrick;
    const int64_t rows = by == nb[1] - 1 ? D[1] - y0 : kBrick;
    int16_t lo = INT16_MAX, hi = INT16_MIN;
    for (int64_t z = z0; z < z0 + planes; ++z) {
        int16_t l, h;
        extremes(vol + z * sz + y0 * sy, rows * sy, &l, &h);
        lo = l < lo ? l : lo;
        hi = h > hi ? h : hi;
    }
    const int64_t item = bz * nb[1] + by;
    b.ext[2 * item] = lo;
    b.ext[2 * item + 1] = hi;
}

bool threshold_unreachable(double thr, int16_t lo, int16_t hi) {
    const double top = hi, mag = -double(lo) > double(hi) ? -double(lo) : double(hi);
    return !(thr <= top + mag * 1e-12);
}

}  // namespace zor_render
