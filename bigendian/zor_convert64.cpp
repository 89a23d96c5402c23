// Byte reversal of eight-byte values. A plain loop: the compiler turns the
// load and bswap of each element into vector shuffles where it can, and the
// bytes are the same on every path.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "zor_bigendian.h"

void zor_SwapBytes64(const void *src, void *dst, size_t count) {
    const auto *s = static_cast<const unsigned char *>(src);
    auto *d = static_cast<unsigned char *>(dst);
    for (size_t i = 0; i < count; ++i) {
        uint64_t v = zor_LoadBE64(s + 8 * i);
        std::memcpy(d + 8 * i, &v, 8);
    }
}

void zor_ConvertDOUBLE(const double *src, double *dst, int32_t count) {
    if (count <= 0) return;
    zor_SwapBytes64(src, dst, static_cast<size_t>(count));
}
