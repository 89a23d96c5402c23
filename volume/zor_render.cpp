#include "zor_render.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <thread>
#include <vector>

#include "zor_scalar.h"

namespace {

// The angle conversion multiplies by this decimal value, not by pi to full
// double precision.
constexpr double kHalfTurn = 3.14159265358979;
constexpr double kNoHitDepth = -2000.0;

// Rays are traced in tiles of kTile x kTile neighbouring rays that step
// through the depth range together, so that the samples of one step lie close
// together in the volume and share cache lines.
constexpr int kTile = 8;

// Below this much estimated work (rays x depth steps) the call runs on the
// calling thread alone.
constexpr double kParallelWork = double(1 << 20);

// Everything the rays share, computed once per call.
struct View {
    double upper[3];   // D_i - 1: the inside test is 1 <= p_i <= D_i - 1
    double e[3][3];    // e[i][j]: coefficient of view axis i in voxel coordinate j
    double lo[3], hi[3];
    int32_t zs, ze;    // depth range: the ray visits zs .. ze - 1
    double L, thr;
};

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

// Voxel coordinate j of the ray with X-plus-Y part a at depth k. Every use
// (the span search and the steps) forms it the same way, so they agree.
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
//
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

// The volume as passed: voxel (x, y, z), 1-based, at (x-1) + (y-1)*D0 +
// (z-1)*D0*D1.
struct LinearVolume {
    const int16_t *v;
    ptrdiff_t sy, sz;  // D0, D0*D1
    // The eight voxels of the cell with base voxel (ix, iy, iz), in the order
    // (0,0,0), (1,0,0), (0,1,0), (1,1,0), (0,0,1), (1,0,1), (0,1,1), (1,1,1).
    inline void cell(int32_t ix, int32_t iy, int32_t iz, double q[8]) const {
        const int16_t *b = v + ((ix - 1) + (iy - 1) * sy + (iz - 1) * sz);
        q[0] = b[0];
        q[1] = b[1];
        q[2] = b[sy];
        q[3] = b[sy + 1];
        q[4] = b[sz];
        q[5] = b[sz + 1];
        q[6] = b[sz + sy];
        q[7] = b[sz + sy + 1];
    }
};

// The same voxels copied into 8 x 8 x 8 bricks (each brick 1 KiB, column-major
// inside), so that a cell's eight voxels, and the cells of neighbouring rays,
// share few cache lines and pages. The offset of zero-based voxel (x, y, z) is
// tx[x] + ty[y] + tz[z].
struct BrickVolume {
    const int16_t *v;
    const ptrdiff_t *tx, *ty, *tz;
    inline void cell(int32_t ix, int32_t iy, int32_t iz, double q[8]) const {
        const ptrdiff_t x0 = tx[ix - 1], x1 = tx[ix];
        const ptrdiff_t y0 = ty[iy - 1], y1 = ty[iy];
        const ptrdiff_t z0 = tz[iz - 1], z1 = tz[iz];
        q[0] = v[x0 + y0 + z0];
        q[1] = v[x1 + y0 + z0];
        q[2] = v[x0 + y1 + z0];
        q[3] = v[x1 + y1 + z0];
        q[4] = v[x0 + y0 + z1];
        q[5] = v[x1 + y0 + z1];
        q[6] = v[x0 + y1 + z1];
        q[7] = v[x1 + y1 + z1];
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
    double q[8];
    vol.cell(ix, iy, iz, q);
    const double gg = gx * gy, fg = fx * gy, gf = gx * fy, ff = fx * fy;
    double s = (gg * gz) * q[0];
    s += (fg * gz) * q[1];
    s += (gf * gz) * q[2];
    s += (ff * gz) * q[3];
    s += (gg * fz) * q[4];
    s += (fg * fz) * q[5];
    s += (gf * fz) * q[6];
    s += (ff * fz) * q[7];
    return s;
}

struct Lane {
    double a[3];          // X-plus-Y parts of the three voxel coordinates
    int64_t first, last;  // depths at which the ray is inside
    double S, n, K;       // ray sum, depth count, depth of the hit
    ptrdiff_t out;        // r + c*M
};

// One step of a ray at depth k. False when the ray has ended: by the depth
// limit, or because its sum is at or below zero after the hit, from which on
// no sample is added and nothing changes.
template <class Volume>
inline bool step(const View &v, const Volume &vol, Lane &r, int64_t k) {
    if (r.n > 0) {
        r.n += 1;
        if (r.n > v.L) return false;
    }
    const double p0 = coord(r.a[0], v.e[2][0], k);
    const double p1 = coord(r.a[1], v.e[2][1], k);
    const double p2 = coord(r.a[2], v.e[2][2], k);
    if (!(1 <= p0 && p0 <= v.upper[0] && 1 <= p1 && p1 <= v.upper[1] && 1 <= p2 &&
          p2 <= v.upper[2]))
        return true;
    const double s = sample(vol, p0, p1, p2);
    if (r.n > 0) {
        if (r.S > 0) r.S += s;
    } else if (s >= v.thr) {
        r.K = static_cast<double>(k);
        r.S = s;
        r.n = 1;
    }
    return !(r.n > 0 && !(r.S > 0));
}

struct Image {
    const double *rows, *cols;
    int M, N;
    double *mean, *depth;
};

inline void finish(const View &v, const Image &im, const Lane &r) {
    if (!(r.n > 0)) return;
    if (im.mean) im.mean[r.out] = r.S / v.L;
    if (im.depth) im.depth[r.out] = r.K;
}

// The rays of one tile, stepped together through their common depth range.
template <class Volume>
void trace_tile(const View &v, const Volume &vol, const Image &im, int r0, int c0) {
    Lane lanes[kTile * kTile];
    int n = 0;
    int64_t kmin = INT64_MAX;
    const int r1 = r0 + kTile < im.M ? r0 + kTile : im.M;
    const int c1 = c0 + kTile < im.N ? c0 + kTile : im.N;
    for (int c = c0; c < c1; ++c) {
        const double Y = im.cols[c];
        if (Y < v.lo[1] || Y > v.hi[1]) continue;
        for (int r = r0; r < r1; ++r) {
            const double X = im.rows[r];
            if (X < v.lo[0] || X > v.hi[0]) continue;
            Lane &l = lanes[n];
            for (int j = 0; j < 3; ++j) l.a[j] = v.e[0][j] * X + v.e[1][j] * Y;
            if (!ray_span(v, l.a, &l.first, &l.last)) continue;
            l.S = 0;
            l.n = 0;
            l.K = 0;
            l.out = r + static_cast<ptrdiff_t>(c) * im.M;
            if (l.first < kmin) kmin = l.first;
            ++n;
        }
    }
    for (int64_t k = kmin; n > 0; ++k) {
        for (int j = 0; j < n;) {
            Lane &l = lanes[j];
            if (k < l.first) {
                ++j;
                continue;
            }
            if (k > l.last || !step(v, vol, l, k)) {
                finish(v, im, l);
                lanes[j] = lanes[--n];
                continue;
            }
            ++j;
        }
    }
}

// Runs body(0 .. count-1) on up to `threads` threads, the calling thread
// included. Threads that cannot be started leave their share to the others.
template <class Body>
void run_parallel(int threads, int64_t count, const Body &body) {
    std::atomic<int64_t> next{0};
    auto work = [&]() {
        for (;;) {
            const int64_t i = next.fetch_add(1, std::memory_order_relaxed);
            if (i >= count) return;
            body(i);
        }
    };
    if (threads > count) threads = static_cast<int>(count);
    std::vector<std::thread> pool;
    try {
        if (threads > 1) {
            pool.reserve(static_cast<size_t>(threads - 1));
            for (int t = 1; t < threads; ++t) pool.emplace_back(work);
        }
    } catch (...) {
        // No memory or no more threads: the threads already running and the
        // calling thread take every item.
    }
    work();
    for (std::thread &t : pool) t.join();
}

template <class Volume>
void trace_all(const View &v, const Volume &vol, const Image &im, int threads) {
    const int64_t tr = (im.M + kTile - 1) / kTile, tc = (im.N + kTile - 1) / kTile;
    run_parallel(threads, tr * tc, [&](int64_t t) {
        trace_tile(v, vol, im, static_cast<int>(t % tr) * kTile,
                   static_cast<int>(t / tr) * kTile);
    });
}

// The brick copy: storage and offset tables, owned here, released by the
// destructor. `data` is null when it could not be allocated.
struct Bricks {
    int16_t *data = nullptr;
    ptrdiff_t *tab = nullptr;  // tx, ty, tz one after the other
    int16_t lo = 0, hi = 0;    // extreme voxel values
    ~Bricks() {
        std::free(data);
        std::free(tab);
    }
};

bool build_bricks(Bricks &b, const int16_t *vol, const int *dims, int threads) {
    const ptrdiff_t D0 = dims[0], D1 = dims[1], D2 = dims[2];
    const ptrdiff_t n0 = (D0 + 7) / 8, n1 = (D1 + 7) / 8, n2 = (D2 + 7) / 8;
    const double bytes = double(n0) * double(n1) * double(n2) * 1024.0;
    if (bytes > double(PTRDIFF_MAX) / 4) return false;
    b.data = static_cast<int16_t *>(std::calloc(static_cast<size_t>(n0 * n1 * n2), 1024));
    b.tab = static_cast<ptrdiff_t *>(std::malloc(sizeof(ptrdiff_t) * (D0 + D1 + D2)));
    if (!b.data || !b.tab) return false;
    ptrdiff_t *tx = b.tab, *ty = tx + D0, *tz = ty + D1;
    for (ptrdiff_t x = 0; x < D0; ++x) tx[x] = (x >> 3) * 512 + (x & 7);
    for (ptrdiff_t y = 0; y < D1; ++y) ty[y] = (y >> 3) * 512 * n0 + 8 * (y & 7);
    for (ptrdiff_t z = 0; z < D2; ++z) tz[z] = (z >> 3) * 512 * n0 * n1 + 64 * (z & 7);

    // One item per slab of eight z planes; each writes its own bricks and
    // notes its extreme values.
    const ptrdiff_t sy = D0, sz = D0 * D1;
    std::vector<int16_t> slab_lo, slab_hi;
    try {
        slab_lo.assign(static_cast<size_t>(n2), INT16_MAX);
        slab_hi.assign(static_cast<size_t>(n2), INT16_MIN);
    } catch (...) {
        return false;
    }
    run_parallel(threads, n2, [&](int64_t s) {
        int16_t lo = INT16_MAX, hi = INT16_MIN;
        const ptrdiff_t z1 = (s + 1) * 8 < D2 ? (s + 1) * 8 : D2;
        for (ptrdiff_t z = s * 8; z < z1; ++z)
            for (ptrdiff_t y = 0; y < D1; ++y) {
                const int16_t *src = vol + y * sy + z * sz;
                int16_t *dst = b.data + ty[y] + tz[z];
                for (ptrdiff_t x = 0; x < D0; x += 8) {
                    const ptrdiff_t w = D0 - x < 8 ? D0 - x : 8;
                    std::memcpy(dst + (x >> 3) * 512, src + x, sizeof(int16_t) * w);
                }
                for (ptrdiff_t x = 0; x < D0; ++x) {
                    if (src[x] < lo) lo = src[x];
                    if (src[x] > hi) hi = src[x];
                }
            }
        slab_lo[static_cast<size_t>(s)] = lo;
        slab_hi[static_cast<size_t>(s)] = hi;
    });
    b.lo = INT16_MAX;
    b.hi = INT16_MIN;
    for (ptrdiff_t s = 0; s < n2; ++s) {
        if (slab_lo[static_cast<size_t>(s)] < b.lo) b.lo = slab_lo[static_cast<size_t>(s)];
        if (slab_hi[static_cast<size_t>(s)] > b.hi) b.hi = slab_hi[static_cast<size_t>(s)];
    }
    return true;
}

void volume_extremes(const int16_t *vol, ptrdiff_t count, int16_t *lo, int16_t *hi) {
    int16_t l = INT16_MAX, h = INT16_MIN;
    for (ptrdiff_t i = 0; i < count; ++i) {
        if (vol[i] < l) l = vol[i];
        if (vol[i] > h) h = vol[i];
    }
    *lo = l;
    *hi = h;
}

// True when no sample can reach the threshold. A sample is a sum of eight
// voxel values with non-negative weights adding up to 1 but for rounding, so
// it exceeds the largest voxel value by at most about 16 roundings of the
// largest magnitude; the margin here is far wider. A NaN threshold is never
// reached either.
bool threshold_unreachable(double thr, int16_t lo, int16_t hi) {
    const double top = hi, mag = -double(lo) > double(hi) ? -double(lo) : double(hi);
    return !(thr <= top + mag * 1e-12);
}

}  // namespace

void zor_RenderVolume(const int16_t *vol, const int *dims, const double *vsize,
                      const double *rows, const double *cols, int M, int N,
                      const double *depth_limit, const double *threshold, const double *angles,
                      double *mean, double *depth, int threads, ZorRenderPath path) {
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
    const double work =
        double(in_rows) * double(in_cols) * (double(v.ze) - double(v.zs));
    if (work == 0) return;
    const double voxels = double(dims[0]) * double(dims[1]) * double(dims[2]);

    if (threads <= 0) {
        const unsigned hw = std::thread::hardware_concurrency();
        threads = hw == 0 || work < kParallelWork ? 1 : static_cast<int>(hw);
    }

    const bool want_bricks =
        path == ZorRenderPath::Bricks || (path == ZorRenderPath::Auto && work >= voxels);
    Bricks b;
    if (want_bricks && build_bricks(b, vol, dims, threads)) {
        if (threshold_unreachable(v.thr, b.lo, b.hi)) return;
        const ptrdiff_t *tx = b.tab, *ty = tx + dims[0], *tz = ty + dims[1];
        trace_all(v, BrickVolume{b.data, tx, ty, tz}, im, threads);
        return;
    }
    // Reading the volume as passed. When the call may sample every voxel
    // over and over, a look at the extreme values first can spare it all.
    const ptrdiff_t sy = dims[0], sz = sy * dims[1];
    if (work >= voxels) {
        int16_t lo, hi;
        volume_extremes(vol, sz * dims[2], &lo, &hi);
        if (threshold_unreachable(v.thr, lo, hi)) return;
    }
    trace_all(v, LinearVolume{vol, sy, sz}, im, threads);
}

void zor_VolumeRenderSimple2(const int16_t *vol, const int *dims, const double *vsize,
                             const double *rows, const double *cols, int M, int N,
                             const double *depth_limit, const double *threshold,
                             const double *angles, const double *, double *mean,
                             double *depth) {
    zor_RenderVolume(vol, dims, vsize, rows, cols, M, N, depth_limit, threshold, angles, mean,
                     depth, 0, ZorRenderPath::Auto);
}
