// Scalar conversions shared by the whole module.
#ifndef ZOR_SCALAR_H
#define ZOR_SCALAR_H

#include <cstdint>

// A double truncated toward zero to a signed 32-bit integer. In C++ the plain
// cast is undefined for NaN, infinities and values outside the int32 range;
// here those have a defined result: NaN gives 0, values at or above 2^31 give
// INT32_MAX, values at or below -2^31 - 1 give INT32_MIN (saturation). For
// every finite value inside the range this is exactly the C truncation.
inline int32_t zor_TruncInt(double v) {
    if (v != v) return 0;
    if (v >= 2147483648.0) return INT32_MAX;
    if (v <= -2147483649.0) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// 32-bit signed integer division truncating toward zero, defined for every
// pair: a zero divisor gives 0 and INT32_MIN / -1 gives INT32_MIN (the value
// two's-complement hardware would wrap to). Callers that care reject those
// operands before calling.
inline int32_t zor_DivInt(int32_t a, int32_t b) {
    if (b == 0) return 0;
    if (b == -1) return static_cast<int32_t>(0u - static_cast<uint32_t>(a));
    return a / b;
}

#endif
