// Whole-array byte reversal. Host compilers add no -march flag, so the
// baseline build only knows SSE2; the SSSE3 and AVX2 loops are compiled with
// per-function target attributes and chosen at run time from what the
// processor reports. Every path gives the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zor_bigendian.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// Guards the vector loops and the branches that call them alike, so on other processors just the
// plain loops are built and the level argument has no effect.
#define ZOR_HAVE_X86 1
#endif

namespace {

// n counts values, not bytes. On a little-endian host the bytes 01 02 03 04 load and swap to
// 0x01020304, which is stored as 04 03 02 01. Going through memcpy lets s and d have any
// alignment.
void swap32_plain(const unsigned char *s, unsigned char *d, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t v = zor_LoadBE32(s + 4 * i);
        std::memcpy(d + 4 * i, &v, 4);
    }
}

void swap16_plain(const unsigned char *s, unsigned char *d, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        uint16_t v = zor_LoadBE16(s + 2 * i);
        std::memcpy(d + 2 * i, &v, 2);
    }
}

#ifdef ZOR_HAVE_X86
// Applies mask to each 16-byte vector and knows nothing of the element width, which lies in the
// mask alone. bytes must be a multiple of 16: a shorter rest is left unwritten, so the callers
// round down and finish with a plain loop.
__attribute__((target("ssse3"))) void swap_ssse3(const unsigned char *s, unsigned char *d,
                                                 size_t bytes, __m128i mask) {
    size_t i = 0;
    // Written as i + 64 <= bytes because bytes - 64 would wrap around for an unsigned size below
    // 64.
    for (; i + 64 <= bytes; i += 64) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 16));
        __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 32));
        __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i + 48));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_shuffle_epi8(a, mask));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i + 16), _mm_shuffle_epi8(b, mask));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i + 32), _mm_shuffle_epi8(c, mask));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i + 48), _mm_shuffle_epi8(e, mask));
    }
    // Takes the up to three vectors the unrolled loop leaves: 112 bytes are one pass of 64 and
    // three of 16.
    for (; i + 16 <= bytes; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(d + i), _mm_shuffle_epi8(a, mask));
    }
}

// The 32-byte counterpart of swap_ssse3; bytes must be a multiple of 32.
__attribute__((target("avx2"))) void swap_avx2(const unsigned char *s, unsigned char *d,
                                               size_t bytes, __m256i mask) {
    size_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + 32));
        __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + 64));
        __m256i e = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i + 96));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), _mm256_shuffle_epi8(a, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i + 32), _mm256_shuffle_epi8(b, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i + 64), _mm256_shuffle_epi8(c, mask));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i + 96), _mm256_shuffle_epi8(e, mask));
    }
    for (; i + 32 <= bytes; i += 32) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(s + i));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(d + i), _mm256_shuffle_epi8(a, mask));
    }
}

__attribute__((target("ssse3"))) void swap32_ssse3(const unsigned char *s, unsigned char *d,
                                                   size_t n) {
    // Output byte j is source byte mask[j], so 3, 2, 1, 0 reverses the first value and each later
    // group of four does the same for the next.
    const __m128i mask = _mm_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    // Rounds down to whole vectors: 7 values are 28 bytes, head is 16, and the plain loop swaps
    // the last 3 values.
    size_t bytes = n * 4, head = bytes & ~static_cast<size_t>(15);
    swap_ssse3(s, d, head, mask);
    swap32_plain(s + head, d + head, (bytes - head) / 4);
}

__attribute__((target("ssse3"))) void swap16_ssse3(const unsigned char *s, unsigned char *d,
                                                   size_t n) {
    const __m128i mask = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    size_t bytes = n * 2, head = bytes & ~static_cast<size_t>(15);
    swap_ssse3(s, d, head, mask);
    swap16_plain(s + head, d + head, (bytes - head) / 2);
}

__attribute__((target("avx2"))) void swap32_avx2(const unsigned char *s, unsigned char *d,
                                                 size_t n) {
    // The 256-bit shuffle works on its two 16-byte halves separately, with indices counted from
    // the start of each half, so the pattern is repeated instead of running on to 31.
    const __m256i mask = _mm256_setr_epi8(3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12,
                                          3, 2, 1, 0, 7, 6, 5, 4, 11, 10, 9, 8, 15, 14, 13, 12);
    size_t bytes = n * 4, head = bytes & ~static_cast<size_t>(31);
    swap_avx2(s, d, head, mask);
    swap32_plain(s + head, d + head, (bytes - head) / 4);
}

__attribute__((target("avx2"))) void swap16_avx2(const unsigned char *s, unsigned char *d,
                                                 size_t n) {
    const __m256i mask = _mm256_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14,
                                          1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    // With 21 values there are 42 bytes: head is 32 and 5 values are left for the plain loop,
    // which gets at most 15.
    size_t bytes = n * 2, head = bytes & ~static_cast<size_t>(31);
    swap_avx2(s, d, head, mask);
    swap16_plain(s + head, d + head, (bytes - head) / 2);
}
#endif

}  // namespace

// The widest set is tested first, since a processor with AVX2 also reports SSSE3.
ZorSimdLevel zor_SimdLevel() {
#ifdef ZOR_HAVE_X86
    if (__builtin_cpu_supports("avx2")) return ZOR_SIMD_AVX2;
    if (__builtin_cpu_supports("ssse3")) return ZOR_SIMD_SSSE3;
#endif
    return ZOR_SIMD_PLAIN;
}

// The level is used as given, without asking the processor, so it must not exceed what
// zor_SimdLevel() returns; otherwise unsupported instructions would be executed.
void zor_SwapBytes32At(ZorSimdLevel level, const void *src, void *dst, size_t count) {
    auto *s = static_cast<const unsigned char *>(src);
    auto *d = static_cast<unsigned char *>(dst);
#ifdef ZOR_HAVE_X86
    // These comparisons rely on the enum values rising with vector width and must run from highest
    // to lowest.
    if (level >= ZOR_SIMD_AVX2) return swap32_avx2(s, d, count);
    if (level >= ZOR_SIMD_SSSE3) return swap32_ssse3(s, d, count);
#else
    (void)level;
#endif
    swap32_plain(s, d, count);
}

void zor_SwapBytes16At(ZorSimdLevel level, const void *src, void *dst, size_t count) {
    auto *s = static_cast<const unsigned char *>(src);
    auto *d = static_cast<unsigned char *>(dst);
#ifdef ZOR_HAVE_X86
    if (level >= ZOR_SIMD_AVX2) return swap16_avx2(s, d, count);
    if (level >= ZOR_SIMD_SSSE3) return swap16_ssse3(s, d, count);
#else
    (void)level;
#endif
    swap16_plain(s, d, count);
}

void zor_SwapBytes32(const void *src, void *dst, size_t count) {
    zor_SwapBytes32At(zor_SimdLevel(), src, dst, count);
}

void zor_SwapBytes16(const void *src, void *dst, size_t count) {
    zor_SwapBytes16At(zor_SimdLevel(), src, dst, count);
}

void zor_ConvertFLOAT(const float *src, float *dst, int32_t count) {
    // The test has to precede the cast: a count of -1 would become a huge size_t.
    if (count > 0) zor_SwapBytes32(src, dst, static_cast<size_t>(count));
}
void zor_ConvertINT32(const int32_t *src, int32_t *dst, int32_t count) {
    if (count > 0) zor_SwapBytes32(src, dst, static_cast<size_t>(count));
}
void zor_ConvertUINT32(const uint32_t *src, uint32_t *dst, int32_t count) {
    if (count > 0) zor_SwapBytes32(src, dst, static_cast<size_t>(count));
}
void zor_ConvertINT16(const int16_t *src, int16_t *dst, int32_t count) {
    if (count > 0) zor_SwapBytes16(src, dst, static_cast<size_t>(count));
}
