// FIFF data payloads: evoked blocks, raw data buffers, dipole waves and the
// generic conversion of tag payloads to double columns.
//
// Callers (the command handlers) check every byte range before they call: the
// tag headers, and each payload for as many values as is read from it. The
// routines then read exactly those bytes and write only the output storage
// they are given, sized as each comment says.
#ifndef ZOR_FIFF_PAYLOADS_H
#define ZOR_FIFF_PAYLOADS_H

#include <cstdint>

#include "zor_bigendian.h"

// Evoked data blocks (data type "old pack"): per tag a float32 sample offset,
// a float32 sample scale, then int16 samples. Column i of `out` (n x count,
// column-major) holds ((double)s_j * scale + offset) * factors[i] for the
// first n samples s_j of tag i, each operation rounded in that order. The tag
// at list entry i lies at positions[i] truncated toward zero.
void zor_SetAverage(const char *bytes, const double *positions, const double *factors,
                    double *out, int32_t count, int32_t n);

// Raw data buffers joined into one row: the trunc(size / w) samples of each
// listed tag in list order, each tag's own size read from its header. `out`
// holds at least the sum of those counts (trunc(size sum / w) is enough).
// Float samples keep their bit patterns.
void zor_SetRawINT16(const char *bytes, const double *positions, int32_t count, int16_t *out);
void zor_SetRawINT32(const char *bytes, const double *positions, int32_t count, int32_t *out);
void zor_SetRawSINGLE(const char *bytes, const double *positions, int32_t count, float *out);
// The same join for samples of `width` 2 or 4 bytes on the path `level`
// (outputs of 8 MiB or more are written with streaming stores on AVX2).
void zor_SetRawAt(ZorSimdLevel level, int32_t width, const char *bytes, const double *positions,
                  int32_t count, void *out);

// Element types of payload columns, and their widths in bytes.
enum ZorPayloadType {
    ZOR_PAYLOAD_UINT32 = 0,
    ZOR_PAYLOAD_INT32 = 1,
    ZOR_PAYLOAD_FLOAT = 2,
    ZOR_PAYLOAD_INT16 = 3
};
inline int32_t zor_PayloadWidth(ZorPayloadType t) { return t == ZOR_PAYLOAD_INT16 ? 2 : 4; }

// `n` consecutive big-endian values of type `t` at `src` (no alignment
// needed), converted exactly to double: uint32 as unsigned, int32 and int16
// as signed, float32 widened. `level` picks the instruction set (a level the
// processor lacks must not be passed); zor_DecodeToDouble picks the best.
void zor_DecodeToDoubleAt(ZorSimdLevel level, ZorPayloadType t, const char *src, double *dst,
                          int64_t n);
void zor_DecodeToDouble(ZorPayloadType t, const char *src, double *dst, int64_t n);

// Dipole waves: column i of `out` (n x count) holds the n float32 values from
// byte trunc(positions[i]) + 16 on, widened to double. Nothing for n <= 0.
void zor_SetDipoleWaves(const char *bytes, const double *positions, int32_t count, int32_t n,
                        double *out);

// Generic payload columns: value j of column i is read at
//   trunc((double)(w * j) + (entries[i] + 16))
// (the sum formed in double arithmetic, then truncated), and converted to
// double. zor_PayloadValueAt is that sum, for callers that check ranges.
inline double zor_PayloadValueAt(double entry, int32_t w, int64_t j) {
    return static_cast<double>(w * j) + (entry + 16.0);
}
// Outputs of 8 MiB or more are written with streaming stores on AVX2.
void zor_SetPayloadColumnsAt(ZorSimdLevel level, ZorPayloadType t, const char *bytes,
                             const double *entries, int32_t count, int32_t n, double *out);
void zor_SetPayloadColumns(ZorPayloadType t, const char *bytes, const double *entries,
                           int32_t count, int32_t n, double *out);

#endif
