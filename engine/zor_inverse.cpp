// The finishing pass of the inverse estimates (zor_inverse.h).
#include "zor_inverse.h"

#include <cmath>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

ZorInverseBlocks zor_InverseBlocks(int64_t krows, int64_t ncols) {
    const int64_t most = 768;   // a multiple of three
    ZorInverseBlocks b;
    b.cols = ncols < most ? (ncols > 0 ? ncols : 1) : most;
    b.rows = krows < most ? (krows > 0 ? krows : 1) : most;
    return b;
}

namespace {

// out[i] = sqrt((x^2 + y^2) + z^2) (* w[i]) of the rows 3i, 3i+1, 3i+2 of
// one column of S, from source `from` on.
void combine_scalar(const double *s, int64_t from, int64_t nout, const double *w, double *o) {
    for (int64_t i = from; i < nout; ++i) {
        const double x = s[3 * i], y = s[3 * i + 1], z = s[3 * i + 2];
        const double r = std::sqrt((x * x + y * y) + z * z);
        o[i] = w ? r * w[i] : r;
    }
}

#if defined(__x86_64__)
// The same four sources at a time (AVX2, chosen at run time): the twelve
// values of four sources squared in three vectors, their x, y and z
// gathered into one vector each, then the same sums, root and product as
// above, each correctly rounded, so that both paths give the same bits.
__attribute__((target("avx2"))) void combine_avx2(const double *s, int64_t nout, const double *w, double *o) {
    int64_t i = 0;
    for (; i + 4 <= nout; i += 4) {
        __m256d a = _mm256_loadu_pd(s + 3 * i);       // x0 y0 z0 x1
        __m256d b = _mm256_loadu_pd(s + 3 * i + 4);   // y1 z1 x2 y2
        __m256d c = _mm256_loadu_pd(s + 3 * i + 8);   // z2 x3 y3 z3
        a = _mm256_mul_pd(a, a);
        b = _mm256_mul_pd(b, b);
        c = _mm256_mul_pd(c, c);
        // x0 x3 x2 x1, y1 y0 y3 y2, z2 z1 z0 z3, each put in order.
        const __m256d x = _mm256_permute4x64_pd(_mm256_blend_pd(_mm256_blend_pd(a, b, 4), c, 2), _MM_SHUFFLE(1, 2, 3, 0));
        const __m256d y = _mm256_permute4x64_pd(_mm256_blend_pd(_mm256_blend_pd(a, b, 9), c, 4), _MM_SHUFFLE(2, 3, 0, 1));
        const __m256d z = _mm256_permute4x64_pd(_mm256_blend_pd(_mm256_blend_pd(a, b, 2), c, 9), _MM_SHUFFLE(3, 0, 1, 2));
        __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_add_pd(x, y), z));
        if (w) r = _mm256_mul_pd(r, _mm256_loadu_pd(w + i));
        _mm256_storeu_pd(o + i, r);
    }
    combine_scalar(s, i, nout, w, o);
}

bool have_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes;
}
#endif

}  // namespace

void zor_InverseFinish(const double *S, int64_t rows, int64_t n, bool combine, const double *w, double *out,
                       int64_t ldout) {
    const int64_t nout = combine ? rows / 3 : rows;
#if defined(__x86_64__)
    const bool avx2 = have_avx2();
#endif
    for (int64_t t = 0; t < n; ++t) {
        const double *s = S + t * rows;
        double *o = out + t * ldout;
        if (combine) {
#if defined(__x86_64__)
            if (avx2) {
                combine_avx2(s, nout, w, o);
                continue;
            }
#endif
            combine_scalar(s, 0, nout, w, o);
        } else if (w) {
            for (int64_t i = 0; i < nout; ++i) o[i] = s[i] * w[i];
        } else {
            for (int64_t i = 0; i < nout; ++i) o[i] = s[i];
        }
    }
}
