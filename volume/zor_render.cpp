#include "zor_render.h"

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <immintrin.h>
#include <sys/mman.h>
#include <thread>
#include <vector>

#include "zor_scalar.h"

namespace {

// The angle conversion multiplies by this decimal value, not by pi to full
// double precision.
constexpr double kHalfTurn = 3.14159265358979;
constexpr double kNoHitDepth = -2000.0;

// Rays are traced in tiles of kTile x kTile neighbouring rays, one tile per
// work item of a thread.
constexpr int kTile = 8;

// Depth steps each ray of a tile takes per round: one AVX2 vector.
constexpr int kRound = 4;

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

struct Lane {
    double a[3];          // X-plus-Y parts of the three voxel coordinates
    int64_t first, last;  // depths at which the ray is inside
    double S, n, K;       // ray sum, depth count, depth of the hit
    ptrdiff_t out;        // r + c*M
    // Before the hit, with cells skipped: the depths up to here are stepped
    // one by one (no skip has ruled them out); the search for steps that
    // cannot hit resumes after them.
    int64_t walk_to;
};

// What a ray does with the sample s taken at depth K (steps 15 and 18 of the
// ray's walk). `inside` is false for a step that takes no sample. False when
// the ray has ended: by the depth limit, or because its sum is at or below
// zero after the hit, from which on no sample is added and nothing changes.
inline bool take(const View &v, Lane &r, double K, bool inside, double s) {
    if (r.n > 0) {
        r.n += 1;
        if (r.n > v.L) return false;
    }
    if (!inside) return true;
    if (r.n > 0) {
        if (r.S > 0) r.S += s;
    } else if (s >= v.thr) {
        r.K = K;
        r.S = s;
        r.n = 1;
        // With a NaN depth limit the count never exceeds it, but the mean
        // S / L is NaN whatever S becomes and the depth stays K: the ray's
        // outputs are final at the hit, so it ends here.
        if (!(v.L == v.L)) return false;
    }
    return !(r.n > 0 && !(r.S > 0));
}

// How far a computed sample (or a computed corner value in stretch_cold) can
// lie from the exact trilinear interpolant at its point, per unit of the
// magnitude A = sum of w_q |v_q| over the eight terms (A is at most the
// largest |v| of the cell). f = p - floor(p) is exact (p and floor(p) share
// the binade's grid, and p >= 1 keeps f at 0 or at least 2^-52, so no
// product below underflows); g = 1 - f is rounded once; each weight (wx * wy)
// * wz and its product with v adds two more roundings, so every term is
// within about 5 units of 2^-53 of its exact value, relative; the seven
// additions add at most 7 such units of the sum of |terms|. In all about 12
// units of 2^-53, i.e. 6 * DBL_EPSILON * A. A test against a bound adds two
// such errors (the sample's and a corner's) and the rounding of
// top + margin: 128 * DBL_EPSILON leaves a factor of ten to spare. For a
// cell whose eight voxels are 0 every term is exactly 0, so is every sample,
// and the margin is 0: a positive threshold, however small, rules it out.
constexpr double kCellMargin = 128 * DBL_EPSILON;

// The largest and the smallest voxel value of each cell, the cell of base
// voxel (x, y, z) (1-based, x <= D0 - 1 and so on) at 2 * ((x-1) + (y-1)*sy
// + (z-1)*sz) and the next element; and the volume as passed, for the
// interpolant inside a cell.
struct CellMax {
    const int16_t *m;
    ptrdiff_t sy, sz;  // D0 - 1, (D0 - 1)*(D1 - 1)
    double thr;
    LinearVolume vol;
    // False when no sample in the cell can reach the threshold (a NaN
    // threshold is reached nowhere): a sample is at most the largest voxel
    // plus the rounding margin of the largest magnitude.
    inline bool hot(int32_t ix, int32_t iy, int32_t iz) const {
        const ptrdiff_t i = 2 * ((ix - 1) + (iy - 1) * sy + (iz - 1) * sz);
        const double top = m[i], low = m[i + 1];
        const double mag = top > -low ? top : -low;
        return thr <= top + kCellMargin * mag;
    }
};

// Steps of a stretch inside a hot cell that are stepped one by one when the
// stretch cannot be ruled out: one box test per this many steps at most, so
// a ray whose samples stay just below the threshold pays little for it.
constexpr int64_t kWalk = 32;

// Whether no step of [k1, k2], all in the cell of base voxel c, can hit.
//
// Each computed coordinate p_j(k) is monotone in k, so the points of the
// stretch lie in the axis-aligned box spanned by p(k1) and p(k2), and their
// fractions p_j - c_j (exact, as p_j and c_j share the cell) in the box of
// the two ends' fractions. The exact trilinear interpolant of the cell is
// linear along each axis, so over that box it is largest at one of its
// eight corners. A computed sample lies within 6 * DBL_EPSILON * A(p) of
// the exact interpolant at its point p (see kCellMargin), and so does each
// corner value, computed here the same way; A, the interpolant of the |v_q|,
// is trilinear too, so over the box it is at most its largest corner value
// (computed here with the same weights, within a few ulps). A step's sample
// therefore exceeds the largest computed corner by at most about 12 *
// DBL_EPSILON times the largest computed A: when that corner plus
// kCellMargin times that A is still below the threshold, no step can reach
// it. When the two ends' points are the same (a ray whose point does not
// move), every step's coordinates, and so its sample, are bit for bit those
// of the corner value computed here (the same operations in the same order
// as sample()): the test is then exact, s >= thr, without a margin. A NaN
// threshold is never below, and is never reached either way.
inline bool stretch_cold(const View &v, const CellMax &cm, const Lane &r, const int32_t c[3],
                         int64_t k1, int64_t k2) {
    double f[3][2];
    for (int j = 0; j < 3; ++j) {
        f[j][0] = coord(r.a[j], v.e[2][j], k1) - c[j];
        f[j][1] = coord(r.a[j], v.e[2][j], k2) - c[j];
    }
    const int16_t *b = cm.vol.cell(c[0], c[1], c[2]);
    const ptrdiff_t sy = cm.vol.sy, sz = cm.vol.sz;
    const double w[8] = {double(b[0]),      double(b[1]),      double(b[sy]),
                         double(b[sy + 1]), double(b[sz]),     double(b[sz + 1]),
                         double(b[sz + sy]), double(b[sz + sy + 1])};
    double top = -INFINITY, mag = 0;
    for (int q = 0; q < 8; ++q) {
        const double fx = f[0][q & 1], fy = f[1][(q >> 1) & 1], fz = f[2][q >> 2];
        const double gx = 1 - fx, gy = 1 - fy, gz = 1 - fz;
        const double gg = gx * gy, fg = fx * gy, gf = gx * fy, ff = fx * fy;
        double s = (gg * gz) * w[0];
        s += (fg * gz) * w[1];
        s += (gf * gz) * w[2];
        s += (ff * gz) * w[3];
        s += (gg * fz) * w[4];
        s += (fg * fz) * w[5];
        s += (gf * fz) * w[6];
        s += (ff * fz) * w[7];
        if (s > top) top = s;
        double m = (gg * gz) * std::fabs(w[0]);
        m += (fg * gz) * std::fabs(w[1]);
        m += (gf * gz) * std::fabs(w[2]);
        m += (ff * gz) * std::fabs(w[3]);
        m += (gg * fz) * std::fabs(w[4]);
        m += (fg * fz) * std::fabs(w[5]);
        m += (gf * fz) * std::fabs(w[6]);
        m += (ff * fz) * std::fabs(w[7]);
        if (m > mag) mag = m;
    }
    if (f[0][0] == f[0][1] && f[1][0] == f[1][1] && f[2][0] == f[2][1])
        return !(top >= cm.thr);
    return !(cm.thr <= top + kCellMargin * mag);
}

// Before the hit, a step that does not hit changes nothing. This moves the
// start of the ray's span to the first depth from max(k0, first) on that it
// cannot rule out, jumping from cell to cell: a cell that is not hot is
// skipped whole; in a hot cell, stretches of steps whose box of points stays
// below the threshold (stretch_cold) are skipped, tried from kWalk steps on
// and doubled after each success, halved after each failure, so that long
// cells cost a few tests and the first stretch that may hit is found in
// about twice the logarithm of its distance. A stretch of at most kWalk
// steps that cannot be ruled out ends the search: the ray steps through the
// next kWalk depths one by one (walk_to) before searching again.
//
// The base voxel floor(p_j) of each axis is monotone along the ray (p_j is),
// so "the cell differs from this one" is false and then true as k grows, and
// first_true finds the first step of the next cell exactly. Inside the span
// every p_j lies in [1, D_j - 1], so truncation is floor. False when the ray
// leaves its span with nothing left that could hit: it ends without a hit.
inline bool skip_cold(const View &v, const CellMax &cm, Lane &r, int64_t k0) {
    int64_t k = k0 > r.first ? k0 : r.first;
    const double *a = r.a, *e = v.e[2];
    while (k <= r.last) {
        int32_t c[3];
        for (int j = 0; j < 3; ++j) c[j] = zor_TruncInt(coord(a[j], e[j], k));
        const bool hot = cm.hot(c[0], c[1], c[2]);
        // Start the search where the nearest axis leaves its cell.
        int64_t g = r.last;
        for (int j = 0; j < 3; ++j) {
            if (e[j] == 0) continue;
            const double b = e[j] > 0 ? c[j] + 1.0 : static_cast<double>(c[j]);
            const int64_t q = guess(a[j], e[j], b, k + 1, r.last);
            if (q < g) g = q;
        }
        const int64_t next = first_true(k + 1, r.last, g, [&](int64_t q) {
            for (int j = 0; j < 3; ++j)
                if (zor_TruncInt(coord(a[j], e[j], q)) != c[j]) return true;
            return false;
        });
        if (hot) {
            // The steps k .. next - 1 lie in this cell.
            int64_t len = kWalk;
            while (k < next) {
                const int64_t k2 = next - k > len ? k + len - 1 : next - 1;
                if (stretch_cold(v, cm, r, c, k, k2)) {
                    k = k2 + 1;
                    if (len < (int64_t{1} << 40)) len *= 2;
                } else if (k2 - k < kWalk) {
                    r.first = k;
                    r.walk_to = k + (kWalk - 1);
                    return true;
                } else {
                    len = (k2 - k + 1) / 2;
                }
            }
        }
        k = next;
    }
    r.first = k;
    return k <= r.last;
}

// A group step function with the steps that cannot hit skipped first while
// the ray has not hit and is past its walk_to; a ray whose next step that
// may hit lies beyond this group waits for its round.
template <class Group>
struct SkipCold {
    const View &v;
    const CellMax *cm;
    Group group;
    bool operator()(Lane &r, int64_t k0) const {
        if (cm && !(r.n > 0) && (k0 > r.first ? k0 : r.first) > r.walk_to) {
            if (!skip_cold(v, *cm, r, k0)) return false;
            if (r.first >= k0 + kRound) return true;
        }
        return group(r, k0);
    }
};
template <class Group>
SkipCold<Group> skip_cold_then(const View &v, const CellMax *cm, Group g) {
    return SkipCold<Group>{v, cm, g};
}

// The depth steps k0 .. k0 + kRound - 1 of one ray, one after another, within
// its span [first, last]. False when the ray has ended.
template <class Volume>
bool group_scalar(const View &v, const Volume &vol, Lane &r, int64_t k0) {
    const int64_t from = k0 > r.first ? k0 : r.first;
    const int64_t to = k0 + kRound - 1 < r.last ? k0 + kRound - 1 : r.last;
    for (int64_t k = from; k <= to; ++k) {
        const double p0 = coord(r.a[0], v.e[2][0], k);
        const double p1 = coord(r.a[1], v.e[2][1], k);
        const double p2 = coord(r.a[2], v.e[2][2], k);
        const bool inside = 1 <= p0 && p0 <= v.upper[0] && 1 <= p1 && p1 <= v.upper[1] &&
                            1 <= p2 && p2 <= v.upper[2];
        const double s = inside ? sample(vol, p0, p1, p2) : 0.0;
        if (!take(v, r, static_cast<double>(k), inside, s)) return false;
    }
    return to < r.last;
}

// The low and the high int16 of each 32-bit lane, as doubles.
__attribute__((target("avx2"))) inline __m256d lo(__m128i w) {
    return _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_slli_epi32(w, 16), 16));
}
__attribute__((target("avx2"))) inline __m256d hi(__m128i w) {
    return _mm256_cvtepi32_pd(_mm_srai_epi32(w, 16));
}

// The four depth steps k0 .. k0 + 3 of one ray over the bricks, in one AVX2
// vector: the four samples are computed side by side with the same
// operations in the same order as trace_scalar (so the same bits), then taken
// one after another. Steps outside [first, last] take no sample (before
// `first` the ray has not hit, so they change nothing). False when the ray
// has ended.
__attribute__((target("avx2"))) bool group_avx2(const View &v, const BrickVolume &vol, Lane &r,
                                                int64_t k0) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d K = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(k0)),
                                    _mm256_set_pd(3, 2, 1, 0));
    __m256d p[3];
    __m256d in = _mm256_castsi256_pd(_mm256_set1_epi64x(-1));
    for (int j = 0; j < 3; ++j) {
        p[j] = _mm256_add_pd(_mm256_set1_pd(r.a[j]), _mm256_mul_pd(_mm256_set1_pd(v.e[2][j]), K));
        in = _mm256_and_pd(in, _mm256_cmp_pd(one, p[j], _CMP_LE_OQ));
        in = _mm256_and_pd(in, _mm256_cmp_pd(p[j], _mm256_set1_pd(v.upper[j]), _CMP_LE_OQ));
    }
    int inside = _mm256_movemask_pd(in);
    const int64_t skip = r.first - k0;     // leading steps before the span
    const int64_t left = r.last - k0 + 1;  // steps up to the end of the span
    if (skip > 0) inside &= ~((1 << skip) - 1);
    if (left < 4) inside &= (1 << left) - 1;
    // A point outside is read at voxel (1, 1, 1) instead; its sample is not
    // taken.
    const __m128i ones = _mm_set1_epi32(1), seven = _mm_set1_epi32(kBrick - 1);
    const __m128i row = _mm_set1_epi32(kEdge), plane = _mm_set1_epi32(kEdge * kEdge);
    __m256d f[3], g[3];
    __m128i c[3];
    for (int j = 0; j < 3; ++j) {
        const __m256d q = _mm256_blendv_pd(one, p[j], in);
        const __m128i i = _mm256_cvttpd_epi32(q);
        f[j] = _mm256_sub_pd(q, _mm256_cvtepi32_pd(i));
        g[j] = _mm256_sub_pd(one, f[j]);
        c[j] = _mm_sub_epi32(i, ones);
    }
    // Base voxel of each cell: its brick, then its place in the brick.
    __m128i b = _mm_mullo_epi32(_mm_srli_epi32(c[0], 3), _mm_set1_epi32(kBrickVoxels));
    b = _mm_add_epi32(b, _mm_mullo_epi32(_mm_srli_epi32(c[1], 3), _mm_set1_epi32(vol.stride_y)));
    b = _mm_add_epi32(b, _mm_mullo_epi32(_mm_srli_epi32(c[2], 3), _mm_set1_epi32(vol.stride_z)));
    b = _mm_add_epi32(b, _mm_and_si128(c[0], seven));
    b = _mm_add_epi32(b, _mm_mullo_epi32(_mm_and_si128(c[1], seven), row));
    b = _mm_add_epi32(b, _mm_mullo_epi32(_mm_and_si128(c[2], seven), plane));
    // Each 32-bit read holds a voxel and its x neighbour.
    alignas(16) int32_t at[4];
    _mm_store_si128(reinterpret_cast<__m128i *>(at), b);
    auto word = [&](int j, int off) {
        int32_t w;
        std::memcpy(&w, vol.v + at[j] + off, sizeof w);
        return w;
    };
    const __m128i w00 = _mm_setr_epi32(word(0, 0), word(1, 0), word(2, 0), word(3, 0));
    const __m128i w10 = _mm_setr_epi32(word(0, kEdge), word(1, kEdge), word(2, kEdge), word(3, kEdge));
    const __m128i w01 = _mm_setr_epi32(word(0, kEdge * kEdge), word(1, kEdge * kEdge),
                                       word(2, kEdge * kEdge), word(3, kEdge * kEdge));
    const __m128i w11 = _mm_setr_epi32(word(0, kEdge + kEdge * kEdge), word(1, kEdge + kEdge * kEdge),
                                       word(2, kEdge + kEdge * kEdge), word(3, kEdge + kEdge * kEdge));
    const __m256d gg = _mm256_mul_pd(g[0], g[1]), fg = _mm256_mul_pd(f[0], g[1]);
    const __m256d gf = _mm256_mul_pd(g[0], f[1]), ff = _mm256_mul_pd(f[0], f[1]);
    __m256d t = _mm256_mul_pd(_mm256_mul_pd(gg, g[2]), lo(w00));
    t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_mul_pd(fg, g[2]), hi(w00)));
    t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_mul_pd(gf, g[2]), lo(w10)));
    t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_mul_pd(ff, g[2]), hi(w10)));
    t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_mul_pd(gg, f[2]), lo(w01)));
    t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_mul_pd(fg, f[2]), hi(w01)));
    t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_mul_pd(gf, f[2]), lo(w11)));
    t = _mm256_add_pd(t, _mm256_mul_pd(_mm256_mul_pd(ff, f[2]), hi(w11)));
    alignas(32) double s[4];
    if (!(r.n > 0)) {
        // Before the hit a group without a sample at the threshold changes
        // nothing.
        const __m256d hit = _mm256_cmp_pd(t, _mm256_set1_pd(v.thr), _CMP_GE_OQ);
        if ((inside & _mm256_movemask_pd(hit)) == 0) return left > 4;
    } else if (inside == 15 && r.n + 4 <= v.L) {
        // After the hit, four samples inside and the depth limit not reached
        // within them: what take() does step by step, without its tests.
        _mm256_store_pd(s, t);
        double S = r.S;
        for (int j = 0; j < 4; ++j)
            if (S > 0) S += s[j];
        r.S = S;
        r.n += 4;
        return S > 0 && left > 4;
    }
    _mm256_store_pd(s, t);
    const int from = skip > 0 ? static_cast<int>(skip) : 0;
    const int to = left < 4 ? static_cast<int>(left) : 4;
    for (int j = from; j < to; ++j)
        if (!take(v, r, static_cast<double>(k0 + j), (inside >> j) & 1, s[j])) return false;
    return left > 4;
}

struct Image {
    const double *rows, *cols;
    int M, N;
    double *mean, *depth;
};

// The rays of one tile of kTile x kTile neighbouring rays, traced together:
// round after round, every ray still running takes the next kRound depth
// steps, so that at any time the tile samples one thin slab of the volume,
// whose bricks stay in cache while all its rays pass.
template <class Group>
void trace_tile(const View &v, const Image &im, int r0, int c0, const Group &group) {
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
            l.walk_to = INT64_MIN;
            l.out = r + static_cast<ptrdiff_t>(c) * im.M;
            if (l.first < kmin) kmin = l.first;
            ++n;
        }
    }
    // A ray may move its start ahead (past cold cells); when every ray still
    // running starts beyond the next round, the tile goes straight to the
    // earliest of them.
    for (int64_t k = kmin; n > 0;) {
        int64_t next = INT64_MAX;
        for (int j = 0; j < n;) {
            Lane &l = lanes[j];
            if (l.first >= k + kRound || group(l, k)) {
                if (l.first < next) next = l.first;
                ++j;
                continue;
            }
            if (l.n > 0) {
                if (im.mean) im.mean[l.out] = l.S / v.L;
                if (im.depth) im.depth[l.out] = l.K;
            }
            lanes[j] = lanes[--n];
        }
        k = next > k + kRound ? next : k + kRound;
    }
}

// Runs first(0 .. n1-1), then, once all of those are done and between()
// agrees, second(0 .. n2-1), on up to `threads` threads, the calling thread
// included. Items are handed out one at a time, so a thread that starts late
// (or not at all: threads that cannot be created leave their share to the
// others) holds nobody up. One set of threads serves both phases, as starting
// threads costs more than a phase of a small call.
template <class First, class Between, class Second>
void run_phases(int threads, int64_t n1, const First &first, const Between &between, int64_t n2,
                const Second &second) {
    std::atomic<int64_t> next1{0}, done1{0}, next2{0};
    auto work = [&]() {
        for (;;) {
            const int64_t i = next1.fetch_add(1, std::memory_order_relaxed);
            if (i >= n1) break;
            first(i);
            done1.fetch_add(1, std::memory_order_release);
        }
        while (done1.load(std::memory_order_acquire) < n1) std::this_thread::yield();
        if (!between()) return;
        for (;;) {
            const int64_t i = next2.fetch_add(1, std::memory_order_relaxed);
            if (i >= n2) return;
            second(i);
        }
    };
    const int64_t most = n1 > n2 ? n1 : n2;
    if (threads > most) threads = static_cast<int>(most);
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

// The brick copy: storage and offset tables, owned here, released by the
// destructor.
struct Bricks {
    int64_t D[3], nb[3];     // voxels and bricks along each axis
    int16_t *data = nullptr;
    int32_t *tab = nullptr;  // tx, ty, tz one after the other
    int16_t *ext = nullptr;  // lowest and highest voxel value of each layer
    int32_t stride_y = 0, stride_z = 0;
    ~Bricks() {
        std::free(data);
        std::free(tab);
        std::free(ext);
    }
};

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

void extremes(const int16_t *v, ptrdiff_t count, int16_t *lo, int16_t *hi) {
    int16_t l = INT16_MAX, h = INT16_MIN;
    for (ptrdiff_t i = 0; i < count; ++i) {
        l = v[i] < l ? v[i] : l;
        h = v[i] > h ? v[i] : h;
    }
    *lo = l;
    *hi = h;
}

// Allocates the brick copy of a volume with every dimension at least 2 and
// its offset tables. False when it cannot be allocated or would not be
// addressable with 32-bit offsets.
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
    b.ext = static_cast<int16_t *>(std::malloc(sizeof(int16_t) * 2 * b.nb[2]));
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

// Fills the bricks of layer bz (along z), every voxel of each brick written
// (those beyond the volume's edge with 0, though no sample reads them), and
// notes the extreme values of the voxel planes the layer starts (the last
// layer takes the planes up to the end): every voxel is counted once.
void fill_layer(Bricks &b, const int16_t *vol, int64_t bz) {
    const int64_t *D = b.D, *nb = b.nb;
    const ptrdiff_t sy = D[0], sz = D[0] * D[1];
    const int64_t z0 = bz * kBrick;
    const int64_t wz = D[2] - z0 < kEdge ? D[2] - z0 : kEdge;
    for (int64_t by = 0; by < nb[1]; ++by) {
        const int64_t y0 = by * kBrick;
        const int64_t wy = D[1] - y0 < kEdge ? D[1] - y0 : kEdge;
        for (int64_t bx = 0; bx < nb[0]; ++bx) {
            const int64_t x0 = bx * kBrick;
            const int64_t wx = D[0] - x0 < kEdge ? D[0] - x0 : kEdge;
            int16_t *dst = b.data + ((bz * nb[1] + by) * nb[0] + bx) * kBrickVoxels;
            for (int64_t lz = 0; lz < kEdge; ++lz)
                for (int64_t ly = 0; ly < kEdge; ++ly) {
                    int16_t *d = dst + ly * kEdge + lz * kEdge * kEdge;
                    int64_t lx = 0;
                    if (lz < wz && ly < wy) {
                        std::memcpy(d, vol + x0 + (y0 + ly) * sy + (z0 + lz) * sz,
                                    sizeof(int16_t) * wx);
                        lx = wx;
                    }
                    for (; lx < kEdge; ++lx) d[lx] = 0;
                }
        }
    }
    const int64_t planes = bz == nb[2] - 1 ? D[2] - z0 : kBrick;
    extremes(vol + z0 * sz, planes * sz, &b.ext[2 * bz], &b.ext[2 * bz + 1]);
}

// Fills the cell maxima and minima (pairs, see CellMax) of the cells whose
// zero-based z lies in [cz0, cz1): for each row of cells, the largest and
// the smallest of the four voxels at each x over the row's two y and two z,
// then of two neighbouring x.
void fill_cell_max(int16_t *out, const int16_t *vol, const int *dims, int64_t cz0, int64_t cz1) {
    const ptrdiff_t D0 = dims[0], D1 = dims[1];
    const ptrdiff_t sy = D0, sz = D0 * D1, oy = D0 - 1, oz = (D0 - 1) * (D1 - 1);
    for (ptrdiff_t cz = cz0; cz < cz1; ++cz)
        for (ptrdiff_t cy = 0; cy < D1 - 1; ++cy) {
            const int16_t *r00 = vol + cy * sy + cz * sz, *r10 = r00 + sy, *r01 = r00 + sz,
                          *r11 = r01 + sy;
            int16_t *o = out + 2 * (cy * oy + cz * oz);
            auto column_max = [&](ptrdiff_t x) {
                const int16_t a = r00[x] > r10[x] ? r00[x] : r10[x];
                const int16_t b = r01[x] > r11[x] ? r01[x] : r11[x];
                return a > b ? a : b;
            };
            auto column_min = [&](ptrdiff_t x) {
                const int16_t a = r00[x] < r10[x] ? r00[x] : r10[x];
                const int16_t b = r01[x] < r11[x] ? r01[x] : r11[x];
                return a < b ? a : b;
            };
            int16_t prev = column_max(0), prev_lo = column_min(0);
            for (ptrdiff_t x = 0; x < D0 - 1; ++x) {
                const int16_t cur = column_max(x + 1), cur_lo = column_min(x + 1);
                o[2 * x] = prev > cur ? prev : cur;
                o[2 * x + 1] = prev_lo < cur_lo ? prev_lo : cur_lo;
                prev = cur;
                prev_lo = cur_lo;
            }
        }
}

// Steps per cell from which skipping cold cells pays: a jump to the next
// cell costs a handful of position evaluations, about as much as a few
// samples.
constexpr double kCellSteps = 8;

// Whether the table of cell maxima repays its cost: the rays must take many
// steps per cell (the coordinates change by at most |e_2j| per step, so a
// cell lasts about 1 / sum |e_2j| steps along a ray), and all rays together
// must take more steps than there are cells (building costs about one pass
// over them). A ray's steps are bounded by the depth range and, on each axis
// the ray moves along, by the steps it takes to cross the volume.
bool cells_pay(const View &v, double rays, double cells) {
    const double *e = v.e[2];
    const double esum = std::fabs(e[0]) + std::fabs(e[1]) + std::fabs(e[2]);
    if (!(esum * kCellSteps <= 1)) return false;
    double steps = double(v.ze) - double(v.zs);
    for (int j = 0; j < 3; ++j)
        if (e[j] != 0) {
            const double cross = (v.upper[j] - 1) / std::fabs(e[j]) + 2;
            if (cross < steps) steps = cross;
        }
    return rays * steps >= cells;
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
    auto tile = [&](int64_t t, const auto &group) {
        trace_tile(v, im, static_cast<int>(t % tiles_r) * kTile,
                   static_cast<int>(t / tiles_r) * kTile, group);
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
        const int32_t *tx = b.tab, *ty = tx + dims[0], *tz = ty + dims[1];
        const BrickVolume bv{b.data, tx, ty, tz, b.stride_y, b.stride_z};
        const bool avx2 = path != ZorRenderPath::BricksScalar && __builtin_cpu_supports("avx2");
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
        if (avx2)
            run_phases(threads, b.nb[2], fill, reachable, tiles, [&](int64_t t) {
                tile(t, skip_cold_then(v, cmp, [&](Lane &l, int64_t k) {
                         return group_avx2(v, bv, l, k);
                     }));
            });
        else
            run_phases(threads, b.nb[2], fill, reachable, tiles, [&](int64_t t) {
                tile(t, skip_cold_then(v, cmp, [&](Lane &l, int64_t k) {
                         return group_scalar(v, bv, l, k);
                     }));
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
            tile(t, skip_cold_then(v, cmp, [&](Lane &l, int64_t k) {
                     return group_scalar(v, lv, l, k);
                 }));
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
