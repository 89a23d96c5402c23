/*
 * Copies fixed-layout big-endian records into column-major output arrays and derives unit scales
 * from channel kinds and coils. zor_SetChInform locates each payload 16 bytes past its tag
 * position and lets zor_SetChRecord spread it over the outputs; digitized points are read the same
 * way in one loop. The routines share no state, and the caller must have checked the byte ranges.
 */
#include "zor_fiff_records.h"

#include <cstring>

#include "zor_bigendian.h"
#include "zor_scalar.h"

void zor_SetChRecord(const char *r, int32_t column, int32_t *ScanNo, int32_t *LogNo, int32_t *kind,
                     float *cal, int32_t *coil, float *pos, int32_t *unit, void *name) {
    // Element indices in 64 bits: 12 x column need not fit 32.
    const int64_t col = column;
    if (ScanNo) ScanNo[col] = zor_DefineAsSwapInt(r, 0);
    if (LogNo) LogNo[col] = zor_DefineAsSwapInt(r, 4);
    if (kind) kind[col] = zor_DefineAsSwapInt(r, 8);
    // The two values of a column lie together: column 3 fills elements 6 and 7.
    if (cal) {
        cal[2 * col] = zor_DefineAsSwapFloat(r, 12);
        cal[2 * col + 1] = zor_DefineAsSwapFloat(r, 16);
    }
    if (coil) coil[col] = zor_DefineAsSwapInt(r, 20);
    // Twelve floats cover bytes 24 to 71, the last one starting at 24 + 4 * 11 = 68, right before
    // the unit.
    if (pos)
        for (int j = 0; j < 12; ++j) pos[12 * col + j] = zor_DefineAsSwapFloat(r, 24 + 4 * j);
    if (unit) {
        unit[2 * col] = zor_DefineAsSwapInt(r, 72);
        unit[2 * col + 1] = zor_DefineAsSwapInt(r, 76);
    }
    // Exactly 8 bytes are copied and no terminator is added, so the result need not end in a zero
    // byte.
    if (name) std::memcpy(static_cast<char *>(name) + 8 * col, r + 80, 8);
}

void zor_SetChInform(const char *bytes, const double *positions, int32_t count, int32_t *ScanNo,
                     int32_t *LogNo, int32_t *kind, float *cal, int32_t *coil, float *pos,
                     int32_t *unit, int8_t *name) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = zor_TruncInt(positions[i]);
        zor_SetChRecord(bytes + p + 16, i, ScanNo, LogNo, kind, cal, coil, pos, unit, name);
    }
}

namespace {

// Channel kinds and coil types of the unit-scale rule, as FIFF numbers them.
constexpr int32_t ZOR_CH_MEG = 1;               // MEG channel
constexpr int32_t ZOR_CH_EEG = 2;               // EEG channel
constexpr int32_t ZOR_COIL_NM_122 = 2;          // Neuromag-122 planar gradiometer
constexpr int32_t ZOR_COIL_VV_PLANAR_FIRST = 3011;  // Vectorview planar gradiometers
constexpr int32_t ZOR_COIL_VV_PLANAR_LAST = 3014;
constexpr int32_t ZOR_COIL_VV_MAG_FIRST = 3021;     // Vectorview magnetometers
constexpr int32_t ZOR_COIL_VV_MAG_LAST = 3024;

}  // namespace

void zor_SetChanProp(const double *kindCoil, double *scale, int32_t count) {
    // EEG in microvolts, planar gradiometers in fT/cm, magnetometers in fT;
    // other MEG coils leave the element as it is, other kinds give 1.
    for (int32_t i = 0; i < count; ++i) {
        int32_t kind = zor_TruncInt(kindCoil[2 * i]);
        if (kind == ZOR_CH_EEG) {
            scale[i] = 1e6;
        } else if (kind != ZOR_CH_MEG) {
            scale[i] = 1.0;
        } else {
            int32_t coil = zor_TruncInt(kindCoil[2 * i + 1]);
            // Testing for above 3014 first separates the two ranges: 3022 gives 1e15, 3012 and 2
            // give 1e13, while 3016 falls between them and scale[i] keeps its earlier value, so
            // the caller must have initialised it.
            if (coil > ZOR_COIL_VV_PLANAR_LAST) {
                if (coil >= ZOR_COIL_VV_MAG_FIRST && coil <= ZOR_COIL_VV_MAG_LAST) scale[i] = 1e15;
            } else if (coil >= ZOR_COIL_VV_PLANAR_FIRST || coil == ZOR_COIL_NM_122) {
                scale[i] = 1e13;
            }
        }
    }
}

void zor_SetDigitizedPoints(const char *bytes, const double *positions, int32_t count,
                            double *pts) {
    for (int32_t i = 0; i < count; ++i) {
        int32_t p = zor_TruncInt(positions[i]);
        double *col = pts + 5 * static_cast<int64_t>(i);
        // Integers and floats share one double matrix; both widen exactly.
        col[0] = zor_DefineAsSwapInt(bytes, p + 16);
        col[1] = zor_DefineAsSwapInt(bytes, p + 20);
        col[2] = zor_DefineAsSwapFloat(bytes, p + 24);
        col[3] = zor_DefineAsSwapFloat(bytes, p + 28);
        col[4] = zor_DefineAsSwapFloat(bytes, p + 32);
    }
}
