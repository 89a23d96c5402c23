// Source estimates through an inverse operator's kernel, a block of samples
// at a time: the host multiplies the kernel K (rows x nchan) by a block of
// data X (nchan x n) into S (rows x n), and each block is finished at once,
// while S is still in the processor's cache, into the estimate:
//     combined:  out(i, t) = sqrt((S(3i, t)^2 + S(3i+1, t)^2) + S(3i+2, t)^2) * w(i)
//     otherwise: out(i, t) = S(i, t) * w(i)
// (0-based rows, each square x * x; w(i) = 1 when there are no weights), in
// that order, as MNE-Python combines the three components of a free source
// and then applies the noise normalisation. The whole product of a long
// recording (three rows a source) is never held at once.
#ifndef ZOR_INVERSE_H
#define ZOR_INVERSE_H

#include <cstdint>

// The pieces the product is made in: `cols` samples of the data at a time
// and, of those, `rows` rows of the kernel at a time (a multiple of three),
// so that each piece of S (rows x cols, about 4.5 MB) is still in the
// processor's cache when it is finished. Blocks of this many samples run
// the host's product at its full speed; much smaller ones pay its fixed
// cost (packing the kernel) more often.
struct ZorInverseBlocks {
    int64_t cols, rows;
};
ZorInverseBlocks zor_InverseBlocks(int64_t krows, int64_t ncols);

// Finishes one piece: S is rows x n (column-major, leading dimension rows);
// out has leading dimension ldout and gets rows / 3 (combine) or rows rows
// of n columns; w has as many values (the piece's own), or is null.
void zor_InverseFinish(const double *S, int64_t rows, int64_t n, bool combine, const double *w, double *out,
                       int64_t ldout);

#endif
