// Big-endian stores of 2, 4 and 8 bytes: the one place the writers' kernels
// (zor_fiff_encode.cpp, zor_fiff_tags.cpp) put a value in FIFF byte order;
// and a double as the writers store it in a float or an int32.
#ifndef ZOR_FIFF_BE_H
#define ZOR_FIFF_BE_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>

inline void zor_PutBe16(uint8_t *p, uint16_t v) {
    v = static_cast<uint16_t>(v << 8 | v >> 8);
    std::memcpy(p, &v, 2);
}
inline void zor_PutBe32(uint8_t *p, uint32_t v) {
    v = __builtin_bswap32(v);
    std::memcpy(p, &v, 4);
}
inline void zor_PutBe64(uint8_t *p, uint64_t v) {
    v = __builtin_bswap64(v);
    std::memcpy(p, &v, 8);
}

// A double as a float's bits: nearest, ties to even, a finite value past the
// largest float's rounding limit becoming an infinity (the plain conversion
// is undefined there).
inline uint32_t zor_FloatBits(double v) {
    float f;
    const double a = std::fabs(v);
    const double limit = static_cast<double>(FLT_MAX) + 0x1p103;   // FLT_MAX + half its ulp
    if (a <= static_cast<double>(FLT_MAX)) f = static_cast<float>(v);   // most values: one comparison
    else if (std::isfinite(v) && a >= limit) f = v > 0 ? HUGE_VALF : -HUGE_VALF;
    else if (std::isfinite(v)) f = v > 0 ? FLT_MAX : -FLT_MAX;
    else f = static_cast<float>(v);   // an infinity or NaN
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// A double as an int32's bits as the host's int32() makes it: the nearest
// whole number (halves away from zero), saturated at the type's bounds, NaN
// giving 0.
inline uint32_t zor_Int32Bits(double v) {
    if (v > -2147483648.0 && v < 2147483648.0) {   // most values are whole already: no rounding call
        const int64_t i = static_cast<int64_t>(v);
        if (static_cast<double>(i) == v) return static_cast<uint32_t>(static_cast<int32_t>(i));
    }
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r <= -2147483648.0) return 0x80000000u;
    if (r >= 2147483647.0) return 0x7FFFFFFFu;
    return static_cast<uint32_t>(static_cast<int32_t>(r));
}

#endif
