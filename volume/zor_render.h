// The ray-cast volume renderer of command 26.
//
// An int16 volume D0 x D1 x D2 (1-based voxel coordinates, column-major) is
// seen from the direction given by three angles in degrees. Image row r has
// the view coordinate X = rows[r], column c has Y = cols[c]; the ray (X, Y)
// runs along the depth axis K one unit per step, from the low end of the
// depth range upward. The first trilinear sample at or above the threshold is
// the hit: the depth image gets its K, the mean image the sum of the samples
// from the hit on over the depth limit L, divided by L. Rays without a hit
// keep 0.0 (mean) and -2000.0 (depth).
#ifndef ZOR_RENDER_H
#define ZOR_RENDER_H

#include <cstdint>

// dims: D0, D1, D2. vsize: three voxel sizes. rows: M doubles, cols: N
// doubles. depth_limit, threshold: first element read. angles: three doubles.
// unused: not read. mean, depth: M x N doubles each, written; either may be
// null, and is then skipped. Runs on all cores the process may use (its
// affinity mask) for large images, on the calling thread for small ones; the
// result does not depend on the number of threads.
void zor_VolumeRenderSimple2(const int16_t *vol, const int *dims, const double *vsize,
                             const double *rows, const double *cols, int M, int N,
                             const double *depth_limit, const double *threshold,
                             const double *angles, const double *unused, double *mean,
                             double *depth);

// How the volume is read: Plain reads the volume as passed, four depth steps
// per AVX2 vector where the processor has AVX2 and the volume holds fewer
// than 2^31 voxels, else one step at a time; PlainScalar reads it as passed
// one step at a time; Bricks copies it into bricks of 8 x 8 x 8 cells first
// and takes four depth steps per AVX2 vector where the processor has AVX2;
// BricksScalar uses the bricks one step at a time. Auto is Plain where Plain
// takes four steps per vector, and otherwise picks the brick copy when the
// call samples enough to repay building it. Without memory for the copy the
// volume is read as passed. Every choice gives the same result, bit for bit.
enum class ZorRenderPath { Auto, Plain, Bricks, BricksScalar, PlainScalar };

// Whether rays skip, before their hit, the depth steps in cells whose eight
// voxels all lie below the threshold, and the stretches of steps in other
// cells along which the cell's interpolant stays below it (such a step cannot
// be the hit): Auto builds the table of cell maxima when rays take enough
// steps per cell for it to pay; Always builds it whenever the call steps at
// all; Never does not.
// Without memory for the table nothing is skipped. Every choice gives the same
// result, bit for bit.
enum class ZorCellSkip { Auto, Always, Never };

// zor_VolumeRenderSimple2 with the thread count (0 or less: the usable cores',
// or one for a small image), the path and the cell skipping chosen by the
// caller; for tests and benchmarks.
void zor_RenderVolume(const int16_t *vol, const int *dims, const double *vsize,
                      const double *rows, const double *cols, int M, int N,
                      const double *depth_limit, const double *threshold, const double *angles,
                      double *mean, double *depth, int threads, ZorRenderPath path,
                      ZorCellSkip skip = ZorCellSkip::Auto);

#endif
