// Fixed-layout FIFF records: channel information (with the channel unit
// scales) and digitized points.
//
// Records are read at fixed offsets from their first byte, the tag payload
// (tag position + 16); the tag header's kind and type are never looked at.
// Callers check that every record lies inside the byte image; the routines
// read exactly the bytes named here and write only the storage they are given.
#ifndef ZOR_FIFF_RECORDS_H
#define ZOR_FIFF_RECORDS_H

#include <cstdint>

// Channel-information record: bytes 0 to 87 of the payload.
//   0 ScanNo, 4 LogNo, 8 kind (int32)   12 range, 16 cal (float32)
//  20 coil (int32)   24 pos: 12 float32   72 unit, 76 unitMul (int32)
//  80 the first 8 name bytes, copied unchanged
constexpr int32_t ZOR_CH_RECORD_BYTES = 88;

// Digitized-point record: kind, number (int32), x, y, z (float32).
constexpr int32_t ZOR_DIG_RECORD_BYTES = 20;

// Coordinate-transformation record: two int32 frame codes, then 24 float32
// (rotation row by row, translation, inverse rotation, inverse translation).
constexpr int32_t ZOR_TRANS_RECORD_BYTES = 104;
constexpr int32_t ZOR_TRANS_FLOATS = 24;

// Decodes the record starting at `record` into column `col` of each output:
// ScanNo, LogNo, kind, coil one element per column, cal 2 (range, cal), pos
// 12, unit 2 (unit, unitMul), name 8 bytes. A null output is skipped.
void zor_SetChRecord(const char *record, int32_t col, int32_t *ScanNo, int32_t *LogNo,
                     int32_t *kind, float *cal, int32_t *coil, float *pos, int32_t *unit,
                     void *name);

// The records of the tags at `positions` (doubles, each truncated toward zero;
// the record starts 16 bytes further on), record i into column i. Null outputs
// are skipped.
void zor_SetChInform(const char *bytes, const double *positions, int32_t count, int32_t *ScanNo,
                     int32_t *LogNo, int32_t *kind, float *cal, int32_t *coil, float *pos,
                     int32_t *unit, int8_t *name);

// Unit scale of each channel from its kind and coil type (`kindCoil` holds
// `count` pairs), both truncated toward zero first: MEG (kind 1) coils 3021 to
// 3024 give 1e15, coils 3011 to 3014 and 2 give 1e13, other coils leave the
// element as it is (the host's zero); EEG (kind 2) gives 1e6; any other kind 1.
void zor_SetChanProp(const double *kindCoil, double *scale, int32_t count);

// The point records of the tags at `positions` into a 5 x count column-major
// matrix: kind, number, x, y, z.
void zor_SetDigitizedPoints(const char *bytes, const double *positions, int32_t count,
                            double *pts);

#endif
