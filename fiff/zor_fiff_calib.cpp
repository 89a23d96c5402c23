// Raw samples to calibrated doubles. The plain path is one loop per sample
// type; on AVX2 the all-channel case swaps, widens and scales four values a
// step. Both round the one multiplication the same way, so every path gives
// the same doubles.
#include "zor_fiff_calib.h"

#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Guards the AVX2 kernels below and the branch in calib that picks them; elsewhere only the plain
// loops are built.
#define ZOR_HAVE_X86 1
#endif

// On false *out is left as it was, so a caller has to test the result before using it.
bool zor_SampleTypeOfFiff(int32_t fiff_type, ZorSampleType *out) {
    namespace k = zor_kind::type;
    switch (fiff_type) {
        case k::short_:
        case k::dau_pack16:
            *out = ZOR_SAMPLE_INT16;
            return true;
        case k::int_:
            *out = ZOR_SAMPLE_INT32;
            return true;
        case k::float_:
            *out = ZOR_SAMPLE_FLOAT;
            return true;
        case k::double_:
            *out = ZOR_SAMPLE_DOUBLE;
            return true;
        default:
            return false;
    }
}

namespace {

// One big-endian value at p, widened exactly to double.
template <ZorSampleType T>
inline double load(const char *p);
template <>
inline double load<ZOR_SAMPLE_INT16>(const char *p) {
    // The cast to int16_t comes before the widening so that the sign survives: the bytes FF FE
    // give -2, not 65534.
    return static_cast<double>(static_cast<int16_t>(zor_LoadBE16(p)));
}
template <>
inline double load<ZOR_SAMPLE_INT32>(const char *p) {
    return static_cast<double>(static_cast<int32_t>(zor_LoadBE32(p)));
}
template <>
inline double load<ZOR_SAMPLE_FLOAT>(const char *p) {
    uint32_t u = zor_LoadBE32(p);
    float f;
    // The swapped word already holds the float's bits; copying them reinterprets the value without
    // converting it or breaking the aliasing rules.
    std::memcpy(&f, &u, 4);
    return static_cast<double>(f);
}
template <>
inline double load<ZOR_SAMPLE_DOUBLE>(const char *p) {
    uint64_t u = zor_LoadBE64(p);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}

// Samples lie one after another in src, nchan values each, and fill one column of npick values
// each in out. cals goes by output row, not by channel: with picks {4, 1}, o[0] is channel 4 times
// cals[0] and o[1] is channel 1 times cals[1]. Picks are 0-based and must be below nchan, as
// nothing checks them here.
template <ZorSampleType T>
void calib_plain(const char *src, int64_t nsamp, int32_t nchan, const int32_t *picks,
                 const double *cals, int32_t npick, double *out) {
    constexpr int64_t w = zor_SampleWidth(T);
    const int64_t stride = w * nchan;
    for (int64_t j = 0; j < nsamp; ++j) {
        const char *s = src + j * stride;
        double *o = out + j * npick;
        if (picks) {
            for (int32_t r = 0; r < npick; ++r) o[r] = load<T>(s + w * picks[r]) * cals[r];
        } else {
            for (int32_t r = 0; r < npick; ++r) o[r] = load<T>(s + w * r) * cals[r];
        }
    }
}

#ifdef ZOR_HAVE_X86
// Four values of channels c .. c + 3 of one sample, widened to double.
template <ZorSampleType T>
__attribute__((target("avx2"))) inline __m256d load4(const char *p);
template <>
__attribute__((target("avx2"))) inline __m256d load4<ZOR_SAMPLE_INT16>(const char *p) {
    // Swaps the two bytes of each of four values; the -1 entries zero the upper half. The load
    // takes just 8 bytes, so it never reads past the four values.
    const __m128i mask = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, -1, -1, -1, -1, -1, -1, -1, -1);
    __m128i v = _mm_loadl_epi64(reinterpret_cast<const __m128i *>(p));
    v = _mm_shuffle_epi8(v, mask);
    // Sign-extends to 32 bits first, then converts; both steps are exact, as in the scalar load.
    return _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(v));
}
template <>
__attribute__((target("avx2"))) inline __m256d load4<ZOR_SAMPLE_INT32>(const char *p) {
    const __m128i mask = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    return _mm256_cvtepi32_pd(_mm_shuffle_epi8(v, mask));
}
template <>
__attribute__((target("avx2"))) inline __m256d load4<ZOR_SAMPLE_FLOAT>(const char *p) {
    const __m128i mask = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
    // The cast only relabels the swapped bits as floats; the conversion around it is what widens
    // them.
    return _mm256_cvtps_pd(_mm_castsi128_ps(_mm_shuffle_epi8(v, mask)));
}
template <>
__attribute__((target("avx2"))) inline __m256d load4<ZOR_SAMPLE_DOUBLE>(const char *p) {
    // The 256-bit shuffle works within each 128-bit half, so the indices run 0 to 15 twice and
    // each double stays in its own place.
    const __m256i mask = _mm256_setr_epi8(7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8,
                                          7, 6, 5, 4, 3, 2, 1, 0, 15, 14, 13, 12, 11, 10, 9, 8);
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(p));
    return _mm256_castsi256_pd(_mm256_shuffle_epi8(v, mask));
}

// The target attribute lets this be built without AVX2 enabled for the whole file, so it may be
// called only once the CPU is known to have it. It takes no npick: each sample gives nchan values.
template <ZorSampleType T>
__attribute__((target("avx2"))) void calib_avx2(const char *src, int64_t nsamp, int32_t nchan,
                                                const double *cals, double *out) {
    constexpr int64_t w = zor_SampleWidth(T);
    const int64_t stride = w * nchan;
    // The largest multiple of 4 within nchan: 306 channels give 304 in vectors and two through the
    // scalar load. Stopping there keeps the vector loads and stores inside the sample.
    const int32_t body = nchan & ~3;
    for (int64_t j = 0; j < nsamp; ++j) {
        const char *s = src + j * stride;
        double *o = out + j * nchan;
        int32_t c = 0;
        for (; c < body; c += 4) {
            __m256d v = _mm256_mul_pd(load4<T>(s + w * c), _mm256_loadu_pd(cals + c));
            _mm256_storeu_pd(o + c, v);
        }
        for (; c < nchan; ++c) o[c] = load<T>(s + w * c) * cals[c];
    }
}
#endif

template <ZorSampleType T>
void calib(ZorSimdLevel level, const char *src, int64_t nsamp, int32_t nchan,
           const int32_t *picks, const double *cals, int32_t npick, double *out) {
#ifdef ZOR_HAVE_X86
    // Without picks, npick must equal nchan: this path steps out by nchan a sample, the plain one
    // by npick. With picks the channels need not be adjacent, so they take the plain loop at any
    // level.
    if (!picks && level >= ZOR_SIMD_AVX2) return calib_avx2<T>(src, nsamp, nchan, cals, out);
#else
    (void)level;
#endif
    calib_plain<T>(src, nsamp, nchan, picks, cals, npick, out);
}

// Within a block the source runs row after row, ncol values each, and the output column after
// column, so each block is transposed while it is scaled by its row's factor. With nrow = 2 and
// ncol = 3, source value 4 (row 1, column 1) goes to o[3].
template <ZorSampleType T>
void blocks(const char *src, int64_t nblock, int32_t nrow, int64_t ncol, const double *cals,
            double *out) {
    constexpr int64_t w = zor_SampleWidth(T);
    const int64_t per = static_cast<int64_t>(nrow) * ncol;
    for (int64_t b = 0; b < nblock; ++b) {
        const char *s = src + w * b * per;
        double *o = out + b * per;
        for (int32_t r = 0; r < nrow; ++r) {
            const char *row = s + w * r * ncol;
            const double c = cals[r];
            for (int64_t j = 0; j < ncol; ++j) o[j * nrow + r] = load<T>(row + w * j) * c;
        }
    }
}

}  // namespace

void zor_SetCalibratedBlocks(ZorSampleType t, const char *src, int64_t nblock, int32_t nrow,
                             int64_t ncol, const double *cals, double *out) {
    if (nblock <= 0 || nrow <= 0 || ncol <= 0) return;
    // The type is chosen once out here, so the loops inside carry no test per value.
    switch (t) {
        case ZOR_SAMPLE_INT16: return blocks<ZOR_SAMPLE_INT16>(src, nblock, nrow, ncol, cals, out);
        case ZOR_SAMPLE_INT32: return blocks<ZOR_SAMPLE_INT32>(src, nblock, nrow, ncol, cals, out);
        case ZOR_SAMPLE_FLOAT: return blocks<ZOR_SAMPLE_FLOAT>(src, nblock, nrow, ncol, cals, out);
        case ZOR_SAMPLE_DOUBLE: return blocks<ZOR_SAMPLE_DOUBLE>(src, nblock, nrow, ncol, cals, out);
    }
}

// The level is taken as given and not checked against the CPU: asking for AVX2 where it is missing
// would run instructions the machine lacks. A lower level forces the plain loop, with the same
// results.
void zor_SetCalibratedAt(ZorSimdLevel level, ZorSampleType t, const char *src, int64_t nsamp,
                         int32_t nchan, const int32_t *picks, const double *cals, int32_t npick,
                         double *out) {
    if (nsamp <= 0 || npick <= 0) return;
    switch (t) {
        case ZOR_SAMPLE_INT16:
            return calib<ZOR_SAMPLE_INT16>(level, src, nsamp, nchan, picks, cals, npick, out);
        case ZOR_SAMPLE_INT32:
            return calib<ZOR_SAMPLE_INT32>(level, src, nsamp, nchan, picks, cals, npick, out);
        case ZOR_SAMPLE_FLOAT:
            return calib<ZOR_SAMPLE_FLOAT>(level, src, nsamp, nchan, picks, cals, npick, out);
        case ZOR_SAMPLE_DOUBLE:
            return calib<ZOR_SAMPLE_DOUBLE>(level, src, nsamp, nchan, picks, cals, npick, out);
    }
}

void zor_SetCalibrated(ZorSampleType t, const char *src, int64_t nsamp, int32_t nchan,
                       const int32_t *picks, const double *cals, int32_t npick, double *out) {
    // Asked for once, on the first call, and kept for the life of the process; the language makes
    // this initialisation safe when several threads arrive together.
    static const ZorSimdLevel level = zor_SimdLevel();
    zor_SetCalibratedAt(level, t, src, nsamp, nchan, picks, cals, npick, out);
}
