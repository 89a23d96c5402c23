// The pre-hit skips (see zor_render_skip.h): the search for the next step
// of a ray that may hit, the box test of a stretch of steps inside one cell,
// the fill of the table of cell extremes and the rule for building it.
#include "zor_render_skip.h"

#include <cmath>

namespace zor_render {

namespace {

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
bool stretch_cold(const View &v, const CellMax &cm, const Lane &r, const int32_t c[3],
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

}  // namespace

bool skip_cold(const View &v, const CellMax &cm, Lane &r, int64_t k0) {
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

void fill_cell_max(int16_t *out, const int16_t *vol, const int *dims, int64_t cz0, int64_t cz1,
                   int64_t cy0, int64_t cy1) {
    const ptrdiff_t D0 = dims[0], D1 = dims[1];
    const ptrdiff_t sy = D0, sz = D0 * D1, oy = D0 - 1, oz = (D0 - 1) * (D1 - 1);
    for (ptrdiff_t cz = cz0; cz < cz1; ++cz)
        for (ptrdiff_t cy = cy0; cy < cy1; ++cy) {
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

}  // namespace zor_render
