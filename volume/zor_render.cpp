// Command 26's renderer, from the handler's call to the pixels.
//
// zor_RenderVolume fills the outputs with their no-hit values, sets up the
// view (zor_render_view.h), decides whether to build the table of cell
// extremes for the pre-hit skips (zor_render_skip.h) and whether to read the
// volume through its brick copy (zor_render_volume.h), and then runs on its
// threads (zor_render_threads.h) first the fills of those tables, one row of
// bricks at a time, and then the tiles of rays, each through the tile tracer
// of the chosen stepping path (zor_render_steps.h, zor_render_avx2.cpp): a
// ray is set up from its row and column, finds its span, skips what cannot
// hit, steps to its hit and on to the depth limit, and writes its two pixels.
#include "zor_render.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "zor_render_skip.h"
#include "zor_render_steps.h"
#include "zor_render_threads.h"
#include "zor_render_view.h"
#include "zor_render_volume.h"

using namespace zor_render;

namespace {

// Below this much estimated work (rays x depth steps) the call runs on the
// calling thread alone.
constexpr double kParallelWork = double(1 << 20);

// From this many depth steps per voxel on (rays x depth range over the voxel
// count), the volume as passed is first checked for a voxel value that can
// reach the threshold: the check then costs well under 1% of the call.
constexpr double kCheckWork = 64;

// The cores this process may run on: those of its affinity mask (a process
// pinned to a few cores, by taskset or a batch system's cpuset, gains
// nothing from more threads than that), else those of the machine.
int usable_cores() {
#ifdef __linux__
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int n = CPU_COUNT(&set);
        if (n > 0) return n;
    }
#endif
    const unsigned hw = std::thread::hardware_concurrency();
    return hw == 0 ? 1 : static_cast<int>(hw);
}

}  // namespace

void zor_RenderVolume(const int16_t *vol, const int *dims, const double *vsize,
                      const double *rows, const double *cols, int M, int N,
                      const double *depth_limit, const double *threshold, const double *angles,
                      double *mean, double *depth, int threads, ZorRenderPath path,
                      ZorCellSkip skip) {
    if (M <= 0 || N <= 0) return;
    const ptrdiff_t pixels = static_cast<ptrdiff_t>(M) * N;
    if (mean)
        for (ptrdiff_t e = 0; e < pixels; ++e) mean[e] = 0.0;
    if (depth)
        for (ptrdiff_t e = 0; e < pixels; ++e) depth[e] = kNoHitDepth;
    if (!mean && !depth) return;
    // A dimension below 2 leaves no point that passes the inside test.
    if (dims[0] < 2 || dims[1] < 2 || dims[2] < 2) return;

    View v;
    setup_view(v, dims, vsize, angles, *depth_limit, *threshold);
    if (!(v.zs < v.ze)) return;

    const Image im{rows, cols, M, N, mean, depth};
    int64_t in_rows = 0, in_cols = 0;
    for (int r = 0; r < M; ++r) in_rows += !(rows[r] < v.lo[0] || rows[r] > v.hi[0]);
    for (int c = 0; c < N; ++c) in_cols += !(cols[c] < v.lo[1] || cols[c] > v.hi[1]);
    const double work = double(in_rows) * double(in_cols) * (double(v.ze) - double(v.zs));
    if (work == 0) return;
    const double voxels = double(dims[0]) * double(dims[1]) * double(dims[2]);

    if (threads <= 0) {
        const int cores = usable_cores();
        threads = work < kParallelWork ? 1 : cores;
    }

    const int64_t tiles_r = (M + kTile - 1) / kTile, tiles = tiles_r * ((N + kTile - 1) / kTile);
    auto tile = [&](int64_t t, auto tracer, const auto &vol, const CellMax *cm) {
        tracer(v, im, vol, cm, static_cast<int>(t % tiles_r) * kTile,
               static_cast<int>(t / tiles_r) * kTile);
    };
    // The cell maxima, filled in the first phase of the threads.
    const double cells = double(dims[0] - 1) * double(dims[1] - 1) * double(dims[2] - 1);
    const bool want_cells =
        skip == ZorCellSkip::Always ||
        (skip == ZorCellSkip::Auto && cells_pay(v, double(in_rows) * double(in_cols), cells));
    int16_t *cell_max = nullptr;
    if (want_cells && cells < 0x1p59)
        cell_max =
            static_cast<int16_t *>(std::malloc(static_cast<size_t>(cells) * 2 * sizeof(int16_t)));
    struct FreeCells {
        int16_t *p;
        ~FreeCells() { std::free(p); }
    } free_cells{cell_max};
    // Slabs of kBrick cells along z (the layers of the brick copy), in row
    // blocks of kBrick cells along y: the items of the first phase.
    const int64_t slabs = (int64_t{dims[2]} - 1 + kBrick - 1) / kBrick;
    const int64_t slab_rows = (int64_t{dims[1]} - 1 + kBrick - 1) / kBrick;
    const int64_t rows_total = slabs * slab_rows;
    auto fill_cells = [&](int64_t bz, int64_t by) {
        if (!cell_max) return;
        const int64_t z1 = (bz + 1) * kBrick < dims[2] - 1 ? (bz + 1) * kBrick : dims[2] - 1;
        const int64_t y1 = (by + 1) * kBrick < dims[1] - 1 ? (by + 1) * kBrick : dims[1] - 1;
        fill_cell_max(cell_max, vol, dims, bz * kBrick, z1, by * kBrick, y1);
    };
    const CellMax cm{cell_max, dims[0] - 1, ptrdiff_t{dims[0] - 1} * (dims[1] - 1), v.thr,
                     LinearVolume{vol, dims[0], ptrdiff_t{dims[0]} * dims[1]}};
    const CellMax *cmp = cell_max ? &cm : nullptr;

    // Four steps per AVX2 vector over the volume as passed need 32-bit
    // offsets. Where they run, with the next round's rows prefetched, they
    // step about as fast as over the bricks on one thread, and the copy, a
    // pass over the whole volume bound by memory bandwidth, does not shrink
    // with more threads: on a 256^3 head into 256 x 256 pixels, 7.2 ms
    // against 12.4 ms with the copy on 15 threads (68 against 96 ms on one);
    // on a 512^3 head, 24.7 against 49.8 ms (263 against 238 ms on one). So
    // the copy is not made.
    const bool linear_avx2 = have_avx2() && voxels <= double(INT32_MAX);
    const bool want_bricks =
        path == ZorRenderPath::Bricks || path == ZorRenderPath::BricksScalar ||
        (path == ZorRenderPath::Auto && !linear_avx2 && work >= voxels);
    Bricks b;
    if (want_bricks && allocate_bricks(b, dims)) {
        const BrickVolume bv = b.volume();
        const bool avx2 = path != ZorRenderPath::BricksScalar && have_avx2();
        // The copy in items of one row of bricks each (a few hundred for a
        // large volume), so that the threads share it evenly.
        auto fill = [&](int64_t item) {
            const int64_t bz = item / b.nb[1], by = item % b.nb[1];
            fill_bricks(b, vol, bz, by);
            fill_cells(bz, by);
        };
        // After the copy: whether any sample can reach the threshold.
        auto reachable = [&]() {
            int16_t lo = INT16_MAX, hi = INT16_MIN;
            for (int64_t s = 0; s < b.nb[1] * b.nb[2]; ++s) {
                if (b.ext[2 * s] < lo) lo = b.ext[2 * s];
                if (b.ext[2 * s + 1] > hi) hi = b.ext[2 * s + 1];
            }
            return !threshold_unreachable(v.thr, lo, hi);
        };
        run_phases(threads, b.nb[1] * b.nb[2], fill, reachable, tiles, [&](int64_t t) {
            tile(t, avx2 ? trace_tile_bricks_avx2 : trace_tile_bricks, bv, cmp);
        });
        return;
    }
    // Reading the volume as passed. When the call may sample every voxel
    // many times over, a look at the extreme values first (in the first
    // phase, with the cell table) can spare it all; for an ordinary call it
    // would cost a pass over the whole volume that does not pay.
    const ptrdiff_t sy = dims[0], sz = sy * dims[1];
    const bool check = work >= kCheckWork * voxels;
    int16_t *ext = nullptr;
    if (check) ext = static_cast<int16_t *>(std::malloc(sizeof(int16_t) * 2 * rows_total));
    struct FreeExt {
        int16_t *p;
        ~FreeExt() { std::free(p); }
    } free_ext{ext};
    auto first = [&](int64_t item) {
        const int64_t bz = item / slab_rows, by = item % slab_rows;
        fill_cells(bz, by);
        if (ext) {
            // The voxel planes of slab bz (the last slab takes the planes up
            // to the end), rows of row block by (the last block takes the rows
            // up to the end): every voxel is counted once.
            const int64_t z0 = bz * kBrick, z1 = bz == slabs - 1 ? dims[2] : z0 + kBrick;
            const int64_t y0 = by * kBrick, y1 = by == slab_rows - 1 ? dims[1] : y0 + kBrick;
            int16_t lo = INT16_MAX, hi = INT16_MIN;
            for (int64_t z = z0; z < z1; ++z) {
                int16_t l, h;
                extremes(vol + z * sz + y0 * sy, (y1 - y0) * sy, &l, &h);
                lo = l < lo ? l : lo;
                hi = h > hi ? h : hi;
            }
            ext[2 * item] = lo;
            ext[2 * item + 1] = hi;
        }
    };
    auto reachable = [&]() {
        if (!ext) return true;
        int16_t lo = INT16_MAX, hi = INT16_MIN;
        for (int64_t s = 0; s < rows_total; ++s) {
            if (ext[2 * s] < lo) lo = ext[2 * s];
            if (ext[2 * s + 1] > hi) hi = ext[2 * s + 1];
        }
        return !threshold_unreachable(v.thr, lo, hi);
    };
    // Without memory for the extremes the volume is read whole; the
    // result is the same.
    const LinearVolume lv{vol, sy, sz};
    const bool avx2 = linear_avx2 && path != ZorRenderPath::PlainScalar;
    run_phases(threads, cell_max || ext ? rows_total : 0, first, reachable, tiles,
               [&](int64_t t) {
                   tile(t, avx2 ? trace_tile_linear_avx2 : trace_tile_linear, lv, cmp);
               });
}

void zor_VolumeRenderSimple2(const int16_t *vol, const int *dims, const double *vsize,
                             const double *rows, const double *cols, int M, int N,
                             const double *depth_limit, const double *threshold,
                             const double *angles, const double *, double *mean,
                             double *depth) {
    zor_RenderVolume(vol, dims, vsize, rows, cols, M, N, depth_limit, threshold, angles, mean,
                     depth, 0, ZorRenderPath::Auto);
}
