// Trilinear resampling of a volume on a grid of coordinate lists: an int16
// pair (zor_Trilinear16 / subzor_trilinear16) and a double pair
// (zor_Trilinear / subzor_trilinear). No command routes to them; they are
// library routines.
//
// Volumes are a x b x c elements in column-major order; element (i, j, k),
// counted from 0, lies at i + j*a + k*a*b. The dimension vector holds a, b, c.
#ifndef ZOR_TRILINEAR_H
#define ZOR_TRILINEAR_H

#include <cstdint>

// One sample at the zero-based position pos = (x, y, z). The base index on
// each axis is floor(position) clamped to [0, length - 1]; the fractions are
// taken from the clamped base, so outside the volume the result extrapolates
// linearly. A neighbour beyond the last element is left out (its term is
// dropped, the weights are not renormalised). A dimension below 1 reads
// nothing and gives 0.
void subzor_trilinear16(const int16_t *vol, const int *dims, const double *pos, double *result);
void subzor_trilinear(const double *vol, const int *dims, const double *pos, double *result);

// The grid: out[ix + iy*nx + iz*nx*ny] is the sample at (x[ix], y[iy], z[iz]).
// A coordinate below 1 or above its dimension length gives 0 (a z coordinate
// zeroes its whole slice, a y coordinate its row). The int16 form stores the
// result truncated toward zero. A count of 0 or less writes nothing.
void zor_Trilinear16(const int16_t *vol, const int *dims, const double *x, int nx,
                     const double *y, int ny, const double *z, int nz, int16_t *out);
void zor_Trilinear(const double *vol, const int *dims, const double *x, int nx, const double *y,
                   int ny, const double *z, int nz, double *out);

#endif
