#include "zor_fiff_payloads.h"

#include <cmath>
#include <cstring>

#include "zor_scalar.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZOR_HAVE_X86 1
#endif

void zor_SetAverage(const char *bytes, const double *positions, const double *factors,
                    double *out, int32_t count, int32_t n) {
    if (n <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = zor_TruncInt(positions[i]);
        double offset = zor_DefineAsSwapFloat(bytes, p + 16);
        double scale = zor_DefineAsSwapFloat(bytes, p + 20);
        double factor = factors[i];
        const char *s = bytes + p + 24;
        double *col = out + static_cast<int64_t>(i) * n;
        for (int32_t j = 0; j < n; ++j) {
            double v = static_cast<double>(static_cast<int16_t>(zor_LoadBE16(s + 2 * j)));
            double scaled = v * scale;
            double shifted = scaled + offset;
            col[j] = shifted * factor;
        }
    }
}

namespace {

// One raw-buffer join: each tag's samples byte-swapped straight into the row.
template <int W, typename T>
void set_raw(const char *bytes, const double *positions, int32_t count, T *out) {
    int64_t r = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = zor_TruncInt(positions[i]);
        int32_t k = zor_DivInt(zor_DefineAsSwapInt(bytes, p + 8), W);
        if (k <= 0) continue;
        if (W == 2)
            zor_SwapBytes16(bytes + p + 16, out + r, static_cast<size_t>(k));
        else
            zor_SwapBytes32(bytes + p + 16, out + r, static_cast<size_t>(k));
        r += k;
    }
}

}  // namespace

void zor_SetRawINT16(const char *bytes, const double *positions, int32_t count, int16_t *out) {
    set_raw<2>(bytes, positions, count, out);
}
void zor_SetRawINT32(const char *bytes, const double *positions, int32_t count, int32_t *out) {
    set_raw<4>(bytes, positions, count, out);
}
void zor_SetRawSINGLE(const char *bytes, const double *positions, int32_t count, float *out) {
    set_raw<4>(bytes, positions, count, out);
}

namespace {

// One value of each type, read big-endian at `p` and converted to double.
inline double subzor_value(ZorPayloadType t, const char *p) {
    switch (t) {
        case ZOR_PAYLOAD_UINT32: return static_cast<double>(zor_LoadBE32(p));
        case ZOR_PAYLOAD_INT32: return static_cast<double>(static_cast<int32_t>(zor_LoadBE32(p)));
        case ZOR_PAYLOAD_FLOAT: {
            uint32_t u = zor_LoadBE32(p);
            float f;
            std::memcpy(&f, &u, 4);
            return static_cast<double>(f);
        }
        default: return static_cast<double>(static_cast<int16_t>(zor_LoadBE16(p)));
    }
}

template <ZorPayloadType T>
void decode_plain(const char *s, double *d, int64_t n) {
    constexpr int w = T == ZOR_PAYLOAD_INT16 ? 2 : 4;
    for (int64_t j = 0; j < n; ++j) d[j] = subzor_value(T, s + w * j);
}

#ifdef ZOR_HAVE_X86
// Eight values per step: a byte shuffle puts them in host order, then the
// exact integer or float widening to double. Unsigned words go through the
// signed conversion with the top bit flipped, and 2^31 added back (exact).
__attribute__((target("avx2"))) void decode_avx2(ZorPayloadType t, const char *s, double *d,
                                                 int64_t n) {
    const __m128i swap32 = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    const __m128i swap16 = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    const __m128i top = _mm_set1_epi32(INT32_MIN);
    const __m256d two31 = _mm256_set1_pd(2147483648.0);
    int64_t j = 0;
    switch (t) {
        case ZOR_PAYLOAD_UINT32:
            for (; j + 8 <= n; j += 8) {
                __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j));
                __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j + 16));
                a = _mm_xor_si128(_mm_shuffle_epi8(a, swap32), top);
                b = _mm_xor_si128(_mm_shuffle_epi8(b, swap32), top);
                _mm256_storeu_pd(d + j, _mm256_add_pd(_mm256_cvtepi32_pd(a), two31));
                _mm256_storeu_pd(d + j + 4, _mm256_add_pd(_mm256_cvtepi32_pd(b), two31));
            }
            decode_plain<ZOR_PAYLOAD_UINT32>(s + 4 * j, d + j, n - j);
            break;
        case ZOR_PAYLOAD_INT32:
            for (; j + 8 <= n; j += 8) {
                __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j));
                __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j + 16));
                _mm256_storeu_pd(d + j, _mm256_cvtepi32_pd(_mm_shuffle_epi8(a, swap32)));
                _mm256_storeu_pd(d + j + 4, _mm256_cvtepi32_pd(_mm_shuffle_epi8(b, swap32)));
            }
            decode_plain<ZOR_PAYLOAD_INT32>(s + 4 * j, d + j, n - j);
            break;
        case ZOR_PAYLOAD_FLOAT:
            for (; j + 8 <= n; j += 8) {
                __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j));
                __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j + 16));
                _mm256_storeu_pd(d + j,
                                 _mm256_cvtps_pd(_mm_castsi128_ps(_mm_shuffle_epi8(a, swap32))));
                _mm256_storeu_pd(d + j + 4,
                                 _mm256_cvtps_pd(_mm_castsi128_ps(_mm_shuffle_epi8(b, swap32))));
            }
            decode_plain<ZOR_PAYLOAD_FLOAT>(s + 4 * j, d + j, n - j);
            break;
        default:
            for (; j + 8 <= n; j += 8) {
                __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * j));
                __m256i w = _mm256_cvtepi16_epi32(_mm_shuffle_epi8(a, swap16));
                _mm256_storeu_pd(d + j, _mm256_cvtepi32_pd(_mm256_castsi256_si128(w)));
                _mm256_storeu_pd(d + j + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(w, 1)));
            }
            decode_plain<ZOR_PAYLOAD_INT16>(s + 2 * j, d + j, n - j);
            break;
    }
}
#endif

}  // namespace

void zor_DecodeToDoubleAt(ZorSimdLevel level, ZorPayloadType t, const char *src, double *dst,
                          int64_t n) {
    if (n <= 0) return;
#ifdef ZOR_HAVE_X86
    if (level >= ZOR_SIMD_AVX2) return decode_avx2(t, src, dst, n);
#else
    (void)level;
#endif
    switch (t) {
        case ZOR_PAYLOAD_UINT32: return decode_plain<ZOR_PAYLOAD_UINT32>(src, dst, n);
        case ZOR_PAYLOAD_INT32: return decode_plain<ZOR_PAYLOAD_INT32>(src, dst, n);
        case ZOR_PAYLOAD_FLOAT: return decode_plain<ZOR_PAYLOAD_FLOAT>(src, dst, n);
        default: return decode_plain<ZOR_PAYLOAD_INT16>(src, dst, n);
    }
}

void zor_DecodeToDouble(ZorPayloadType t, const char *src, double *dst, int64_t n) {
    zor_DecodeToDoubleAt(zor_SimdLevel(), t, src, dst, n);
}

void zor_SetDipoleWaves(const char *bytes, const double *positions, int32_t count, int32_t n,
                        double *out) {
    if (n <= 0) return;
    ZorSimdLevel level = zor_SimdLevel();
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = zor_TruncInt(positions[i]);
        zor_DecodeToDoubleAt(level, ZOR_PAYLOAD_FLOAT, bytes + p + 16,
                             out + static_cast<int64_t>(i) * n, n);
    }
}

void zor_SetPayloadColumnsAt(ZorSimdLevel level, ZorPayloadType t, const char *bytes,
                             const double *entries, int32_t count, int32_t n, double *out) {
    if (n <= 0) return;
    const int32_t w = zor_PayloadWidth(t);
    for (int32_t i = 0; i < count; ++i) {
        double e = entries[i];
        double *col = out + static_cast<int64_t>(i) * n;
        if (e == std::floor(e)) {
            // A whole-number entry: every sum w * j + (e + 16) is an exact
            // integer, so the values lie back to back from e + 16.
            zor_DecodeToDoubleAt(level, t, bytes + zor_TruncInt(e + 16.0), col, n);
        } else {
            // A fraction: the sums round as doubles, and their truncations
            // need not be evenly spaced; each offset is formed as it stands.
            for (int32_t j = 0; j < n; ++j)
                col[j] = subzor_value(t, bytes + zor_TruncInt(zor_PayloadValueAt(e, w, j)));
        }
    }
}

void zor_SetPayloadColumns(ZorPayloadType t, const char *bytes, const double *entries,
                           int32_t count, int32_t n, double *out) {
    zor_SetPayloadColumnsAt(zor_SimdLevel(), t, bytes, entries, count, n, out);
}
