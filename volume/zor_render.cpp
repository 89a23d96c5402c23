// Command 26's renderer, from the handler's call to the pixels.
//
// zor_RenderVolume fills the outputs with their no-hit values, sets up the
// view (zor_render_view.h), decides whether to build the table of cell
// extremes for the pre-hit skips (zor_render_skip.h) and whether to read the
// volume through its brick copy (zor_render_volume.h), and then runs on its
// threads (zor_render_threads.h) first the fills of those tables, layer by
// layer, and then the tiles of rays, each through the tile tracer of the
// chosen stepping path (zor_render_steps.h): a ray is set up from its row and
// column, finds its span, skips what cannot hit, steps to its hit and on to
// the depth limit, and writes its two pixels.
#include "zor_render.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <thread>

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
        const unsigned hw = std::thread::hardware_concurrency();
        threads = hw == 0 || work < kParallelWork ? 1 : static_cast<int>(hw);
    }

    const int64_t tiles_r = (M + kTile - 1) / kTile, tiles = tiles_r * ((N + kTile - 1) / kTile);
    auto tile = [&](int64_t t, auto tracer, const auto &vol, const CellMax *cm) {
        tracer(v, im, vol, cm, static_cast<int>(t % tiles_r) * kTile,
               static_cast<int>(t / tiles_r) * kTile);
    };
    // The cell maxima, filled in slabs of kBrick cells along z (the layers
    // of the brick copy), in the first phase of the threads.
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
    const int64_t slabs = (int64_t{dims[2]} - 1 + kBrick - 1) / kBrick;
    auto fill_cells = [&](int64_t bz) {
        if (!cell_max) return;
        const int64_t z1 = (bz + 1) * kBrick < dims[2] - 1 ? (bz + 1) * kBrick : dims[2] - 1;
        fill_cell_max(cell_max, vol, dims, bz * kBrick, z1);
    };
    const CellMax cm{cell_max, dims[0] - 1, ptrdiff_t{dims[0] - 1} * (dims[1] - 1), v.thr,
                     LinearVolume{vol, dims[0], ptrdiff_t{dims[0]} * dims[1]}};
    const CellMax *cmp = cell_max ? &cm : nullptr;

    const bool want_bricks = path == ZorRenderPath::Bricks ||
                             path == ZorRenderPath::BricksScalar ||
                             (path == ZorRenderPath::Auto && work >= voxels);
    Bricks b;
    if (want_bricks && allocate_bricks(b, dims)) {
        const BrickVolume bv = b.volume();
        const bool avx2 = path != ZorRenderPath::BricksScalar && have_avx2();
        auto fill = [&](int64_t bz) {
            fill_layer(b, vol, bz);
            fill_cells(bz);
        };
        // After the copy: whether any sample can reach the threshold.
        auto reachable = [&]() {
            int16_t lo = INT16_MAX, hi = INT16_MIN;
            for (int64_t s = 0; s < b.nb[2]; ++s) {
                if (b.ext[2 * s] < lo) lo = b.ext[2 * s];
                if (b.ext[2 * s + 1] > hi) hi = b.ext[2 * s + 1];
            }
            return !threshold_unreachable(v.thr, lo, hi);
        };
        run_phases(threads, b.nb[2], fill, reachable, tiles, [&](int64_t t) {
            tile(t, avx2 ? trace_tile_bricks_avx2 : trace_tile_bricks, bv, cmp);
        });
        return;
    }
    // Reading the volume as passed. When the call may sample every voxel
    // over and over, a look at the extreme values first can spare it all.
    const ptrdiff_t sy = dims[0], sz = sy * dims[1];
    if (work >= voxels) {
        int16_t lo, hi;
        extremes(vol, sz * dims[2], &lo, &hi);
        if (threshold_unreachable(v.thr, lo, hi)) return;
    }
    const LinearVolume lv{vol, sy, sz};
    run_phases(
        threads, cell_max ? slabs : 0, fill_cells, [] { return true; }, tiles, [&](int64_t t) {
            tile(t, trace_tile_linear, lv, cmp);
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
