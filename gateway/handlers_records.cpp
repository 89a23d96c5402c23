// Handlers of the fixed-layout FIFF records: one channel record (command 6),
// listed channel records (8), unit scales (9), digitized points (15) and the
// coordinate transformation (21).
#include "zor_bigendian.h"
#include "zor_fiff_records.h"
#include "zor_gateway.h"

namespace {

// The eight outputs of commands 6 and 8: ScanNo, LogNo, kind, cal (range and
// cal), coil, pos, unit (unit and multiplier), name; rows of each column.
// The name bytes are uint8 from command 6 and int8 from command 8.
struct ChOutputs {
    void *out[8] = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
};

ChOutputs new_channel_outputs(ZorCall &c, int32_t columns, mxClassID name_class) {
    static const int32_t rows[8] = {1, 1, 1, 2, 1, 12, 2, 8};
    const mxClassID cls[8] = {mxINT32_CLASS, mxINT32_CLASS,  mxINT32_CLASS, mxSINGLE_CLASS,
                              mxINT32_CLASS, mxSINGLE_CLASS, mxINT32_CLASS, name_class};
    ChOutputs o;
    for (int k = 0; k < 8; ++k) {
        const int32_t dims[2] = {rows[k], columns};
        o.out[k] = zor_NewNumeric(c, k + 1, 2, dims, cls[k]);
    }
    return o;
}

// Every listed record (positions truncated first, the record 16 bytes on)
// must lie inside the image.
void check_records(const ZorCall &c, const ZorBytes &img, const ZorList &list, int32_t bytes,
                   const char *what) {
    for (int32_t i = 0; i < list.count; ++i) {
        int32_t p = zor_Position(c, list.data[i], i + 1);
        zor_CheckImageRange(c, img, int64_t{p} + 16, bytes, list.data[i], i + 1, what);
    }
}

}  // namespace

void zor_HandleChannel(ZorCall &c) {
    ZorBytes rec = zor_ArgBytes(c, 2, "channel record");
    if (rec.n < ZOR_CH_RECORD_BYTES)
        zor_Fail(c, ZOR_ERR_TOO_SHORT,
                 "argument 2 (channel record) holds %lld bytes; a channel-information record "
                 "needs %d",
                 static_cast<long long>(rec.n), ZOR_CH_RECORD_BYTES);
    ChOutputs o = new_channel_outputs(c, 1, mxUINT8_CLASS);
    zor_SetChRecord(rec.data, 0, static_cast<int32_t *>(o.out[0]),
                    static_cast<int32_t *>(o.out[1]), static_cast<int32_t *>(o.out[2]),
                    static_cast<float *>(o.out[3]), static_cast<int32_t *>(o.out[4]),
                    static_cast<float *>(o.out[5]), static_cast<int32_t *>(o.out[6]), o.out[7]);
}

void zor_HandleChInform(ZorCall &c) {
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    ZorList list = zor_ArgPositionList(c, 3, "position list");
    check_records(c, img, list, ZOR_CH_RECORD_BYTES, "a channel-information record");
    ChOutputs o = new_channel_outputs(c, list.count, mxINT8_CLASS);
    zor_SetChInform(img.data, list.data, list.count, static_cast<int32_t *>(o.out[0]),
                    static_cast<int32_t *>(o.out[1]), static_cast<int32_t *>(o.out[2]),
                    static_cast<float *>(o.out[3]), static_cast<int32_t *>(o.out[4]),
                    static_cast<float *>(o.out[5]), static_cast<int32_t *>(o.out[6]),
                    static_cast<int8_t *>(o.out[7]));
}

void zor_HandleChanProp(ZorCall &c) {
    ZorDoubles kc = zor_ArgDoubles(c, 2, "kind and coil types", 0);
    int32_t n = zor_Count32(c, kc.cols, "the kind and coil list");
    // The pairs are taken two by two in storage order; a single row holds
    // fewer than the 2n values that n columns would need.
    if (kc.n < 2 * static_cast<int64_t>(n))
        zor_Fail(c, ZOR_ERR_TOO_SHORT,
                 "argument 2 (kind and coil types) has %d columns but holds %lld values; 2 "
                 "rows (kind, coil) are needed",
                 n, static_cast<long long>(kc.n));
    double *scale = zor_NewDouble(c, 1, 1, n);
    zor_SetChanProp(kc.data, scale, n);
}

void zor_HandleDigitizedPoints(ZorCall &c) {
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    ZorList list = zor_ArgPositionList(c, 3, "position list");
    check_records(c, img, list, ZOR_DIG_RECORD_BYTES, "a digitized-point record");
    double *pts = zor_NewDouble(c, 1, 5, list.count);
    zor_SetDigitizedPoints(img.data, list.data, list.count, pts);
}

void zor_HandleTransform(ZorCall &c) {
    ZorBytes img = zor_ArgBytes(c, 2, "byte image");
    ZorDoubles arg = zor_ArgDoubles(c, 3, "tag position", 0);
    if (arg.n < 1) zor_Fail(c, ZOR_ERR_EMPTY_LIST, "argument 3 (tag position) is empty");
    const double L = arg.data[0];
    zor_Position(c, L, 0);
    // Offsets are formed in double arithmetic from the position and then
    // truncated: 99.7 reads the integers at 115 and 119, the floats from 123.
    const char *what = "a coordinate-transformation record";
    int32_t at_from = zor_ImageOffset(c, img, (16.0 + L) + 0.0, 4, L, 0, what);
    int32_t at_to = zor_ImageOffset(c, img, (16.0 + L) + 4.0, 4, L, 0, what);
    int32_t at_f[ZOR_TRANS_FLOATS];
    for (int k = 0; k < ZOR_TRANS_FLOATS; ++k)
        at_f[k] = zor_ImageOffset(c, img, static_cast<double>(4 * k) + (24.0 + L), 4, L, 0, what);

    double *tag = zor_NewDouble(c, 1, 1, 2);
    double *matrices = zor_NewDouble(c, 2, 3, 8);
    tag[0] = zor_DefineAsSwapInt(img.data, at_from);
    tag[1] = zor_DefineAsSwapInt(img.data, at_to);
    if (matrices)
        for (int k = 0; k < ZOR_TRANS_FLOATS; ++k)
            matrices[k] = zor_DefineAsSwapFloat(img.data, at_f[k]);
}
