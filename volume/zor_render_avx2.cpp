// The AVX2 stepping path: four depth steps of a ray in one vector, over the
// volume as passed or over the bricks, two rays side by side (see
// zor_render_steps.h for how a tile drives its rays, and zor_render_volume.h
// for the two layouts read here).
//
// Compiled only for x86, function by function for AVX2 (the rest of the
// module keeps the baseline instruction set), and chosen at run time by
// have_avx2(); elsewhere both layouts are stepped by group_scalar.
#include "zor_render_skip.h"
#include "zor_render_steps.h"

#if defined(__x86_64__) || defined(__i386__)

#include <cstring>
#include <immintrin.h>

namespace zor_render {

namespace {

// The short loops below (over the rays side by side, the three axes, the
// four rows) are unrolled at every optimisation level: kept as loops, their
// vectors would live in memory, which at -O2 (the Octave build) halves the
// speed of this path.
#define ZOR_UNROLL _Pragma("GCC unroll 4")

// The low and the high int16 of each 32-bit lane, as doubles.
__attribute__((target("avx2"))) inline __m256d lo(__m128i w) {
    return _mm256_cvtepi32_pd(_mm_srai_epi32(_mm_slli_epi32(w, 16), 16));
}
__attribute__((target("avx2"))) inline __m256d hi(__m128i w) {
    return _mm256_cvtepi32_pd(_mm_srai_epi32(w, 16));
}

// Offsets of the base voxels of four cells, from their 1-based coordinates
// i: in the bricks, the cell's brick and then its place in the brick; in the
// volume as passed (whose voxel count the caller keeps below 2^31),
// (ix-1) + (iy-1)*sy + (iz-1)*sz.
__attribute__((target("avx2"))) inline __m128i base_voxels(const BrickVolume &vol,
                                                           const __m128i i[3]) {
    const __m128i ones = _mm_set1_epi32(1), seven = _mm_set1_epi32(kBrick - 1);
    const __m128i row = _mm_set1_epi32(kEdge), plane = _mm_set1_epi32(kEdge * kEdge);
    __m128i c[3];
    ZOR_UNROLL
    for (int j = 0; j < 3; ++j) c[j] = _mm_sub_epi32(i[j], ones);
    __m128i b = _mm_mullo_epi32(_mm_srli_epi32(c[0], 3), _mm_set1_epi32(kBrickVoxels));
    b = _mm_add_epi32(b, _mm_mullo_epi32(_mm_srli_epi32(c[1], 3), _mm_set1_epi32(vol.stride_y)));
    b = _mm_add_epi32(b, _mm_mullo_epi32(_mm_srli_epi32(c[2], 3), _mm_set1_epi32(vol.stride_z)));
    b = _mm_add_epi32(b, _mm_and_si128(c[0], seven));
    b = _mm_add_epi32(b, _mm_mullo_epi32(_mm_and_si128(c[1], seven), row));
    b = _mm_add_epi32(b, _mm_mullo_epi32(_mm_and_si128(c[2], seven), plane));
    return b;
}
__attribute__((target("avx2"))) inline __m128i base_voxels(const LinearVolume &vol,
                                                           const __m128i i[3]) {
    const int32_t sy = static_cast<int32_t>(vol.sy), sz = static_cast<int32_t>(vol.sz);
    __m128i b = _mm_add_epi32(i[0], _mm_mullo_epi32(i[1], _mm_set1_epi32(sy)));
    b = _mm_add_epi32(b, _mm_mullo_epi32(i[2], _mm_set1_epi32(sz)));
    return _mm_sub_epi32(b, _mm_set1_epi32(1 + sy + sz));
}

// The samples of the depth steps k0 .. k0 + 3 of U rays: for ray u, t[u]
// holds the four samples, computed side by side with the same operations in
// the same order as sample() (so the same bits), and bit j of inside[u] says
// whether step k0 + j lies in the ray's span and passes the inside test. A
// point outside is read at voxel (1, 1, 1) instead; its sample is not taken.
// The U rays' operations are written interleaved, statement by statement, so
// that the processor overlaps their long chains of dependent operations
// (the conversions, the offsets, the reads and the eight-term sums).
template <int U, class Volume>
__attribute__((target("avx2"))) inline void samples_avx2(const View &v, const Volume &vol,
                                                         Lane *const r[U], int64_t k0,
                                                         __m256d t[U], int inside[U]) {
    const __m256d one = _mm256_set1_pd(1.0);
    const __m256d K = _mm256_add_pd(_mm256_set1_pd(static_cast<double>(k0)),
                                    _mm256_set_pd(3, 2, 1, 0));
    // The steps inside the volume are those of the ray's span: ray_span
    // found exactly the depths whose point passes the inside test, from the
    // same coordinates computed the same way (the depths are below 2^31, so
    // exact as doubles).
    __m256d p[U][3], in[U];
    ZOR_UNROLL
    for (int u = 0; u < U; ++u)
        in[u] = _mm256_and_pd(
            _mm256_cmp_pd(_mm256_set1_pd(static_cast<double>(r[u]->first)), K, _CMP_LE_OQ),
            _mm256_cmp_pd(K, _mm256_set1_pd(static_cast<double>(r[u]->last)), _CMP_LE_OQ));
    ZOR_UNROLL
    for (int j = 0; j < 3; ++j)
        ZOR_UNROLL
        for (int u = 0; u < U; ++u)
            p[u][j] = _mm256_add_pd(_mm256_set1_pd(r[u]->a[j]),
                                    _mm256_mul_pd(_mm256_set1_pd(v.e[2][j]), K));
    __m256d f[U][3], g[U][3];
    __m128i i[U][3];
    ZOR_UNROLL
    for (int j = 0; j < 3; ++j)
        ZOR_UNROLL
        for (int u = 0; u < U; ++u) {
            const __m256d q = _mm256_blendv_pd(one, p[u][j], in[u]);
            i[u][j] = _mm256_cvttpd_epi32(q);
            f[u][j] = _mm256_sub_pd(q, _mm256_cvtepi32_pd(i[u][j]));
            g[u][j] = _mm256_sub_pd(one, f[u][j]);
        }
    // Each 32-bit read holds a voxel and its x neighbour: rows (y, z) =
    // (0, 0), (1, 0), (0, 1), (1, 1) of the cell.
    const ptrdiff_t off[4] = {0, vol.sy, vol.sz, vol.sy + vol.sz};
    __m128i w[U][4];
    ZOR_UNROLL
    for (int u = 0; u < U; ++u) {
        const __m128i b = base_voxels(vol, i[u]);
        const ptrdiff_t at[4] = {_mm_extract_epi32(b, 0), _mm_extract_epi32(b, 1),
                                 _mm_extract_epi32(b, 2), _mm_extract_epi32(b, 3)};
        ZOR_UNROLL
        for (int q = 0; q < 4; ++q) {
            int32_t x[4];
            ZOR_UNROLL
            for (int l = 0; l < 4; ++l) std::memcpy(&x[l], vol.v + at[l] + off[q], sizeof x[l]);
            w[u][q] = _mm_setr_epi32(x[0], x[1], x[2], x[3]);
        }
    }
    ZOR_UNROLL
    for (int u = 0; u < U; ++u) {
        const __m256d gg = _mm256_mul_pd(g[u][0], g[u][1]), fg = _mm256_mul_pd(f[u][0], g[u][1]);
        const __m256d gf = _mm256_mul_pd(g[u][0], f[u][1]), ff = _mm256_mul_pd(f[u][0], f[u][1]);
        const __m256d gz = g[u][2], fz = f[u][2];
        __m256d s = _mm256_mul_pd(_mm256_mul_pd(gg, gz), lo(w[u][0]));
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_mul_pd(fg, gz), hi(w[u][0])));
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_mul_pd(gf, gz), lo(w[u][1])));
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_mul_pd(ff, gz), hi(w[u][1])));
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_mul_pd(gg, fz), lo(w[u][2])));
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_mul_pd(fg, fz), hi(w[u][2])));
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_mul_pd(gf, fz), lo(w[u][3])));
        s = _mm256_add_pd(s, _mm256_mul_pd(_mm256_mul_pd(ff, fz), hi(w[u][3])));
        t[u] = s;
    }
    // The voxel rows the ray's next round will read, requested now: the
    // tile's rays move through the volume along the depth axis, a pattern
    // the processor does not foresee, and each round meets rows no earlier
    // round read. The four rows of the cells at the steps k0 + 5 and k0 + 7
    // are requested; where a step moves each coordinate by at most one voxel
    // (voxel sizes of 1 or more), the rows of the steps between them and the
    // ones before (k0 + 4 lies between the last round's k0 + 3 and k0 + 5)
    // are among them. Addresses are formed as integers; one outside the
    // volume (a step outside it) is never read.
    {
        const __m128d K57 = _mm_add_pd(_mm_set1_pd(static_cast<double>(k0)), _mm_set_pd(7, 5));
        ZOR_UNROLL
        for (int u = 0; u < U; ++u) {
            __m128i c[3];
            ZOR_UNROLL
            for (int j = 0; j < 3; ++j) {
                const __m128d q = _mm_add_pd(_mm_set1_pd(r[u]->a[j]),
                                             _mm_mul_pd(_mm_set1_pd(v.e[2][j]), K57));
                c[j] = _mm_cvttpd_epi32(q);
            }
            const __m128i b = base_voxels(vol, c);
            const uintptr_t base = reinterpret_cast<uintptr_t>(vol.v);
            const uintptr_t at[2] = {uintptr_t(_mm_cvtsi128_si32(b)),
                                     uintptr_t(_mm_extract_epi32(b, 1))};
            ZOR_UNROLL
            for (int q = 0; q < 4; ++q)
                ZOR_UNROLL
                for (int l = 0; l < 2; ++l)
                    _mm_prefetch(reinterpret_cast<const char *>(
                                     base + (at[l] + uintptr_t(off[q])) * sizeof(int16_t)),
                                 _MM_HINT_T0);
        }
    }
    ZOR_UNROLL
    for (int u = 0; u < U; ++u) {
        inside[u] = _mm256_movemask_pd(in[u]);
    }
}

// What ray r does with its four samples t of the steps k0 .. k0 + 3 (see
// samples_avx2); steps outside [first, last] take no sample (before `first`
// the ray has not hit, so they change nothing). False when the ray has ended.
__attribute__((target("avx2"))) inline bool take_avx2(const View &v, Lane &r, int64_t k0,
                                                      __m256d t, int inside) {
    const int64_t left = r.last - k0 + 1;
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
        ZOR_UNROLL
        for (int j = 0; j < 4; ++j)
            if (S > 0) S += s[j];
        r.S = S;
        r.n += 4;
        return S > 0 && left > 4;
    }
    _mm256_store_pd(s, t);
    const int64_t skip = r.first - k0;
    const int from = skip > 0 ? static_cast<int>(skip) : 0;
    const int to = left < 4 ? static_cast<int>(left) : 4;
    for (int j = from; j < to; ++j)
        if (!take(v, r, static_cast<double>(k0 + j), (inside >> j) & 1, s[j])) return false;
    return left > 4;
}

// The group functions of the AVX2 path: the four depth steps k0 .. k0 + 3 of
// one ray, or of two rays side by side.
template <class Volume>
struct GroupAvx2 {
    const View &v;
    const Volume &vol;
    __attribute__((target("avx2"))) bool operator()(Lane &r, int64_t k0) const {
        Lane *const l[1] = {&r};
        __m256d t[1];
        int inside[1];
        samples_avx2<1>(v, vol, l, k0, t, inside);
        return take_avx2(v, r, k0, t[0], inside[0]);
    }
    __attribute__((target("avx2"))) void pair(Lane &a, Lane &b, int64_t k0, bool alive[2]) const {
        Lane *const l[2] = {&a, &b};
        __m256d t[2];
        int inside[2];
        samples_avx2<2>(v, vol, l, k0, t, inside);
        alive[0] = take_avx2(v, a, k0, t[0], inside[0]);
        alive[1] = take_avx2(v, b, k0, t[1], inside[1]);
    }
};

}  // namespace

bool have_avx2() { return __builtin_cpu_supports("avx2"); }

void trace_tile_bricks_avx2(const View &v, const Image &im, const BrickVolume &vol,
                            const CellMax *cm, int r0, int c0) {
    trace_tile(v, im, r0, c0, skip_cold_then(v, cm, GroupAvx2<BrickVolume>{v, vol}));
}

void trace_tile_linear_avx2(const View &v, const Image &im, const LinearVolume &vol,
                            const CellMax *cm, int r0, int c0) {
    trace_tile(v, im, r0, c0, skip_cold_then(v, cm, GroupAvx2<LinearVolume>{v, vol}));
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
void trace_tile_linear_avx2(const View &v, const Image &im, const LinearVolume &vol,
                            const CellMax *cm, int r0, int c0) {
    trace_tile_linear(v, im, vol, cm, r0, c0);
}

}  // namespace zor_render

#endif
