// The AVX2 stepping path over the bricks: four depth steps of a ray in one
// vector (see zor_render_steps.h for how a tile drives its rays, and
// zor_render_volume.h for the brick layout read here).
//
// Compiled only for x86, function by function for AVX2 (the rest of the
// module keeps the baseline instruction set), and chosen at run time by
// have_avx2(); elsewhere the bricks are stepped by group_scalar.
#include "zor_render_skip.h"
#include "zor_render_steps.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstring>
#include <immintrin.h>

namespace zor_render {

namespace {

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
__attribute__((target("avx2"))) inline bool group_avx2(const View &v, const BrickVolume &vol, Lane &r,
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

}  // namespace

bool have_avx2() { return __builtin_cpu_supports("avx2"); }

void trace_tile_bricks_avx2(const View &v, const Image &im, const BrickVolume &vol,
                            const CellMax *cm, int r0, int c0) {
    trace_tile(v, im, r0, c0, skip_cold_then(v, cm, [&](Lane &l, int64_t k) {
                   return group_avx2(v, vol, l, k);
               }));
}

}  // namespace zor_render

#else

namespace zor_render {

bool have_avx2() { return false; }

// Never called: have_avx2() is false.
void trace_tile_bricks_avx2(const View &v, const Image &im, const BrickVolume &vol,
                            const CellMax *cm, int r0, int c0) {
    trace_tile_bricks(v, im, vol, cm, r0, c0);
}

}  // namespace zor_render

#endif
