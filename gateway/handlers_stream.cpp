// Handlers of the byte-order swaps (commands 2 to 5), the file check
// (command 1) and the tag listing (command 7).
#include <cstring>

#include "zor_bigendian.h"
#include "zor_fiff_stream.h"
#include "zor_gateway.h"
#include "zor_scalar.h"

void zor_HandleCheckFIFF(ZorCall &c) {
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    const int32_t one_by_one[2] = {1, 1};
    auto *out = static_cast<int32_t *>(zor_NewNumeric(c, 1, 2, one_by_one, mxINT32_CLASS));
    // An image shorter than the 16-byte identification header is not FIFF;
    // nothing of it is read.
    out[0] = img.n < ZOR_TAG_HEADER_BYTES
                 ? 0
                 : zor_CheckFIFF(reinterpret_cast<const int32_t *>(img.data));
}

void zor_HandleConvert(ZorCall &c) {
    struct Kind {
        mxClassID cls;
        int width;
        const char *name;
    };
    static const Kind kinds[4] = {{mxUINT32_CLASS, 4, "UINT32"},
                                  {mxINT32_CLASS, 4, "INT32"},
                                  {mxSINGLE_CLASS, 4, "SINGLE"},
                                  {mxINT16_CLASS, 2, "INT16"}};
    const Kind &k = kinds[c.id - 2];
    ZorBytes src = zor_ArgBytes(c, 2, "bytes");
    // With exactly two arguments the count is 1; otherwise it is argument 3.
    int32_t n = 1;
    if (c.nrhs != 2) {
        double v = zor_ArgScalar(c, 3, "count N");
        if (!(v >= 0.0) || !(v < 2147483648.0))
            zor_Fail(c, ZOR_ERR_COUNT, "N = %g must be a finite number from 0 to 2147483647", v);
        n = zor_TruncInt(v);
    }
    if (static_cast<int64_t>(n) * k.width > src.n)
        zor_Fail(c, ZOR_ERR_TOO_SHORT, "N = %d values of %s need %lld bytes; argument 2 holds %lld",
                 n, k.name, static_cast<long long>(n) * k.width, static_cast<long long>(src.n));
    const int32_t dims[2] = {n, 1};
    void *dst = zor_NewNumeric(c, 1, 2, dims, k.cls);
    switch (c.id) {
        case 2:
            zor_ConvertUINT32(reinterpret_cast<const uint32_t *>(src.data),
                              static_cast<uint32_t *>(dst), n);
            break;
        case 3:
            zor_ConvertINT32(reinterpret_cast<const int32_t *>(src.data),
                             static_cast<int32_t *>(dst), n);
            break;
        case 4:
            zor_ConvertFLOAT(reinterpret_cast<const float *>(src.data), static_cast<float *>(dst),
                             n);
            break;
        default:
            zor_ConvertINT16(reinterpret_cast<const int16_t *>(src.data),
                             static_cast<int16_t *>(dst), n);
            break;
    }
}

void zor_HandleFiffList(ZorCall &c) {
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    // The walk's limit: argument 3 truncated, and never beyond the image (or
    // the 32-bit offset range) whatever the caller passed.
    int64_t limit = img.n < INT32_MAX ? img.n : INT32_MAX;
    int32_t length = zor_TruncInt(zor_ArgScalar(c, 3, "length"));
    if (length > limit) length = static_cast<int32_t>(limit);

    int32_t *fields[4] = {nullptr, nullptr, nullptr, nullptr};
    for (int k = 1; k <= 4; ++k)
        fields[k - 1] = static_cast<int32_t *>(
            zor_NewMatrix(c, k, 1, ZOR_FIFF_LIST_CAPACITY, mxINT32_CLASS));
    ZorFiffWalk walk;
    zor_SetFiffList(img.data, img.n, length, &walk, fields[0], fields[1], fields[2], fields[3],
                    ZOR_FIFF_LIST_CAPACITY);
    if (walk.ended) return;

    // More than 10000 tags: nothing is dropped. The rows widen to one column
    // per tag; the first 10000 entries move over and the walk goes on.
    int64_t rest = zor_CountFiffTags(img.data, img.n, length, walk);
    if (rest == 0) return;
    int32_t total = static_cast<int32_t>(ZOR_FIFF_LIST_CAPACITY + rest);
    for (int k = 1; k <= 4; ++k) {
        if (!zor_Wants(c, k)) continue;
        mxArray *first = c.plhs[k - 1];
        auto *wide = static_cast<int32_t *>(zor_NewMatrix(c, k, 1, total, mxINT32_CLASS));
        std::memcpy(wide, fields[k - 1], sizeof(int32_t) * ZOR_FIFF_LIST_CAPACITY);
        mxDestroyArray(first);
        fields[k - 1] = wide;
    }
    auto at = [&](int k) { return fields[k] ? fields[k] + ZOR_FIFF_LIST_CAPACITY : nullptr; };
    zor_SetFiffList(img.data, img.n, length, &walk, at(0), at(1), at(2), at(3),
                    static_cast<int32_t>(rest));
}
