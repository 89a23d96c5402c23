// A linear correction of samples as they are read: signal-space projectors
// and CTF gradient compensation, both of the form M = I + A * B over the
// channels of a recording (A nchan x k, B k x nchan; the toolbox builds
// them from the measurement info).
//
// For output rows `picks` of M, only the channels that row picks or a
// nonzero column of B names are read (the inputs, in ascending order), and
// each output sample is
//     out(r) = y(sel(r)) + sum_q A(picks(r), q) * z(q),
//     z(q)   = sum_j B(q, j) * y(j)   over B's nonzero entries, j ascending,
// summed in that fixed order (no BLAS), so a result never depends on the
// machine or the thread count. Rows of A that are all zero for the picked
// rows leave nothing to apply: then k is 0 and a plain read gives the values.
#ifndef ZOR_MIX_H
#define ZOR_MIX_H

#include <cstdint>
#include <string>
#include <vector>

struct ZorMix {
    int64_t nin = 0;              // input rows (channels read)
    int64_t nout = 0;             // output rows
    int64_t k = 0;                // inner dimension (0: nothing to apply)
    std::vector<int32_t> sel;     // nout: the input row each output row starts from
    std::vector<double> a;        // nout x k, column-major: A's picked rows
    std::vector<int64_t> bstart;  // k + 1: row q of B is entries bstart[q] .. bstart[q + 1] - 1
    std::vector<int32_t> bcol;    // input rows of those entries
    std::vector<double> bval;
};

// Builds the mix of the rows `picks` (0-based, each < nchan; empty: all
// channels in order) of I + A * B, with A nchan x k and B k x nchan
// (column-major, finite). `inputs` gets the channels to read (0-based,
// ascending), the picks among them. False with `why` when a value is not
// finite. Throws std::bad_alloc when memory runs out.
bool zor_MixBuild(const double *A, const double *B, int64_t nchan, int64_t k, const std::vector<int32_t> &picks,
                  ZorMix *mix, std::vector<int32_t> *inputs, std::string *why);

// Doubles of scratch zor_MixApply needs.
inline int64_t zor_MixScratch(const ZorMix &mix) { return mix.k + mix.nout; }

// Applies the mix to m samples: y is nin x m, out nout x m (column-major);
// out may be y itself when sel is 0 .. nout - 1 and nin == nout (each
// sample is read whole before it is written). `scratch` holds
// zor_MixScratch(mix) doubles.
void zor_MixApply(const ZorMix &mix, const double *y, int64_t m, double *out, double *scratch);

#endif
