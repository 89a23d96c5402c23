// Handlers of the FIFF data payloads: evoked blocks (command 10), raw data
// buffers (11 to 13), dipole waves (14), typed payload columns (16 to 19), the
// stored matrix (20) and the payload bytes (22).
//
// Commands 10 to 14 truncate each position first and add field offsets as
// 32-bit integers; commands 16 to 20 and 22 form their offsets in double
// arithmetic from the position and truncate the sum. Each handler checks
// every byte its kernel reads, in the same arithmetic, before it creates the
// output.
#include <cstring>

#include "zor_bigendian.h"
#include "zor_fiff_payloads.h"
#include "zor_fiff_stream.h"
#include "zor_gateway.h"
#include "zor_scalar.h"

namespace {

// The tag header at a truncated position must lie inside the image; returns
// the position.
int32_t check_header(const ZorCall &c, const ZorBytes &img, const ZorList &list, int32_t i) {
    int32_t p = zor_Position(c, list.data[i], i + 1);
    zor_CheckImageRange(c, img, p, ZOR_TAG_HEADER_BYTES, list.data[i], i + 1, "a tag header");
    return p;
}

// The payload bytes [p + 16, p + 16 + bytes) of a listed tag.
void check_payload(const ZorCall &c, const ZorBytes &img, const ZorList &list, int32_t i,
                   int64_t bytes) {
    int32_t p = zor_Position(c, list.data[i], i + 1);
    zor_CheckImageRange(c, img, int64_t{p} + ZOR_TAG_HEADER_BYTES, bytes, list.data[i], i + 1,
                        "the payload");
}

// The only position of commands 20 and 22: the first element of argument 3.
double single_position(const ZorCall &c) {
    ZorDoubles arg = zor_ArgDoubles(c, 3, "tag position", 0);
    if (arg.n < 1) zor_Fail(c, ZOR_ERR_EMPTY_LIST, "argument 3 (tag position) is empty");
    zor_Position(c, arg.data[0], 0);
    return arg.data[0];
}

// The size field of the first listed tag, read at trunc(entry + 8).
int32_t first_size_double_rule(const ZorCall &c, const ZorBytes &img, double entry,
                               int64_t list_entry) {
    int32_t at = zor_ImageOffset(c, img, entry + 8.0, 4, entry, list_entry, "a tag header");
    return zor_DefineAsSwapInt(img.data, at);
}

// Commands 10, 14 and 16 to 19 answer an empty position list with a 0 x 0
// matrix and read nothing; true when that answer has been given.
bool answer_empty_list(ZorCall &c, const ZorList &list) {
    if (list.count != 0) return false;
    zor_NewDouble(c, 1, 0, 0);
    return true;
}

// The size field of the first listed tag of commands 14 and 16 to 19, whose
// row count it fixes, read at trunc(entry + 8).
int32_t first_listed_size(const ZorCall &c, const ZorBytes &img, const ZorList &list) {
    zor_Position(c, list.data[0], 1);
    return first_size_double_rule(c, img, list.data[0], 1);
}

void fail_negative_size(const ZorCall &c, double position, int64_t entry, int32_t size) {
    if (entry >= 1)
        zor_Fail(c, ZOR_ERR_SIZE, "position %.17g (list entry %lld): the tag's size %d is negative",
                 position, static_cast<long long>(entry), size);
    zor_Fail(c, ZOR_ERR_SIZE, "position %.17g: the tag's size %d is negative", position, size);
}

}  // namespace

void zor_HandleAverage(ZorCall &c) {
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    ZorList list = zor_ArgPositionList(c, 3, "position list");
    ZorDoubles factors = zor_ArgDoubles(c, 4, "factor list", list.count);
    if (answer_empty_list(c, list)) return;
    int32_t p0 = check_header(c, img, list, 0);
    int32_t size0 = zor_DefineAsSwapInt(img.data, p0 + 8);
    if (size0 < 8)
        zor_Fail(c, ZOR_ERR_SIZE,
                 "position %.17g (list entry 1): the size %d is shorter than the 8 bytes of "
                 "sample offset and scale",
                 list.data[0], size0);
    // Every tag gives n samples behind its offset and scale, n from the first.
    int32_t n = zor_DivInt(size0, 2) - 4;
    for (int32_t i = 0; i < list.count; ++i) check_payload(c, img, list, i, 8 + 2 * int64_t{n});
    double *out = zor_NewDouble(c, 1, n, list.count);
    zor_SetAverage(img.data, list.data, factors.data, out, list.count, n);
}

void zor_HandleRaw(ZorCall &c) {
    const int32_t w = c.id == 11 ? 2 : 4;
    const mxClassID cls = c.id == 11 ? mxINT16_CLASS : c.id == 12 ? mxINT32_CLASS : mxSINGLE_CLASS;
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    ZorList list = zor_ArgPositionList(c, 3, "position list");
    // The row length comes from the sum of all sizes; each tag gives its own
    // trunc(size / w) samples, which never add up to more.
    int64_t sum = 0;
    for (int32_t i = 0; i < list.count; ++i) {
        int32_t p = check_header(c, img, list, i);
        int32_t size = zor_DefineAsSwapInt(img.data, p + 8);
        if (size < 0) fail_negative_size(c, list.data[i], i + 1, size);
        sum += size;
        if (sum > INT32_MAX)
            zor_Fail(c, ZOR_ERR_SIZE,
                     "the sizes of list entries 1 to %d add up to %lld bytes, beyond the 32-bit "
                     "range",
                     i + 1, static_cast<long long>(sum));
    }
    for (int32_t i = 0; i < list.count; ++i) {
        int32_t p = zor_TruncInt(list.data[i]);
        int32_t size = zor_DefineAsSwapInt(img.data, p + 8);
        check_payload(c, img, list, i, int64_t{size / w} * w);
    }
    const int32_t dims[2] = {1, static_cast<int32_t>(sum / w)};
    void *out = zor_NewNumeric(c, 1, 2, dims, cls);
    if (c.id == 11)
        zor_SetRawINT16(img.data, list.data, list.count, static_cast<int16_t *>(out));
    else if (c.id == 12)
        zor_SetRawINT32(img.data, list.data, list.count, static_cast<int32_t *>(out));
    else
        zor_SetRawSINGLE(img.data, list.data, list.count, static_cast<float *>(out));
}

void zor_HandleDipoleWaves(ZorCall &c) {
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    ZorList list = zor_ArgPositionList(c, 3, "position list");
    if (answer_empty_list(c, list)) return;
    int32_t size0 = first_listed_size(c, img, list);
    if (size0 < 0) fail_negative_size(c, list.data[0], 1, size0);
    int32_t n = size0 / 4;
    for (int32_t i = 0; i < list.count; ++i) check_payload(c, img, list, i, 4 * int64_t{n});
    double *out = zor_NewDouble(c, 1, n, list.count);
    zor_SetDipoleWaves(img.data, list.data, list.count, n, out);
}

void zor_HandlePayloadColumns(ZorCall &c) {
    static const ZorPayloadType types[4] = {ZOR_PAYLOAD_UINT32, ZOR_PAYLOAD_INT32,
                                            ZOR_PAYLOAD_FLOAT, ZOR_PAYLOAD_INT16};
    const ZorPayloadType t = types[c.id - 16];
    const int32_t w = zor_PayloadWidth(t);
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    ZorList list = zor_ArgPositionList(c, 3, "position list");
    if (answer_empty_list(c, list)) return;
    int32_t size0 = first_listed_size(c, img, list);
    int32_t n;
    if (t == ZOR_PAYLOAD_UINT32) {
        // Command 16 takes the size as unsigned: at most 2^30 - 1 values.
        n = static_cast<int32_t>(static_cast<uint32_t>(size0) / 4u);
    } else {
        if (size0 < 0) fail_negative_size(c, list.data[0], 1, size0);
        n = size0 / w;
    }
    if (n > 0) {
        for (int32_t i = 0; i < list.count; ++i) {
            double e = list.data[i];
            zor_Position(c, e, i + 1);
            // The offsets rise with j: the first and the last value bound
            // every byte read from this column.
            auto first = static_cast<int64_t>(zor_PayloadValueAt(e, w, 0));
            auto last = static_cast<int64_t>(zor_PayloadValueAt(e, w, n - 1));
            zor_CheckImageRange(c, img, first, last + w - first, e, i + 1, "the payload");
        }
    }
    double *out = zor_NewDouble(c, 1, n, list.count);
    zor_SetPayloadColumns(t, img.data, list.data, list.count, n, out);
}

void zor_HandleMatrix(ZorCall &c) {
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    const double e = single_position(c);
    const char *what = "a stored matrix";
    int32_t at_type = zor_ImageOffset(c, img, e + 6.0, 2, e, 0, "a tag header");
    int16_t type = zor_DefineAsSwapShort(img.data, at_type);
    int32_t size0 = first_size_double_rule(c, img, e, 0);
    if (size0 < 12)
        zor_Fail(c, ZOR_ERR_SIZE,
                 "position %.17g: the size %d is shorter than the 12-byte dimension trailer of a "
                 "stored matrix",
                 e, size0);
    // The dimensions lie at the payload's end: m 12 bytes and q 8 bytes before it.
    int32_t at_m = zor_ImageOffset(c, img, ((e + 16.0) + size0) - 12.0, 4, e, 0, what);
    int32_t at_q = zor_ImageOffset(c, img, ((e + 16.0) + size0) - 8.0, 4, e, 0, what);
    int32_t m = zor_DefineAsSwapInt(img.data, at_m);
    int32_t q = zor_DefineAsSwapInt(img.data, at_q);
    // m x q may reach 2^62: compare it with the room for elements instead of
    // multiplying it by 4.
    int64_t elements = int64_t{m} * q;
    if (m < 0 || q < 0 || elements > (int64_t{size0} - 12) / 4)
        zor_Fail(c, ZOR_ERR_DIMENSIONS,
                 "position %.17g: a stored %d x %d matrix does not fit in front of the last 12 "
                 "bytes of its %d-byte payload",
                 e, m, q, size0);
    const bool decoded = type == 3 || type == 4;
    int32_t at_elements = 0;
    if (decoded) at_elements = zor_ImageOffset(c, img, e + 16.0, 4 * elements, e, 0, what);
    double *out = zor_NewDouble(c, 1, m, q);
    // Column-major fill: stored element k is output element k.
    if (decoded)
        zor_DecodeToDouble(type == 3 ? ZOR_PAYLOAD_INT32 : ZOR_PAYLOAD_FLOAT,
                           img.data + at_elements, out, elements);
}

void zor_HandlePayloadBytes(ZorCall &c) {
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    const double e = single_position(c);
    int32_t at_size = zor_ImageOffset(c, img, e + 8.0, 4, e, 0, "a tag header");
    int32_t size0 = zor_DefineAsSwapInt(img.data, at_size);
    if (size0 < 0) fail_negative_size(c, e, 0, size0);
    int64_t start = int64_t{at_size} + 8;
    zor_CheckImageRange(c, img, start, size0, e, 0, "the payload");
    const int32_t dims[2] = {1, size0};
    void *out = zor_NewNumeric(c, 1, 2, dims, mxUINT8_CLASS);
    if (size0 > 0) std::memcpy(out, img.data + start, static_cast<size_t>(size0));
}
