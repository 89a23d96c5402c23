/*
 * Turns big-endian tag payloads into host arrays along two main routes. Raw buffers go through
 * set_raw, which only reverses bytes and packs the tags end to end, while dipole waves and
 * whole-number payload columns go through decode_column, which also widens the values to double;
 * averages have their own scalar loop. Large outputs switch to AVX2 streaming stores, which need
 * 32-byte aligned destinations, so both routes write the unaligned front and the leftover tail
 * with ordinary stores and issue one fence at the end. Byte ranges must have been checked by the
 * caller.
 */
#include "zor_fiff_payloads.h"

#include <cmath>
#include <cstring>

#include "zor_scalar.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define ZOR_HAVE_X86 1
#endif

// The payload starts 16 bytes past the tag position: offset at +16, scale at +20, samples from
// +24. The factor is applied last and so scales the offset as well: a sample of 100 with scale
// 0.5, offset 2 and factor 10 gives 50, then 52, then 520. For n <= 0 nothing is read or written.
void zor_SetAverage(const char *bytes, const double *positions, const double *factors,
                    double *out, int32_t count, int32_t n) {
    if (n <= 0) return;
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = zor_TruncInt(positions[i]);
        double offset = zor_DefineAsSwapFloat(bytes, p + 16);
        double scale = zor_DefineAsSwapFloat(bytes, p + 20);
        double factor = factors[i];
        const char *s = bytes + p + 24;
        // The column start is formed in 64 bits, since i * n can pass the int32 range, as 50000 *
        // 50000 does.
        double *col = out + static_cast<int64_t>(i) * n;
        for (int32_t j = 0; j < n; ++j) {
            // The cast to int16 must come before the widening: the bytes FF FE then give -2
            // instead of 65534.
            double v = static_cast<double>(static_cast<int16_t>(zor_LoadBE16(s + 2 * j)));
            double scaled = v * scale;
            double shifted = scaled + offset;
            col[j] = shifted * factor;
        }
    }
}

namespace {

// Outputs at least this large are written with non-temporal stores: they
// cannot stay in the caches anyway, and streaming them saves reading every
// destination line before it is overwritten.
constexpr int64_t kStreamBytes = int64_t{8} << 20;

#ifdef ZOR_HAVE_X86
// Byte reversal of `count` w-byte elements with 32-byte streaming stores; the
// elements in front of the first 32-byte boundary of `d`, and the tail, go
// through the ordinary swap. `d` is aligned to w, as every host array is.
__attribute__((target("avx2"))) void swap_stream_avx2(const char *s, char *d, size_t count,
                                                      int w) {
    // The AVX2 byte shuffle works within each 16-byte half, so the 16-byte pattern is given twice.
    const __m256i mask =
        w == 2 ? _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14, 1, 0, 3, 2,
                                  5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14)
               : _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12, 3, 2, 1, 0,
                                  7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    auto swap = [w](const char *a, char *b, size_t n) {
        if (w == 2)
            zor_SwapBytes16At(ZOR_SIMD_AVX2, a, b, n);
        else
            zor_SwapBytes32At(ZOR_SIMD_AVX2, a, b, n);
    };
    // Elements to write before d reaches a 32-byte boundary. With d 8 bytes past one and w = 2
    // this is 24 / 2 = 12; the outer mask turns the 32 of an aligned d into 0. The division is
    // exact only because d is aligned to w.
    size_t head = ((32 - (reinterpret_cast<uintptr_t>(d) & 31)) & 31) / static_cast<size_t>(w);
    // A short run may end before the boundary; without this cut, count - head would wrap around as
    // an unsigned value.
    if (head > count) head = count;
    swap(s, d, head);
    size_t bytes = (count - head) * static_cast<size_t>(w), i = 0;
    const char *sp = s + head * w;
    char *dp = d + head * w;
    // The load accepts any source address, but the streaming store faults unless dp + i is a
    // multiple of 32, which head and the step of 32 ensure.
    for (; i + 32 <= bytes; i += 32) {
        __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(sp + i));
        _mm256_stream_si256(reinterpret_cast<__m256i *>(dp + i), _mm256_shuffle_epi8(v, mask));
    }
    // Fewer than 32 bytes remain: at most 15 elements of 2 bytes or 7 of 4.
    swap(sp + i, dp + i, (bytes - i) / static_cast<size_t>(w));
}
#endif

// One raw-buffer join: each tag's samples byte-swapped straight into the row.
template <int W, typename T>
void set_raw(ZorSimdLevel level, const char *bytes, const double *positions, int32_t count,
             T *out) {
    // Streaming is decided once for the whole row, from the summed sizes, so many small tags that
    // together reach 8 MiB stream as well.
    bool stream = false;
#ifdef ZOR_HAVE_X86
    // A destination not aligned to W could never reach a 32-byte boundary in whole elements, so it
    // stays on the ordinary swap.
    if (level >= ZOR_SIMD_AVX2 && reinterpret_cast<uintptr_t>(out) % W == 0) {
        int64_t total = 0;
        for (int32_t i = 0; i < count; ++i) {
            int32_t k = zor_DivInt(zor_DefineAsSwapInt(bytes, zor_TruncInt(positions[i]) + 8), W);
            if (k > 0) total += int64_t{k} * W;
        }
        stream = total >= kStreamBytes;
    }
#endif
    // Next free element of out; 64 bits wide because the counts of all tags add up here.
    int64_t r = 0;
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = zor_TruncInt(positions[i]);
        // A size that is not a multiple of W loses its odd bytes: 7 bytes give 3 samples of 2
        // bytes.
        int32_t k = zor_DivInt(zor_DefineAsSwapInt(bytes, p + 8), W);
        // An empty tag or one with a negative size leaves no gap in the row. A negative k must not
        // reach the swaps, where it would become a huge size_t.
        if (k <= 0) continue;
        auto *dst = reinterpret_cast<char *>(out + r);
#ifdef ZOR_HAVE_X86
        if (stream)
            swap_stream_avx2(bytes + p + 16, dst, static_cast<size_t>(k), W);
        else
#endif
            if (W == 2)
            zor_SwapBytes16At(level, bytes + p + 16, dst, static_cast<size_t>(k));
        else
            zor_SwapBytes32At(level, bytes + p + 16, dst, static_cast<size_t>(k));
        r += k;
    }
#ifdef ZOR_HAVE_X86
    // Streaming stores are weakly ordered; the fence puts them before any later store, such as a
    // flag telling another thread that the row is ready.
    if (stream) _mm_sfence();
#endif
}

}  // namespace

// Any width other than 2 is handled as 4. Float rows can pass through the int32_t form because the
// bytes are only reversed, never converted.
void zor_SetRawAt(ZorSimdLevel level, int32_t width, const char *bytes, const double *positions,
                  int32_t count, void *out) {
    if (width == 2)
        set_raw<2>(level, bytes, positions, count, static_cast<int16_t *>(out));
    else
        set_raw<4>(level, bytes, positions, count, static_cast<int32_t *>(out));
}

void zor_SetRawINT16(const char *bytes, const double *positions, int32_t count, int16_t *out) {
    set_raw<2>(zor_SimdLevel(), bytes, positions, count, out);
}
void zor_SetRawINT32(const char *bytes, const double *positions, int32_t count, int32_t *out) {
    set_raw<4>(zor_SimdLevel(), bytes, positions, count, out);
}
// T becomes float here, but set_raw writes through a char pointer, so no sample is handled as a
// float value and NaN bit patterns survive.
void zor_SetRawSINGLE(const char *bytes, const double *positions, int32_t count, float *out) {
    set_raw<4>(zor_SimdLevel(), bytes, positions, count, out);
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
            // Copying the bits avoids the aliasing violation that reading u through a float
            // pointer would be.
            std::memcpy(&f, &u, 4);
            return static_cast<double>(f);
        }
        default: return static_cast<double>(static_cast<int16_t>(zor_LoadBE16(p)));
    }
}

// Portable loop, and also the tail of decode_avx2. T is a template argument, so the type switch
// inside subzor_value can be settled at compile time.
template <ZorPayloadType T>
void decode_plain(const char *s, double *d, int64_t n) {
    constexpr int w = T == ZOR_PAYLOAD_INT16 ? 2 : 4;
    for (int64_t j = 0; j < n; ++j) d[j] = subzor_value(T, s + w * j);
}

#ifdef ZOR_HAVE_X86
// Eight values per step: a byte shuffle puts them in host order, then the
// exact integer or float widening to double. Unsigned words go through the
// signed conversion with the top bit flipped, and 2^31 added back (exact).
// Four doubles to d: a streaming store (d 32-byte aligned) or a plain one.
template <bool Stream>
__attribute__((target("avx2"))) inline void store(double *d, __m256d v) {
    if (Stream)
        _mm256_stream_pd(d, v);
    else
        _mm256_storeu_pd(d, v);
}

// Each case advances j by eight while eight values remain, then hands the last 0 to 7 to
// decode_plain with s and d moved by the same j. With Stream set, d must be 32-byte aligned if a
// full step runs; steps of eight doubles, 64 bytes, keep it so.
template <bool Stream>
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
                // For 3000000000 the flipped word reads as 852516352, and adding 2147483648
                // restores the value. A small word such as 5 becomes -2147483643 and comes back as
                // 5.
                a = _mm_xor_si128(_mm_shuffle_epi8(a, swap32), top);
                b = _mm_xor_si128(_mm_shuffle_epi8(b, swap32), top);
                store<Stream>(d + j, _mm256_add_pd(_mm256_cvtepi32_pd(a), two31));
                store<Stream>(d + j + 4, _mm256_add_pd(_mm256_cvtepi32_pd(b), two31));
            }
            decode_plain<ZOR_PAYLOAD_UINT32>(s + 4 * j, d + j, n - j);
            break;
        case ZOR_PAYLOAD_INT32:
            for (; j + 8 <= n; j += 8) {
                __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j));
                __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j + 16));
                store<Stream>(d + j, _mm256_cvtepi32_pd(_mm_shuffle_epi8(a, swap32)));
                store<Stream>(d + j + 4, _mm256_cvtepi32_pd(_mm_shuffle_epi8(b, swap32)));
            }
            decode_plain<ZOR_PAYLOAD_INT32>(s + 4 * j, d + j, n - j);
            break;
        case ZOR_PAYLOAD_FLOAT:
            for (; j + 8 <= n; j += 8) {
                __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j));
                __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 4 * j + 16));
                // The cast only relabels the swapped bits as floats; the conversion around it does
                // the widening.
                store<Stream>(d + j,
                                 _mm256_cvtps_pd(_mm_castsi128_ps(_mm_shuffle_epi8(a, swap32))));
                store<Stream>(d + j + 4,
                                 _mm256_cvtps_pd(_mm_castsi128_ps(_mm_shuffle_epi8(b, swap32))));
            }
            decode_plain<ZOR_PAYLOAD_FLOAT>(s + 4 * j, d + j, n - j);
            break;
        default:
            for (; j + 8 <= n; j += 8) {
                // Eight samples fill just 16 bytes, so one load serves both stores: the low four
                // widened integers go first, the high four second.
                __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + 2 * j));
                __m256i w = _mm256_cvtepi16_epi32(_mm_shuffle_epi8(a, swap16));
                store<Stream>(d + j, _mm256_cvtepi32_pd(_mm256_castsi256_si128(w)));
                store<Stream>(d + j + 4, _mm256_cvtepi32_pd(_mm256_extracti128_si256(w, 1)));
            }
            decode_plain<ZOR_PAYLOAD_INT16>(s + 2 * j, d + j, n - j);
            break;
    }
}
// The streaming form: plain values up to the first 32-byte boundary of d.
__attribute__((target("avx2"))) void decode_stream_avx2(ZorPayloadType t, const char *s,
                                                        double *d, int64_t n) {
    const int w = t == ZOR_PAYLOAD_INT16 ? 2 : 4;
    // Doubles to write before the boundary: with d 16 bytes past one, 16 / 8 = 2.
    int64_t head = static_cast<int64_t>(((32 - (reinterpret_cast<uintptr_t>(d) & 31)) & 31) / 8);
    if (reinterpret_cast<uintptr_t>(d) % 8 != 0) head = n;  // not double-aligned: no streaming
    if (head > n) head = n;
    decode_avx2<false>(t, s, d, head);
    // Starts on the boundary, or has nothing left to do when head took all n values.
    decode_avx2<true>(t, s + w * head, d + head, n - head);
}
#endif

}  // namespace

void zor_DecodeToDoubleAt(ZorSimdLevel level, ZorPayloadType t, const char *src, double *dst,
                          int64_t n) {
    if (n <= 0) return;
#ifdef ZOR_HAVE_X86
    if (level >= ZOR_SIMD_AVX2) return decode_avx2<false>(t, src, dst, n);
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

namespace {

// A column of `n` values into `dst`, streamed when the whole output is large.
void decode_column(ZorSimdLevel level, bool stream, ZorPayloadType t, const char *src, double *dst,
                   int64_t n) {
#ifdef ZOR_HAVE_X86
    if (stream && level >= ZOR_SIMD_AVX2) return decode_stream_avx2(t, src, dst, n);
#else
    (void)stream;
#endif
    zor_DecodeToDoubleAt(level, t, src, dst, n);
}

// Called once after the last column, since one fence covers all streaming stores before it. The
// flag may be set although a level below AVX2 kept decode_column on plain stores; the fence then
// changes nothing in the result.
void end_stream(bool stream) {
#ifdef ZOR_HAVE_X86
    if (stream) _mm_sfence();
#else
    (void)stream;
#endif
}

}  // namespace

void zor_SetDipoleWaves(const char *bytes, const double *positions, int32_t count, int32_t n,
                        double *out) {
    if (n <= 0) return;
    ZorSimdLevel level = zor_SimdLevel();
    // Widened before multiplying, so the product is not limited to 32 bits. 1024 values in 1024
    // columns make exactly 8 MiB and already stream.
    const bool stream = int64_t{n} * count * 8 >= kStreamBytes;
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = zor_TruncInt(positions[i]);
        // Each column finds its own unaligned front, since with n not a multiple of 4 the columns
        // start at different distances from a 32-byte boundary.
        decode_column(level, stream, ZOR_PAYLOAD_FLOAT, bytes + p + 16,
                      out + static_cast<int64_t>(i) * n, n);
    }
    end_stream(stream);
}

void zor_SetPayloadColumnsAt(ZorSimdLevel level, ZorPayloadType t, const char *bytes,
                             const double *entries, int32_t count, int32_t n, double *out) {
    if (n <= 0) return;
    const int32_t w = zor_PayloadWidth(t);
    const bool stream = int64_t{n} * count * 8 >= kStreamBytes;
    for (int32_t i = 0; i < count; ++i) {
        double e = entries[i];
        double *col = out + static_cast<int64_t>(i) * n;
        // The fast path needs evenly spaced offsets. An entry of -16.5 with w = 2 shows why a
        // fraction cannot use it: the sums -0.5, 1.5 and 3.5 truncate to 0, 1 and 3, a step of 1
        // and then of 2.
        if (e == std::floor(e)) {
            // A whole-number entry: every sum w * j + (e + 16) is an exact
            // integer, so the values lie back to back from e + 16.
            decode_column(level, stream, t, bytes + zor_TruncInt(e + 16.0), col, n);
        } else {
            // A fraction: the sums round as doubles, and their truncations
            // need not be evenly spaced; each offset is formed as it stands.
            for (int32_t j = 0; j < n; ++j)
                col[j] = subzor_value(t, bytes + zor_TruncInt(zor_PayloadValueAt(e, w, j)));
        }
    }
    end_stream(stream);
}

void zor_SetPayloadColumns(ZorPayloadType t, const char *bytes, const double *entries,
                           int32_t count, int32_t n, double *out) {
    zor_SetPayloadColumnsAt(zor_SimdLevel(), t, bytes, entries, count, n, out);
}
