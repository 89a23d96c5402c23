// The engine's tag decoding (zor_tag.h) and the tag table the hosts give
// (zor_info.h): numbers are doubles, text is Latin-1 (one byte a
// character), and every payload is read after the check that it lies
// inside the file, every record after the check that its tag holds the
// bytes.
#include "zor_tag.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "zor_fiff_kinds.h"
#include "zor_fiff_records.h"
#include "zor_fiff_types.h"

namespace zor_decode {

using namespace zor_kind;

namespace {

// Text beyond 511 characters is cut, as vsnprintf keeps within the buffer and ends it with a zero.
std::string vformat(const char *fmt, va_list ap) {
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    return buf;
}

// Both throw_at and TagReader::fail end here, so their messages start with the file's label in the
// same way; guarded turns the exception into a ZorEngineError.
[[noreturn]] void throw_fault(const std::string &file, const char *id, const std::string &msg) {
    throw Thrown{{id, zor_EngineFileLabel(file) + ": " + msg}};
}

}  // namespace

// The message is formatted and the argument list closed before the throw, because throw_fault does
// not return.
void throw_at(const std::string &file, const char *id, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    const std::string msg = vformat(fmt, ap);
    va_end(ap);
    throw_fault(file, id, msg);
}

// ---- Plain numbers ----------------------------------------------------------

void elems_to_double(int32_t t, const uint8_t *p, int64_t n, double *out) {
    // The type is resolved once, outside the loops, so that each loop does one fixed conversion.
    // The caller must have checked that p holds n elements; nothing here knows the payload's
    // length.
    const ZorElemType e = zor_ElemType(t);
    switch (e.coding) {
        case ZorElemCoding::kUnsigned:
            if (e.width == 1)
                for (int64_t j = 0; j < n; ++j) out[j] = p[j];
            else if (e.width == 2)
                for (int64_t j = 0; j < n; ++j) out[j] = zor_LoadBE16(p + 2 * j);
            else
                for (int64_t j = 0; j < n; ++j) out[j] = zor_LoadBE32(p + 4 * j);
            return;
        case ZorElemCoding::kSigned:
            // The loader gives an unsigned value, and the cast restores the sign: bytes FF FE load
            // as 65534 and become -2.
            if (e.width == 2)
                for (int64_t j = 0; j < n; ++j) out[j] = static_cast<int16_t>(zor_LoadBE16(p + 2 * j));
            else
                for (int64_t j = 0; j < n; ++j) out[j] = static_cast<int32_t>(zor_LoadBE32(p + 4 * j));
            return;
        case ZorElemCoding::kFloat:
            if (e.width == 4) {
                for (int64_t j = 0; j < n; ++j) {
                    const uint32_t u = zor_LoadBE32(p + 4 * j);
                    float f;
                    // The loaded integer holds the float's bit pattern, so the bits are copied; a
                    // numeric conversion would give another value.
                    std::memcpy(&f, &u, 4);
                    out[j] = f;
                }
            } else {
                for (int64_t j = 0; j < n; ++j) {
                    const uint64_t u = zor_LoadBE64(p + 8 * j);
                    std::memcpy(out + j, &u, 8);
                }
            }
            return;
        default:
            // The output is filled even for a type that is not read, so it is never left unset.
            // The readers below refuse such types before they get here.
            for (int64_t j = 0; j < n; ++j) out[j] = 0;
    }
}

namespace {

// Walks the stored rows in order and scatters each over the columns of out, which must hold rows *
// cols values. A 2 x 3 matrix stored as 1 2 3 4 5 6 comes out as 1 4 2 5 3 6. Load decodes one
// element of w bytes.
template <typename Load>
void transposed(const uint8_t *p, int64_t rows, int64_t cols, int w, double *out, Load load) {
    for (int64_t r = 0; r < rows; ++r, p += cols * w)
        for (int64_t c = 0; c < cols; ++c) out[c * rows + r] = load(p + c * w);
}

}  // namespace

void elems_to_columns(int32_t t, const uint8_t *p, int64_t rows, int64_t cols, double *out) {
    const ZorElemType e = zor_ElemType(t);
    switch (e.coding) {
        case ZorElemCoding::kUnsigned:
            if (e.width == 1) return transposed(p, rows, cols, 1, out, [](const uint8_t *q) { return double(*q); });
            if (e.width == 2)
                return transposed(p, rows, cols, 2, out, [](const uint8_t *q) { return double(zor_LoadBE16(q)); });
            return transposed(p, rows, cols, 4, out, [](const uint8_t *q) { return double(zor_LoadBE32(q)); });
        case ZorElemCoding::kSigned:
            if (e.width == 2)
                return transposed(p, rows, cols, 2, out,
                                  [](const uint8_t *q) { return double(static_cast<int16_t>(zor_LoadBE16(q))); });
            return transposed(p, rows, cols, 4, out,
                              [](const uint8_t *q) { return double(static_cast<int32_t>(zor_LoadBE32(q))); });
        case ZorElemCoding::kFloat:
            if (e.width == 4)
                return transposed(p, rows, cols, 4, out, [](const uint8_t *q) {
                    const uint32_t u = zor_LoadBE32(q);
                    float f;
                    std::memcpy(&f, &u, 4);
                    return double(f);
                });
            return transposed(p, rows, cols, 8, out, [](const uint8_t *q) {
                const uint64_t u = zor_LoadBE64(q);
                double d;
                std::memcpy(&d, &u, 8);
                return d;
            });
        default:
            for (int64_t j = 0; j < rows * cols; ++j) out[j] = 0;
    }
}

namespace {
// One big-endian float32, used for the fields of transformations and the values of sparse
// matrices.
double be_float(const uint8_t *p) {
    double d;
    elems_to_double(type::float_, p, 1, &d);
    return d;
}
}  // namespace

// The caller must pass at least rows * cols values, as the indices into v are not checked.
std::vector<double> column_major(int64_t rows, int64_t cols, const std::vector<double> &v) {
    std::vector<double> out(v.size());
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) out[static_cast<size_t>(c * rows + r)] = v[static_cast<size_t>(r * cols + c)];
    return out;
}

// Day 2440588 is 1 January 1970, in the proleptic Gregorian calendar.
std::vector<double> julian_date(int64_t jd) {
    // Days are counted from 1 March of year 0, so that a leap day is the last day of its counted
    // year. Day 2440588 gives z = 719468, and from it era 4, doe 135080, yoe 369, doy 306 and mp
    // 10: 1 January 1970.
    int64_t z = jd - 2440588 + 719468;
    // An era is 400 years, or 146097 days. Integer division rounds towards zero, so a negative z
    // is shifted first to round down: z = -1 gives era -1 and doe 146096, which keeps doe from
    // being negative.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0, so January and February are 10 and 11; they belong to the next
    // civil year, which is why y gets 1 more for them.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<double>(y), static_cast<double>(m), static_cast<double>(d)};
}

// ---- The reader ---------------------------------------------------------------

void TagReader::fail(const char *id, const char *fmt, ...) const {
    va_list ap;
    va_start(ap, fmt);
    const std::string msg = vformat(fmt, ap);
    va_end(ap);
    throw_fault(t_.file, id, msg);
}

// The kept bytes, the file in memory, or a read of the file.
const uint8_t *TagReader::payload(int64_t i) {
    // The 16 bytes added to the positions below skip the tag's header, which comes before its
    // payload both in the file and in the kept bytes.
    const int64_t n = t_.size[i];
    // Tested before the source is chosen, so a tag that runs past the file's length is a fault
    // even when its bytes were kept.
    if (t_.fpos[i] + 16 + n > t_.len) truncated(i);
    if (t_.bpos[i] >= 0) return t_.B + t_.bpos[i] + 16;
    if (t_.mem) {
        // The bytes in memory have a length of their own, so the check against len does not cover
        // them.
        if (t_.fpos[i] + 16 + n > t_.nmem) truncated(i);
        return t_.mem + t_.fpos[i] + 16;
    }
    if (!src_) {
        src_.reset(new ZorSource());
        ZorEngineError e;
        if (!src_->open_file(t_.file, &e)) throw Thrown{e};
    }
    // Each read gets its own buffer, held until the reader is destroyed, so pointers given out
    // earlier stay valid. Asking twice for the same tag reads it twice and keeps both copies, so
    // hold on to the pointer rather than call again.
    reads_.emplace_back(static_cast<size_t>(n));
    std::vector<char> &buf = reads_.back();
    if (n > 0 && src_->read(t_.fpos[i] + 16, n, buf.data()) != n) truncated(i);
    return reinterpret_cast<const uint8_t *>(buf.data());
}

// The position reported is that of the tag's header, not of the byte where the data stop.
void TagReader::truncated(int64_t i) const {
    fail("zor:truncated", "the file ends inside the tag of kind %d at byte %lld", kind(i), pos(i));
}

// Unlike payload, this never goes to the file: a tag whose bytes were not kept (bpos below 0) is
// refused. That the kept bytes reach as far as the size says is what zor_InfoCheckTable tests.
const uint8_t *TagReader::record(int64_t i, int64_t need, const char *what) {
    if (t_.size[i] < need || t_.bpos[i] < 0)
        fail("zor:badStructure", "the %s tag at byte %lld holds %lld bytes, fewer than the %lld of its record", what,
             pos(i), static_cast<long long>(t_.size[i]), static_cast<long long>(need));
    return t_.B + t_.bpos[i] + 16;
}

std::vector<double> TagReader::numbers(int64_t i) {
    const int w = zor_ElemType(type(i)).width;
    // A width of 0 marks a type without plain elements; it has to be refused before the division
    // below.
    if (w == 0)
        fail("zor:badStructure", "the tag of kind %d at byte %lld has type %d, not a number", kind(i), pos(i), type(i));
    const uint8_t *p = payload(i);
    // Bytes left over after the last whole element are ignored: 10 bytes of a 4-byte type give 2
    // numbers.
    const int64_t n = size(i) / w;
    std::vector<double> v(static_cast<size_t>(n));
    elems_to_double(type(i), p, n, v.data());
    return v;
}

ZorValue TagReader::value(int64_t i, const ZorValue &dflt) {
    if (i < 0) return dflt;
    return ZorValue::row(numbers(i));
}

// The whole tag is decoded although only its first number is used, so a long tag costs as much
// here as in numbers.
ZorValue TagReader::scalar(int64_t i) {
    if (i < 0) return ZorValue::empty();
    std::vector<double> v = numbers(i);
    if (v.empty()) return ZorValue::row({});
    return ZorValue::scalar(v[0]);
}

ZorValue TagReader::text(int64_t i) {
    if (i < 0) return ZorValue::no_text();
    return ZorValue::str(text_of(i));
}

// The length comes from the tag and not from a terminator, so zero bytes inside the text are kept.
std::string TagReader::text_of(int64_t i) {
    const uint8_t *p = payload(i);
    return std::string(reinterpret_cast<const char *>(p), static_cast<size_t>(size(i)));
}

// An id is five int32 values, 20 bytes, with the machine id taking the second and third. It is
// read through payload, so it need not be among the kept bytes.
ZorValue TagReader::id(int64_t i) {
    if (size(i) < 20)
        fail("zor:badStructure", "the id tag of kind %d at byte %lld holds %lld bytes, fewer than 20", kind(i), pos(i),
             static_cast<long long>(size(i)));
    const uint8_t *p = payload(i);
    ZorValue s = ZorValue::record({"version", "machid", "secs", "usecs"});
    s["version"] = ZorValue::scalar(be_int(p));
    s["machid"] = ZorValue::row({static_cast<double>(be_int(p + 4)), static_cast<double>(be_int(p + 8))});
    s["secs"] = ZorValue::scalar(be_int(p + 12));
    s["usecs"] = ZorValue::scalar(be_int(p + 16));
    return s;
}

// The record holds the two frames at bytes 0 and 4, the rotation row by row from 8 and the
// translation from 44. T is column-major: row 1, column 2 of the rotation is read at byte 28 and
// goes to T[9], and the translation fills T[12] to T[14].
ZorValue TagReader::trans(int64_t i) {
    const uint8_t *p = record(i, ZOR_TRANS_RECORD_BYTES, "coordinate transformation");
    std::vector<double> T(16, 0.0);
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) T[static_cast<size_t>(c * 4 + r)] = be_float(p + 8 + 4 * (3 * r + c));
        T[static_cast<size_t>(12 + r)] = be_float(p + 44 + 4 * r);
    }
    // With the zeros T started with, this completes the bottom row 0 0 0 1, which the record does
    // not store.
    T[15] = 1.0;
    ZorValue s = ZorValue::record({"from", "to", "trans"});
    s["from"] = ZorValue::scalar(be_int(p));
    s["to"] = ZorValue::scalar(be_int(p + 4));
    s["trans"] = ZorValue::matrix(4, 4, std::move(T));
    return s;
}

// All records are checked first, because zor_SetDigitizedPoints gets only the kept bytes and the
// offsets and decodes the points in one call.
ZorValue TagReader::dig_points(const Tags &idx, double frame) {
    ZorValue d = ZorValue::structs({"kind", "ident", "r", "coord_frame"}, 0, 0);
    if (idx.empty()) return d;
    std::vector<double> at(idx.size());
    for (size_t j = 0; j < idx.size(); ++j) {
        record(idx[j], ZOR_DIG_RECORD_BYTES, "digitized point");
        // The offset is that of the tag's header, not of its payload.
        at[j] = static_cast<double>(t_.bpos[idx[j]]);
    }
    // Five numbers for each point: kind, ident and the three coordinates, unpacked in that order
    // below.
    std::vector<double> P(5 * idx.size());
    zor_SetDigitizedPoints(reinterpret_cast<const char *>(t_.B), at.data(), static_cast<int32_t>(idx.size()),
                           P.data());
    d = ZorValue::structs(d.fields, 1, static_cast<int64_t>(idx.size()));
    for (size_t j = 0; j < idx.size(); ++j) {
        const double *q = &P[5 * j];
        d.at(j, "kind") = ZorValue::scalar(q[0]);
        d.at(j, "ident") = ZorValue::scalar(q[1]);
        d.at(j, "r") = ZorValue::matrix(3, 1, {q[2], q[3], q[4]});
        d.at(j, "coord_frame") = ZorValue::scalar(frame);
    }
    return d;
}

void TagReader::dense(int64_t i, std::vector<int64_t> *dims, std::vector<double> *rowmajor) {
    dense_into(i, dims, rowmajor, false);
}

void TagReader::dense_columns(int64_t i, std::vector<int64_t> *dims, std::vector<double> *values) {
    dense_into(i, dims, values, true);
}

// The shape sits at the end of the payload, so the checks run from the last bytes back: the number
// of dimensions, then room for the sizes, then the sizes against the payload's length. Nothing is
// allocated for the values before all of them pass.
void TagReader::dense_into(int64_t i, std::vector<int64_t> *dims, std::vector<double> *values, bool columns) {
    const int32_t t = type(i);
    const int32_t et = zor_MatrixElemType(t);
    if (zor_MatrixCoding(t) != ZorMatrixCoding::kDense)
        fail("zor:badStructure", "the tag of kind %d at byte %lld is not a dense matrix (type %d)", kind(i), pos(i), t);
    if (!(et == type::short_ || et == type::int_ || et == type::float_ || et == type::double_ || et == type::uint))
        fail("zor:badStructure", "the matrix of kind %d at byte %lld has element type %d, which is not read", kind(i),
             pos(i), et);
    const int64_t sz = size(i);
    const int w = zor_ElemType(et).width;
    const uint8_t *p = payload(i);
    // The last int32 is the number of dimensions; the size is tested first so that a payload under
    // 4 bytes is not read.
    const int32_t nd = sz >= 4 ? be_int(p + sz - 4) : 0;
    if (sz < 4 || nd < 1 || nd > 3 || sz < 4 * (nd + 1))
        fail("zor:badStructure", "the matrix of kind %d at byte %lld has a broken dimension trailer", kind(i), pos(i));
    dims->assign(static_cast<size_t>(nd), 0);
    // Kept as a double because three sizes near 2^31 multiply to about 2^93, which would overflow
    // an int64.
    double count = 1;
    bool negative = false;
    for (int k = 0; k < nd; ++k) {
        // Stored d(ndim) ... d(1): the outermost dimension last.
        const int32_t d = be_int(p + sz - 4 * (nd + 1) + 4 * k);
        (*dims)[static_cast<size_t>(nd - 1 - k)] = d;
        // The sign is noted apart from the product, since two negative sizes would give a positive
        // count.
        negative = negative || d < 0;
        count *= d;
    }
    // The values and the trailer must fill the payload exactly: a 2 x 3 float32 matrix takes 24
    // bytes of values and 12 of trailer (3, 2 and the dimension count 2), 36 in all.
    if (negative || count * w + 4 * (nd + 1) != static_cast<double>(sz)) {
        std::string shape;
        for (int k = 0; k < nd; ++k) shape += (k ? " " : "") + std::to_string((*dims)[static_cast<size_t>(k)]);
        if (nd > 1) shape = "[" + shape + "]";
        fail("zor:badStructure",
             "the matrix of kind %d at byte %lld claims %s elements of %d bytes, which is not its payload of %lld bytes",
             kind(i), pos(i), shape.c_str(), w, static_cast<long long>(sz));
    }
    // The conversion is exact, as the count has just been matched to the payload's size.
    const int64_t n = static_cast<int64_t>(count);
    values->resize(static_cast<size_t>(n));
    if (columns && nd == 2)
        elems_to_columns(et, p, (*dims)[0], (*dims)[1], values->data());
    else
        elems_to_double(et, p, n, values->data());
}

ZorValue TagReader::dense_value(int64_t i) {
    std::vector<int64_t> dims;
    std::vector<double> v;
    dense(i, &dims, &v);
    if (dims.size() == 1) return ZorValue::row(std::move(v));
    if (dims.size() == 2) return ZorValue::matrix(dims[0], dims[1], column_major(dims[0], dims[1], v));
    ZorValue x;   // three dimensions
    x.dims = ZorDims(dims);
    x.num.resize(v.size());
    // The stored order runs fastest over c, the host's over a. With a shape of 2 x 3 x 4, the
    // element a = 1, b = 0, c = 2 moves from place 14 to place 13.
    const int64_t A = dims[0], B = dims[1], C = dims[2];
    for (int64_t a = 0; a < A; ++a)
        for (int64_t b = 0; b < B; ++b)
            for (int64_t c = 0; c < C; ++c)
                x.num[static_cast<size_t>(a + A * (b + B * c))] = v[static_cast<size_t>((a * B + b) * C + c)];
    return x;
}

// The payload is nz float32 values, nz indices, the pointers, then a trailer of nz, rows, columns
// and dimension count. With ccs the pointers delimit columns and the indices are rows; otherwise
// the two swap roles.
ZorValue TagReader::sparse_value(int64_t i, bool ccs) {
    const int64_t sz = size(i);
    if (sz < 16)
        fail("zor:badStructure", "the sparse matrix of kind %d at byte %lld has no dimension trailer", kind(i), pos(i));
    const uint8_t *p = payload(i);
    const int64_t nz = be_int(p + sz - 16), nrow = be_int(p + sz - 12), ncol = be_int(p + sz - 8);
    const int32_t nd = be_int(p + sz - 4);
    const int64_t nptr = ccs ? ncol + 1 : nrow + 1, nind = ccs ? nrow : ncol;
    // The sizes are int64, so the sum cannot overflow. A 3 x 2 matrix by columns with 4 entries
    // needs 32 + 12 + 16 = 60 bytes.
    if (nd != 2 || nz < 0 || nrow < 0 || ncol < 0 || 8 * nz + 4 * nptr + 16 != sz)
        fail("zor:badStructure",
             "the sparse matrix of kind %d at byte %lld claims %lld x %lld with %lld entries (%d dimensions), which is not its payload of %lld bytes",
             kind(i), pos(i), static_cast<long long>(nrow), static_cast<long long>(ncol), static_cast<long long>(nz), nd,
             static_cast<long long>(sz));
    // In a matrix stored by rows the payload does not grow with the column count, yet jc below
    // gets an element for each column, so a tiny tag could ask for a huge array without this
    // limit.
    if (ncol > (int64_t(1) << 26))
        fail("zor:badStructure", "the sparse matrix of kind %d at byte %lld claims %lld columns", kind(i), pos(i),
             static_cast<long long>(ncol));
    const uint8_t *ib = p + 4 * nz, *pb = p + 8 * nz;
    std::vector<int64_t> ind(static_cast<size_t>(nz)), ptr(static_cast<size_t>(nptr));
    for (int64_t k = 0; k < nz; ++k) ind[static_cast<size_t>(k)] = be_int(ib + 4 * k);
    bool odd = false;
    for (int64_t k = 0; k < nptr; ++k) {
        ptr[static_cast<size_t>(k)] = be_int(pb + 4 * k);
        odd = odd || ptr[static_cast<size_t>(k)] < 0;
    }
    // Pointers in the other byte order show up as negative or far too large: a little-endian 4
    // read as big-endian is 67108864. Only then is the second reading tried, and its result must
    // pass the same checks as the first.
    if (odd || ptr[static_cast<size_t>(nptr - 1)] > nz) {
        // Some writers stored the indices after the first nind + 1 and the
        // pointers in little-endian order: read them so.
        auto le = [](const uint8_t *q) {
            int32_t v;
            std::memcpy(&v, q, 4);   // the host's own order
            return v;
        };
        // The indices before head keep their big-endian reading; min stops head at nz when there
        // are fewer entries than that.
        const int64_t head = std::min(nz, nind + 1);
        for (int64_t k = head; k < nz; ++k) ind[static_cast<size_t>(k)] = le(ib + 4 * k);
        for (int64_t k = 0; k < nptr; ++k) ptr[static_cast<size_t>(k)] = le(pb + 4 * k);
    }
    // What follows relies on these rules: pointers that start at 0, never fall and end at nz give
    // each entry one line, and indices below nind keep the writes to jc inside the array.
    bool broken = ptr[0] != 0 || ptr[static_cast<size_t>(nptr - 1)] != nz;
    for (int64_t k = 1; k < nptr && !broken; ++k) broken = ptr[static_cast<size_t>(k)] < ptr[static_cast<size_t>(k - 1)];
    for (int64_t k = 0; k < nz && !broken; ++k) broken = ind[static_cast<size_t>(k)] < 0 || ind[static_cast<size_t>(k)] >= nind;
    if (broken)
        fail("zor:badStructure", "the sparse matrix of kind %d at byte %lld has broken pointers or indices", kind(i),
             pos(i));
    // Entry k lies in the last row (or column) whose pointer is at most k.
    struct Entry {
        int64_t r, c;
        double v;
    };
    std::vector<Entry> e(static_cast<size_t>(nz));
    int64_t line = 0;
    for (int64_t k = 0; k < nz; ++k) {
        while (line + 1 < nptr - 1 && ptr[static_cast<size_t>(line + 1)] <= k) ++line;
        const double v = be_float(p + 4 * k);
        const int64_t at = ind[static_cast<size_t>(k)];
        e[static_cast<size_t>(k)] = ccs ? Entry{at, line, v} : Entry{line, at, v};
    }
    // As the host's sparse() builds it: sorted by column then row, values
    // of one place summed, zeros dropped.
    std::stable_sort(e.begin(), e.end(), [](const Entry &a, const Entry &b) { return a.c != b.c ? a.c < b.c : a.r < b.r; });
    ZorValue s;
    s.kind = ZorValue::kSparse;
    s.dims = {nrow, ncol};
    s.jc.assign(static_cast<size_t>(ncol + 1), 0);
    // After the sort, entries of one place are neighbours, so each turn takes one run from k to m.
    // The sort is stable, so they are added in stored order.
    for (size_t k = 0; k < e.size();) {
        size_t m = k + 1;
        double v = e[k].v;
        while (m < e.size() && e[m].r == e[k].r && e[m].c == e[k].c) v += e[m++].v;
        // This drops stored zeros as well as entries that cancel to zero; a NaN is kept.
        if (v != 0) {
            s.ir.push_back(e[k].r);
            s.num.push_back(v);
            // The count of column c goes one slot further on, so that the running sum below turns
            // counts into starts: columns with 2, 0 and 1 entries give jc = 0 2 2 3.
            ++s.jc[static_cast<size_t>(e[k].c + 1)];
        }
        k = m;
    }
    for (int64_t c = 0; c < ncol; ++c) s.jc[static_cast<size_t>(c + 1)] += s.jc[static_cast<size_t>(c)];
    return s;
}

ZorValue TagReader::by_type(int64_t i) {
    // A negative index is what first_of and last_of return for a missing tag, so their result can
    // be passed on directly.
    if (i < 0) return ZorValue::empty();
    const int32_t t = type(i);
    // The record types are matched by their full type code first; only what is left is tried as a
    // matrix, and then as plain numbers.
    switch (t) {
        case type::string: return text(i);
        case type::id_struct: return id(i);
        case type::coord_trans_struct: return trans(i);
        case type::dig_point_struct: return dig_points({i}, coord::unknown);
        case type::julian: {
            std::vector<double> day = numbers(i);
            // A Julian tag without a whole element has no day to convert, so it gives [] and the
            // access to day[0] is not reached.
            if (day.empty()) return ZorValue::empty();
            return ZorValue::row(julian_date(static_cast<int64_t>(day[0])));
        }
        default: break;
    }
    switch (zor_MatrixCoding(t)) {
        case ZorMatrixCoding::kDense: return dense_value(i);
        case ZorMatrixCoding::kColumns: return sparse_value(i, true);
        case ZorMatrixCoding::kRows: return sparse_value(i, false);
        default: return ZorValue::row(numbers(i));   // an unread type is named there
    }
}

}  // namespace zor_decode

// ---- The tag table ------------------------------------------------------------

const char *const zor_InfoTableRowNames[ZOR_TABLE_ROWS] = {"kind", "type", "size", "fpos", "bpos"};

// All values are checked before the table is touched, so a refused row leaves the table as it was.
// The rows may come in any order; zor_InfoCheckTable compares them once they are set.
bool zor_InfoSetTableRow(ZorTagTable *t, int r, const double *v, int64_t n, ZorEngineError *err) {
    // The limits make the later casts exact: kinds, types and sizes fit an int32, and up to 2^53 a
    // double holds each whole number. A position of -1 passes here; for the kept positions it
    // means that the bytes were not kept.
    static const struct {
        const char *what;
        double lo, hi;
    } rows[ZOR_TABLE_ROWS] = {{"the tag kinds", INT32_MIN, INT32_MAX},
                              {"the tag types", INT32_MIN, INT32_MAX},
                              {"the tag sizes", INT32_MIN, INT32_MAX},
                              {"the tag positions", -1, 9007199254740992.0},
                              {"the kept positions", -1, 9007199254740992.0}};
    for (int64_t i = 0; i < n; ++i) {
        // Written as a negated "in range" so that NaN, for which both comparisons are false, is
        // refused.
        if (!(v[i] >= rows[r].lo && v[i] <= rows[r].hi) || std::trunc(v[i]) != v[i]) {
            *err = {"zor:badArgument", std::string(rows[r].what) + " must hold whole numbers in range"};
            return false;
        }
    }
    if (r == ZOR_ROW_KIND || r == ZOR_ROW_TYPE) {
        std::vector<int32_t> &out = r == ZOR_ROW_KIND ? t->kind : t->type;
        out.assign(v, v + n);
    } else {
        std::vector<int64_t> &out = r == ZOR_ROW_SIZE ? t->size : (r == ZOR_ROW_FPOS ? t->fpos : t->bpos);
        out.resize(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = static_cast<int64_t>(v[i]);
    }
    return true;
}

bool zor_InfoCheckTable(const ZorTagTable &t, ZorEngineError *err) {
    const int64_t n = t.ntags();
    const std::string label = zor_EngineFileLabel(t.file);
    // Equal lengths come first, because the loop below indexes all the fields with the count of
    // one.
    if (static_cast<int64_t>(t.type.size()) != n || static_cast<int64_t>(t.size.size()) != n ||
        static_cast<int64_t>(t.fpos.size()) != n || static_cast<int64_t>(t.bpos.size()) != n) {
        *err = {"zor:badArgument", label + ": the tag fields differ in length"};
        return false;
    }
    for (int64_t i = 0; i < n; ++i) {
        // A kept tag needs its 16-byte header and its payload inside the nB bytes: with nB = 100
        // and bpos = 60, the size may be at most 24. The size is compared with the room left
        // rather than added to the position.
        const bool kept_ok = t.bpos[i] < 0 || (t.bpos[i] <= t.nB - 16 && t.size[i] <= t.nB - 16 - t.bpos[i]);
        // Only the header must lie inside the file here. A payload that runs past the end is
        // accepted and becomes zor:truncated when payload is asked for it, so the other tags of a
        // cut file can still be read.
        if (t.size[i] < 0 || t.fpos[i] < 0 || t.fpos[i] > t.len - 16 || !kept_ok) {
            char buf[160];
            // Tags are numbered from 1 in the message, while i starts at 0.
            std::snprintf(buf, sizeof buf, ": tag %lld of the table lies outside its file or its kept bytes",
                          static_cast<long long>(i + 1));
            *err = {"zor:badArgument", label + buf};
            return false;
        }
    }
    return true;
}

