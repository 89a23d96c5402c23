// The pre-hit skips: the table of cell extremes and the searches that let a
// ray pass, before its hit, the depth steps that cannot be the hit.
//
// Before its hit a ray's step changes nothing unless its sample reaches the
// threshold. fill_cell_max builds, in the first phase of the call's threads
// (zor_render.cpp), the largest and smallest voxel of every cell, from the
// volume as passed; skip_cold then moves the start of a ray's span past the
// cells that cannot reach the threshold and past the stretches of the other
// cells along which the cell's interpolant stays below it. SkipCold wraps a
// stepping path's group function (zor_render_steps.h) with that search, so
// every path skips the same steps and gives the same bits as the plain walk.
#ifndef ZOR_RENDER_SKIP_H
#define ZOR_RENDER_SKIP_H

#include <cfloat>
#include <cstddef>
#include <cstdint>

#include "zor_render_steps.h"
#include "zor_render_view.h"
#include "zor_render_volume.h"

namespace zor_render {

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
bool skip_cold(const View &v, const CellMax &cm, Lane &r, int64_t k0);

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
    // The same for two rays, whose steps are taken side by side (step_pair)
    // when both are due.
    void pair(Lane &a, Lane &b, int64_t k0, bool alive[2]) const {
        Lane *const l[2] = {&a, &b};
        bool due[2];
        for (int u = 0; u < 2; ++u) {
            due[u] = true;
            Lane &r = *l[u];
            if (cm && !(r.n > 0) && (k0 > r.first ? k0 : r.first) > r.walk_to) {
                if (!skip_cold(v, *cm, r, k0)) {
                    alive[u] = false;
                    due[u] = false;
                } else if (r.first >= k0 + kRound) {
                    alive[u] = true;
                    due[u] = false;
                }
            }
        }
        if (due[0] && due[1])
            step_pair(group, a, b, k0, alive);
        else if (due[0])
            alive[0] = group(a, k0);
        else if (due[1])
            alive[1] = group(b, k0);
    }
};
template <class Group>
SkipCold<Group> skip_cold_then(const View &v, const CellMax *cm, Group g) {
    return SkipCold<Group>{v, cm, g};
}

// Fills the cell maxima and minima (pairs, see CellMax) of the cells whose
// zero-based z lies in [cz0, cz1) and y in [cy0, cy1): for each row of
// cells, the largest and the smallest of the four voxels at each x over the
// row's two y and two z, then of two neighbouring x.
void fill_cell_max(int16_t *out, const int16_t *vol, const int *dims, int64_t cz0, int64_t cz1,
                   int64_t cy0, int64_t cy1);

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
bool cells_pay(const View &v, double rays, double cells);

}  // namespace zor_render

#endif
