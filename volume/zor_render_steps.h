// The stepping paths: how the rays of a tile walk their depths and turn
// samples into pixels.
//
// A ray is a Lane: its X-plus-Y parts (zor_render_view.h), its span, and its
// running sum, count and hit. trace_tile sets up the lanes of one tile of
// kTile x kTile neighbouring rays and drives them round by round, kRound
// depth steps per ray per round, through a group function that takes those
// steps: group_scalar one step after another over either layout
// (zor_render_volume.h), GroupAvx2 (zor_render_avx2.cpp) the four at once
// over either layout, for two rays side by side. Before a ray's hit the group function is wrapped by the
// pre-hit skips (zor_render_skip.h). Each path is compiled once into a tile
// tracer declared here, which the threads (zor_render.cpp) call per tile.
#ifndef ZOR_RENDER_STEPS_H
#define ZOR_RENDER_STEPS_H

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "zor_render_view.h"
#include "zor_render_volume.h"

namespace zor_render {

// Rays are traced in tiles of kTile x kTile neighbouring rays, one tile per
// work item of a thread.
constexpr int kTile = 8;

// Depth steps each ray of a tile takes per round: one AVX2 vector.
constexpr int kRound = 4;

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

// The steps of two rays in one round: by the group function's own pair()
// where it has one (one path works on two rays side by side), else one ray
// after the other. alive[u]: what the group function returns for ray u.
template <class G, class = void>
struct HasPair : std::false_type {};
template <class G>
struct HasPair<G, std::void_t<decltype(&G::pair)>> : std::true_type {};

template <class Group>
inline void step_pair(const Group &group, Lane &a, Lane &b, int64_t k0, bool alive[2]) {
    if constexpr (HasPair<Group>::value) {
        group.pair(a, b, k0, alive);
    } else {
        alive[0] = group(a, k0);
        alive[1] = group(b, k0);
    }
}

// The output images and the view coordinates of their rows and columns.
struct Image {
    const double *rows, *cols;
    int M, N;
    double *mean, *depth;
};

// The rays of one tile of kTile x kTile neighbouring rays, traced together:
// round after round, every ray still running takes the next kRound depth
// steps, so that at any time the tile samples one thin slab of the volume,
// whose voxels stay in cache while all its rays pass.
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
    // earliest of them. The rays due in a round are stepped two at a time
    // where the group function can (step_pair), then the ended ones leave.
    int due[kTile * kTile];
    bool alive[kTile * kTile];
    for (int64_t k = kmin; n > 0;) {
        int q = 0;
        for (int j = 0; j < n; ++j) {
            if (lanes[j].first >= k + kRound)
                alive[j] = true;
            else
                due[q++] = j;
        }
        int i = 0;
        for (; i + 1 < q; i += 2) {
            bool two[2];
            step_pair(group, lanes[due[i]], lanes[due[i + 1]], k, two);
            alive[due[i]] = two[0];
            alive[due[i + 1]] = two[1];
        }
        if (i < q) alive[due[i]] = group(lanes[due[i]], k);
        int64_t next = INT64_MAX;
        int m = 0;
        for (int j = 0; j < n; ++j) {
            const Lane &l = lanes[j];
            if (alive[j]) {
                if (l.first < next) next = l.first;
                if (m != j) lanes[m] = l;
                ++m;
                continue;
            }
            if (l.n > 0) {
                if (im.mean) im.mean[l.out] = l.S / v.L;
                if (im.depth) im.depth[l.out] = l.K;
            }
        }
        n = m;
        k = next > k + kRound ? next : k + kRound;
    }
}

struct CellMax;

// The tile tracers, one per stepping path: the tile whose first row and
// column are r0 and c0, each ray stepped by group_scalar over the volume as
// passed, by group_scalar over the bricks, or by GroupAvx2 over the bricks.
// cm: the cell table of the pre-hit skips, or null for none.
void trace_tile_linear(const View &v, const Image &im, const LinearVolume &vol,
                       const CellMax *cm, int r0, int c0);
void trace_tile_bricks(const View &v, const Image &im, const BrickVolume &vol,
                       const CellMax *cm, int r0, int c0);
void trace_tile_bricks_avx2(const View &v, const Image &im, const BrickVolume &vol,
                            const CellMax *cm, int r0, int c0);
// GroupAvx2's steps over the volume as passed, for a volume of fewer than
// 2^31 voxels (the offsets are 32-bit).
void trace_tile_linear_avx2(const View &v, const Image &im, const LinearVolume &vol,
                            const CellMax *cm, int r0, int c0);

// Whether trace_tile_bricks_avx2 exists in this build and the processor runs
// it.
bool have_avx2();

}  // namespace zor_render

#endif
