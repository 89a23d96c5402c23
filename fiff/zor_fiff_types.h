// What a FIFF tag type says about its payload: for a plain element type,
// the bytes one value takes and how they code it; for any type, how its
// high 16 bits code a matrix. Each rule is written here once: the module's
// kernels, the engine's decoders and, through the engine's table of kinds
// (engine/zor_info_kinds.h), the toolbox's readers and writers take them
// from this header.
#ifndef ZOR_FIFF_TYPES_H
#define ZOR_FIFF_TYPES_H

#include <cstdint>

#include "zor_fiff_kinds.h"

// How the big-endian bytes of one value code it.
enum class ZorElemCoding : int32_t {
    kNone = 0,       // not a plain element type
    kUnsigned = 1,   // an unsigned integer
    kSigned = 2,     // a two's complement integer
    kFloat = 3       // an IEEE 754 binary float
};

struct ZorElemType {
    int32_t width;   // bytes a value, 0 for a type that is not a plain element
    ZorElemCoding coding;
};

// The plain element types: byte (1, unsigned), short and 16-bit packed
// (2, signed), ushort (2, unsigned), int and Julian day (4, signed), uint
// (4, unsigned), float (4) and double (8). Any other type, a matrix type
// among them, is {0, kNone}.
constexpr ZorElemType zor_ElemType(int32_t type) {
    namespace t = zor_kind::type;
    switch (type) {
        case t::byte: return {1, ZorElemCoding::kUnsigned};
        case t::short_:
        case t::dau_pack16: return {2, ZorElemCoding::kSigned};
        case t::ushort: return {2, ZorElemCoding::kUnsigned};
        case t::int_:
        case t::julian: return {4, ZorElemCoding::kSigned};
        case t::uint: return {4, ZorElemCoding::kUnsigned};
        case t::float_: return {4, ZorElemCoding::kFloat};
        case t::double_: return {8, ZorElemCoding::kFloat};
        default: return {0, ZorElemCoding::kNone};
    }
}

// How a tag type codes its values: the high 16 bits are 0 for plain values,
// the matrix flag for a dense matrix, the flag plus 16 or 32 for a sparse
// matrix stored by columns or by rows; anything else (a negative type, say)
// is none of these. The low 16 bits of a matrix type are its element type.
enum class ZorMatrixCoding { kPlain, kDense, kColumns, kRows, kOther };
constexpr ZorMatrixCoding zor_MatrixCoding(int32_t type) {
    const uint32_t high = static_cast<uint32_t>(type) >> 16;
    const uint32_t dense = static_cast<uint32_t>(zor_kind::type::matrix) >> 16;
    if (type >= 0 && high == 0) return ZorMatrixCoding::kPlain;
    if (high == dense) return ZorMatrixCoding::kDense;
    if (high == dense + 16) return ZorMatrixCoding::kColumns;
    if (high == dense + 32) return ZorMatrixCoding::kRows;
    return ZorMatrixCoding::kOther;
}
constexpr int32_t zor_MatrixElemType(int32_t type) { return type & 0xFFFF; }

#endif
