// Big-endian readers and array swaps.
//
// FIFF stores every number most significant byte first; the hosts this module
// runs on are little-endian. The readers assemble a value from its bytes, so
// neither the offset nor the pointer needs any alignment, and they only move
// bytes: float patterns (NaN payloads, -0, subnormals) come back bit for bit.
// They are inline so that the decoders' loops compile to plain loads and
// byte swaps.
#ifndef ZOR_BIGENDIAN_H
#define ZOR_BIGENDIAN_H

#include <cstdint>
#include <cstring>

inline uint32_t zor_LoadBE32(const void *p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return __builtin_bswap32(v);
}

inline uint16_t zor_LoadBE16(const void *p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return __builtin_bswap16(v);
}

// Readers at a byte offset of a byte image. The offset is signed 32-bit and is
// added to the image start as a signed value; callers keep it inside the image.
inline float zor_DefineAsSwapFloat(const char *bytes, int32_t offset) {
    uint32_t u = zor_LoadBE32(bytes + offset);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline int32_t zor_DefineAsSwapInt(const char *bytes, int32_t offset) {
    return static_cast<int32_t>(zor_LoadBE32(bytes + offset));
}
inline uint32_t zor_DefineAsSwapUint(const char *bytes, int32_t offset) {
    return zor_LoadBE32(bytes + offset);
}
inline int16_t zor_DefineAsSwapShort(const char *bytes, int32_t offset) {
    return static_cast<int16_t>(zor_LoadBE16(bytes + offset));
}

// Readers at a pointer.
inline float zor_SwapFloat(const float *p) {
    uint32_t u = zor_LoadBE32(p);
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
inline int32_t zor_SwapInt(const int32_t *p) { return static_cast<int32_t>(zor_LoadBE32(p)); }
inline uint32_t zor_SwapUint(const uint32_t *p) { return zor_LoadBE32(p); }
inline int16_t zor_SwapShort(const int16_t *p) { return static_cast<int16_t>(zor_LoadBE16(p)); }

// Array routines: destination element i is the big-endian value at source
// element i, for i = 0 .. count - 1; nothing happens for a count of 0 or less.
// The source may be unaligned; source and destination do not overlap.
void zor_ConvertFLOAT(const float *src, float *dst, int32_t count);
void zor_ConvertINT32(const int32_t *src, int32_t *dst, int32_t count);
void zor_ConvertUINT32(const uint32_t *src, uint32_t *dst, int32_t count);
void zor_ConvertINT16(const int16_t *src, int16_t *dst, int32_t count);

// The byte-reversing loops behind the array routines, on plain bytes, in each
// instruction-set flavour. `zor_SwapBytes32`/`zor_SwapBytes16` pick the best
// one the processor offers at run time; the others are exposed so that tests
// and benchmarks can run every path. Each reads a block of values before it
// writes it, so dst may also be src itself (the values turned in place); no
// other overlap is allowed.
enum ZorSimdLevel { ZOR_SIMD_PLAIN = 0, ZOR_SIMD_SSSE3 = 1, ZOR_SIMD_AVX2 = 2 };
ZorSimdLevel zor_SimdLevel();  // the best level this processor supports
void zor_SwapBytes32(const void *src, void *dst, size_t count);
void zor_SwapBytes16(const void *src, void *dst, size_t count);
void zor_SwapBytes32At(ZorSimdLevel level, const void *src, void *dst, size_t count);
void zor_SwapBytes16At(ZorSimdLevel level, const void *src, void *dst, size_t count);

// Eight-byte values (float64 samples and matrices): the reader at a pointer,
// the array routine (same rules as the four-byte routines above) and the
// plain byte-reversing loop behind it. Defined in zor_convert64.cpp.
inline uint64_t zor_LoadBE64(const void *p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}
inline double zor_SwapDouble(const double *p) {
    uint64_t u = zor_LoadBE64(p);
    double d;
    std::memcpy(&d, &u, 8);
    return d;
}
void zor_ConvertDOUBLE(const double *src, double *dst, int32_t count);
void zor_SwapBytes64(const void *src, void *dst, size_t count);

#endif
