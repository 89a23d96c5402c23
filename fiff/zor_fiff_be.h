// Big-endian stores of 2, 4 and 8 bytes: the one place the writers' kernels
// (zor_fiff_encode.cpp, zor_fiff_tags.cpp) put a value in FIFF byte order.
#ifndef ZOR_FIFF_BE_H
#define ZOR_FIFF_BE_H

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

#endif
