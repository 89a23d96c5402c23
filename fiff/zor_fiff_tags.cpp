// The small writers' tags (zor_fiff_tags.h): sizes checked in one pass, the
// bytes written in a second.
#include "zor_fiff_tags.h"

#include <cfloat>
#include <cmath>
#include <cstring>

#include "zor_fiff_be.h"
#include "zor_fiff_types.h"

namespace {

namespace t = zor_kind::type;

constexpr int64_t kHeader = 16;
constexpr int64_t kMaxPayload = 2147483647;   // a tag's size is an int32
constexpr int32_t kMaxDims = 64;

// A double rounded to the nearest whole number (halves away from zero) and
// held in lo .. hi; NaN gives 0.
int64_t host_round(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v)) return 0;
    const double r = std::round(v);
    if (r <= static_cast<double>(lo)) return lo;
    if (r >= static_cast<double>(hi)) return hi;
    return static_cast<int64_t>(r);
}
uint32_t as_int32(double v) { return zor_Int32Bits(v); }
uint16_t as_int16(double v) {
    return static_cast<uint16_t>(static_cast<int16_t>(host_round(v, INT16_MIN, INT16_MAX)));
}
uint32_t as_float(double v) { return zor_FloatBits(v); }
uint64_t as_double(double v) {
    uint64_t u;
    std::memcpy(&u, &v, 8);
    return u;
}

// The bytes one element of a plain element type takes in a tag, 0 for a
// type these tags do not write.
int64_t elem_width(int64_t type) {
    switch (type) {
        case t::int_:
        case t::julian:
        case t::float_: return 4;
        case t::short_: return 2;
        case t::double_: return 8;
        default: return 0;
    }
}

// A matrix's trailer read from the end of its n values: its dims in the
// trailer's order (dn ... d1) in dims, their count in *nd; false when the
// values are no array of that trailer.
bool matrix_trailer(const double *v, int64_t n, int64_t dims[kMaxDims], int32_t *nd) {
    if (n < 1) return false;
    const double last = v[n - 1];
    if (!(last >= 1 && last <= kMaxDims) || std::trunc(last) != last) return false;
    const int32_t d = static_cast<int32_t>(last);
    if (n < d + 1) return false;
    double count = 1;
    for (int32_t k = 0; k < d; ++k) {
        const double x = v[n - 1 - d + k];
        if (!(x >= 0 && x <= kMaxPayload) || std::trunc(x) != x) return false;
        dims[k] = static_cast<int64_t>(x);
        count *= x;
    }
    if (count != static_cast<double>(n - 1 - d)) return false;
    *nd = d;
    return true;
}

// A column-compressed matrix's parts read from its n values (the values,
// their 0-based rows, the ncol + 1 column starts, then nnz, rows, columns
// and 2): false when they are not that.
bool sparse_trailer(const double *v, int64_t n, int64_t *nnz, int64_t *ncol) {
    if (n < 5 || v[n - 1] != 2) return false;
    for (int64_t k = n - 4; k < n - 1; ++k)
        if (!(v[k] >= 0 && v[k] <= kMaxPayload) || std::trunc(v[k]) != v[k]) return false;
    *nnz = static_cast<int64_t>(v[n - 4]);
    *ncol = static_cast<int64_t>(v[n - 2]);
    // The sizes of a tag: 4 bytes each value, within its int32 size.
    if (2 * *nnz + *ncol + 5 > kMaxPayload / 4) return false;
    return n == 2 * *nnz + *ncol + 5;
}

// The payload bytes of tag (type, its n values), or -1 with *why set.
int64_t payload_size(int64_t type, const double *v, int64_t n, const char **why) {
    if (type < INT32_MIN || type > INT32_MAX) {
        *why = "its type is not a FIFF type";
        return -1;
    }
    const int32_t ty = static_cast<int32_t>(type);
    if (zor_MatrixCoding(ty) == ZorMatrixCoding::kColumns) {
        int64_t nnz = 0, ncol = 0;
        if (zor_MatrixElemType(ty) != t::float_) {
            *why = "sparse matrices of that element type are not written";
            return -1;
        }
        if (!sparse_trailer(v, n, &nnz, &ncol)) {
            *why = "its values are not a column-compressed matrix followed by its trailer (nnz, rows, columns, 2)";
            return -1;
        }
        return 4 * (2 * nnz + ncol + 1 + 4);
    }
    if (zor_MatrixCoding(ty) == ZorMatrixCoding::kDense) {
        const int64_t w = elem_width(zor_MatrixElemType(ty));
        int64_t dims[kMaxDims];
        int32_t nd = 0;
        if (w == 0 || zor_MatrixElemType(ty) == t::julian) {
            *why = "matrices of that element type are not written";
            return -1;
        }
        if (!matrix_trailer(v, n, dims, &nd)) {
            *why = "its values are not an array followed by its trailer (its dims, last first, and their count)";
            return -1;
        }
        const int64_t count = n - 1 - nd;
        if (count > (kMaxPayload - 4 * (nd + 1)) / w) return -2;
        return count * w + 4 * (nd + 1);
    }
    if (ty == t::string) return n;
    // The records of fixed size: their values and their bytes.
    struct Record {
        int32_t type;
        int64_t values, bytes;
        const char *why;
    };
    static const Record kRecords[] = {{t::id_struct, 5, 20, "a file id takes five values"},
                                      {t::coord_trans_struct, 26, 104, "a transformation takes 26 values"},
                                      {t::dig_point_struct, 5, 20, "a digitized point takes five values"},
                                      {t::ch_info_struct, 36, 96, "a channel record takes 36 values"}};
    for (const Record &r : kRecords) {
        if (ty != r.type) continue;
        if (n != r.values) *why = r.why;
        return n == r.values ? r.bytes : -1;
    }
    const int64_t w = elem_width(ty);
    if (w == 0) {
        *why = "tags of its type are not written";
        return -1;
    }
    if (n > kMaxPayload / w) return -2;
    return n * w;
}

}  // namespace

namespace {

// The values of a dense matrix tag in row-major order, each stored by
// put(out, value) in `width` bytes; returns the end.
template <typename Put>
uint8_t *matrix_values(const double *v, const int64_t *dims, int32_t nd, int64_t width, uint8_t *out, Put put) {
    if (nd == 2) {   // the common case: a column-major matrix, read a column at a time
        const int64_t rows = dims[0], cols = dims[1];
        for (int64_t c = 0; c < cols; ++c) {
            const double *x = v + c * rows;
            uint8_t *o = out + c * width;
            for (int64_t r = 0; r < rows; ++r, o += cols * width) put(o, x[r]);
        }
        return out + rows * cols * width;
    }
    int64_t count = 1;
    for (int32_t j = 0; j < nd; ++j) count *= dims[j];
    // Row-major order: the last index runs fastest. idx holds the array's
    // index of each dim, pos the column-major offset.
    int64_t idx[kMaxDims] = {0};
    int64_t stride[kMaxDims];
    int64_t s = 1;
    for (int32_t j = 0; j < nd; ++j) {
        stride[j] = s;
        s *= dims[j];
    }
    int64_t pos = 0;
    for (int64_t i = 0; i < count; ++i, out += width) {
        put(out, v[pos]);
        for (int32_t j = nd - 1; j >= 0; --j) {
            pos += stride[j];
            if (++idx[j] < dims[j]) break;
            pos -= stride[j] * dims[j];
            idx[j] = 0;
        }
    }
    return out;
}

}  // namespace

int64_t zor_TagMatrixWrite(int32_t elem, const double *v, const int64_t *dims, int32_t nd, uint8_t *out) {
    uint8_t *const start = out;
    switch (elem) {
        case t::int_:
            out = matrix_values(v, dims, nd, 4, out, [](uint8_t *p, double x) { zor_PutBe32(p, as_int32(x)); });
            break;
        case t::short_:
            out = matrix_values(v, dims, nd, 2, out, [](uint8_t *p, double x) { zor_PutBe16(p, as_int16(x)); });
            break;
        case t::float_:
            out = matrix_values(v, dims, nd, 4, out, [](uint8_t *p, double x) { zor_PutBe32(p, as_float(x)); });
            break;
        default:
            out = matrix_values(v, dims, nd, 8, out, [](uint8_t *p, double x) { zor_PutBe64(p, as_double(x)); });
            break;
    }
    // The trailer: the dims last first, then their number.
    for (int32_t j = nd - 1; j >= 0; --j, out += 4) zor_PutBe32(out, static_cast<uint32_t>(dims[j]));
    zor_PutBe32(out, static_cast<uint32_t>(nd));
    return out + 4 - start;
}

int64_t zor_TagsSize(const int64_t *kinds, const int64_t *types, const int64_t *counts, int64_t ntags,
                     const double *values, int64_t nvalues, int64_t *bad, const char **why) {
    (void)kinds;
    (void)nvalues;
    int64_t total = 0;
    int64_t at = 0;
    for (int64_t k = 0; k < ntags; ++k) {
        const int64_t n = counts[k];
        const int64_t p = payload_size(types[k], values + at, n, why);
        if (p == -2) *why = "its payload would not fit a tag (2 GB)";
        if (p < 0) {
            *bad = k;
            return -1;
        }
        if (!(types[k] == t::string && n == 0)) total += kHeader + p;
        at += n;
    }
    return total;
}

void zor_TagsWrite(const int64_t *kinds, const int64_t *types, const int64_t *counts, int64_t ntags,
                   const double *values, uint8_t *out) {
    const char *why = nullptr;
    for (int64_t k = 0; k < ntags; ++k) {
        const double *v = values;
        const int64_t n = counts[k];
        values += n;
        const int32_t ty = static_cast<int32_t>(types[k]);
        if (ty == t::string && n == 0) continue;
        const int64_t p = payload_size(ty, v, n, &why);
        zor_PutBe32(out, static_cast<uint32_t>(static_cast<int32_t>(kinds[k])));
        zor_PutBe32(out + 4, static_cast<uint32_t>(ty));
        zor_PutBe32(out + 8, static_cast<uint32_t>(p));
        zor_PutBe32(out + 12, 0);
        out += kHeader;
        if (zor_MatrixCoding(ty) == ZorMatrixCoding::kColumns) {
            const int64_t nnz = static_cast<int64_t>(v[n - 4]);
            for (int64_t i = 0; i < nnz; ++i, out += 4) zor_PutBe32(out, as_float(v[i]));
            for (int64_t i = nnz; i < n; ++i, out += 4) zor_PutBe32(out, as_int32(v[i]));
            continue;
        }
        if (zor_MatrixCoding(ty) == ZorMatrixCoding::kDense) {
            const int32_t nd = static_cast<int32_t>(v[n - 1]);
            const double *trailer = v + n - 1 - nd;
            int64_t dims[kMaxDims];   // d1 ... dn, the array's own order
            for (int32_t j = 0; j < nd; ++j) dims[j] = static_cast<int64_t>(trailer[nd - 1 - j]);
            out += zor_TagMatrixWrite(zor_MatrixElemType(ty), v, dims, nd, out);
            continue;
        }
        switch (ty) {
            case t::string:
                for (int64_t i = 0; i < n; ++i) *out++ = static_cast<uint8_t>(host_round(v[i], 0, 255));
                break;
            case t::coord_trans_struct:   // two int32 (frames; kind and ident), then floats
            case t::dig_point_struct:
                zor_PutBe32(out, as_int32(v[0]));
                zor_PutBe32(out + 4, as_int32(v[1]));
                out += 8;
                for (int64_t i = 2; i < n; ++i, out += 4) zor_PutBe32(out, as_float(v[i]));
                break;
            case t::ch_info_struct:
                // scan no, logical no, kind; range, cal; coil type; 12 of
                // location; unit, unit multiplier; 16 bytes of name
                for (int64_t i = 0; i < 20; ++i, out += 4) {
                    const bool real = (i >= 3 && i < 5) || (i >= 6 && i < 18);
                    zor_PutBe32(out, real ? as_float(v[i]) : as_int32(v[i]));
                }
                for (int64_t i = 20; i < 36; ++i) *out++ = static_cast<uint8_t>(host_round(v[i], 0, 255));
                break;
            case t::short_:
                for (int64_t i = 0; i < n; ++i, out += 2) zor_PutBe16(out, as_int16(v[i]));
                break;
            case t::float_:
                for (int64_t i = 0; i < n; ++i, out += 4) zor_PutBe32(out, as_float(v[i]));
                break;
            case t::double_:
                for (int64_t i = 0; i < n; ++i, out += 8) zor_PutBe64(out, as_double(v[i]));
                break;
            default:   // int, julian, id_struct
                for (int64_t i = 0; i < n; ++i, out += 4) zor_PutBe32(out, as_int32(v[i]));
                break;
        }
    }
}
