/*
 * Applies a low-rank correction to samples while reading only the channels it needs. The build
 * step shrinks A and B to the picked rows and the nonzero entries, and renumbers channels as
 * positions in the input list it returns. The apply step then expects its samples in exactly that
 * list's order, and works through them one at a time with no state beyond the caller's scratch.
 */
#include "zor_mix.h"

#include <algorithm>
#include <cmath>

bool zor_MixBuild(const double *A, const double *B, int64_t nchan, int64_t k, const std::vector<int32_t> &picks,
                  ZorMix *mix, std::vector<int32_t> *inputs, std::string *why) {
    // Filled locally and moved out on success, so a non-finite value leaves both *mix and *inputs
    // untouched.
    ZorMix m;
    for (int64_t i = 0; i < nchan * k; ++i)
        if (!std::isfinite(A[i]) || !std::isfinite(B[i])) {
            *why = "the correction matrices hold a value that is not finite";
            return false;
        }
    std::vector<int32_t> rows = picks;
    if (rows.empty()) {
        rows.resize(static_cast<size_t>(nchan));
        for (int64_t r = 0; r < nchan; ++r) rows[static_cast<size_t>(r)] = static_cast<int32_t>(r);
    }
    m.nout = static_cast<int64_t>(rows.size());
    bool active = false;
    for (int32_t r : rows)
        for (int64_t q = 0; q < k && !active; ++q) active = A[r + q * nchan] != 0;
    inputs->clear();
    if (!active) {
        // Nothing to apply to these rows: a plain read of them.
        *inputs = picks;
        // Only the sizes are set: sel and bstart stay empty and *inputs is picks as given,
        // unsorted or empty. Such a mix must not go to zor_MixApply, which indexes sel.
        m.nin = m.nout;
        *mix = std::move(m);
        return true;
    }
    // The inputs: the picked channels and every channel B reads.
    std::vector<char> need(static_cast<size_t>(nchan), 0);
    for (int32_t r : rows) need[static_cast<size_t>(r)] = 1;
    for (int64_t j = 0; j < nchan; ++j)
        for (int64_t q = 0; q < k && !need[static_cast<size_t>(j)]; ++q)
            if (B[q + j * k] != 0) need[static_cast<size_t>(j)] = 1;
    // Channel to input row, -1 if not read. With 5 channels, picks {3, 1} and B using channel 4,
    // inputs is {1, 3, 4}, at is {-1, 0, -1, 1, 2} and sel is {1, 0}.
    std::vector<int32_t> at(static_cast<size_t>(nchan), -1);
    for (int64_t j = 0; j < nchan; ++j)
        if (need[static_cast<size_t>(j)]) {
            at[static_cast<size_t>(j)] = static_cast<int32_t>(inputs->size());
            inputs->push_back(static_cast<int32_t>(j));
        }
    m.nin = static_cast<int64_t>(inputs->size());
    m.k = k;
    m.sel.resize(rows.size());
    for (size_t r = 0; r < rows.size(); ++r) m.sel[r] = at[static_cast<size_t>(rows[r])];
    m.a.resize(static_cast<size_t>(m.nout * k));
    for (int64_t q = 0; q < k; ++q)
        for (int64_t r = 0; r < m.nout; ++r)
            m.a[static_cast<size_t>(r + q * m.nout)] = A[rows[static_cast<size_t>(r)] + q * nchan];
    m.bstart.assign(static_cast<size_t>(k + 1), 0);
    for (int64_t q = 0; q < k; ++q) {
        for (int64_t j = 0; j < nchan; ++j) {
            const double v = B[q + j * k];
            if (v == 0) continue;
            // Never -1 here, since a nonzero entry in column j has already marked channel j as
            // needed.
            m.bcol.push_back(at[static_cast<size_t>(j)]);
            m.bval.push_back(v);
        }
        // Set even for an empty row: two entries in row 0 and none in row 1 give bstart {0, 2, 2}.
        m.bstart[static_cast<size_t>(q + 1)] = static_cast<int64_t>(m.bcol.size());
    }
    *mix = std::move(m);
    return true;
}

void zor_MixApply(const ZorMix &mix, const double *y, int64_t m, double *out, double *scratch) {
    const int64_t k = mix.k, nin = mix.nin, nout = mix.nout;
    double *z = scratch;
    double *acc = scratch + k;
    const int32_t *sel = mix.sel.data();
    const double *a = mix.a.data();
    for (int64_t s = 0; s < m; ++s) {
        const double *ys = y + s * nin;
        for (int64_t q = 0; q < k; ++q) {
            double t = 0;
            for (int64_t e = mix.bstart[static_cast<size_t>(q)]; e < mix.bstart[static_cast<size_t>(q + 1)]; ++e)
                t += mix.bval[static_cast<size_t>(e)] * ys[mix.bcol[static_cast<size_t>(e)]];
            z[q] = t;
        }
        // The correction is summed apart from the output, because out may be y and the sample must
        // stay unchanged until sel has been read.
        for (int64_t r = 0; r < nout; ++r) acc[r] = 0;
        for (int64_t q = 0; q < k; ++q) {
            const double zq = z[q];
            const double *aq = a + q * nout;
            for (int64_t r = 0; r < nout; ++r) acc[r] += aq[r] * zq;
        }
        double *os = out + s * nout;
        for (int64_t r = 0; r < nout; ++r) os[r] = ys[sel[r]] + acc[r];
    }
}
