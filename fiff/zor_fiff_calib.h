// Calibrated samples of raw data buffers, decoded straight into doubles.
//
// A raw data buffer holds `nsamp` samples of `nchan` channels, sample-major
// (all channels of a sample together), each value big-endian of one sample
// type. The kernels read a buffer's payload and write, for each sample j and
// each picked channel r, the double
//     out[j * npick + r] = (double)value(j, picks[r]) * cals[r]
// one multiplication rounded once, the same as widening the stored values to
// double and then multiplying by range * cal (the product the caller
// formed). Float samples keep their bit patterns through the widening.
// Callers check the ranges: src holds nsamp * nchan values, picks lie in
// 0 .. nchan - 1, out holds nsamp * npick doubles.
// Without picks the kernel goes front to back and reads each value before it
// writes that value's double, so src may also lie inside out's own memory
// when it ends at or after out's end: a buffer read into the end of its
// result is turned into it in place (no double reaches a value not yet
// read).
#ifndef ZOR_FIFF_CALIB_H
#define ZOR_FIFF_CALIB_H

#include <cstdint>

#include "zor_bigendian.h"
#include "zor_fiff_types.h"

enum ZorSampleType {
    ZOR_SAMPLE_INT16 = 0,
    ZOR_SAMPLE_INT32 = 1,
    ZOR_SAMPLE_FLOAT = 2,
    ZOR_SAMPLE_DOUBLE = 3
};

// The sample type of a FIFF data type, the types a data buffer may hold
// (short and dau_pack16 are int16, int is int32, float, double); false for
// any other type.
bool zor_SampleTypeOfFiff(int32_t fiff_type, ZorSampleType *out);
// The FIFF type whose values a sample type holds, and their width.
constexpr int32_t zor_SampleFiffType(ZorSampleType t) {
    namespace k = zor_kind::type;
    return t == ZOR_SAMPLE_INT16 ? k::short_ : t == ZOR_SAMPLE_INT32 ? k::int_ : t == ZOR_SAMPLE_FLOAT ? k::float_ : k::double_;
}
constexpr int32_t zor_SampleWidth(ZorSampleType t) { return zor_ElemType(zor_SampleFiffType(t)).width; }

// `picks` may be null: then npick == nchan and channel r is row r (the path
// that vectorises). `level` picks the instruction set (one the processor
// has); zor_SetCalibrated picks the best.
void zor_SetCalibratedAt(ZorSimdLevel level, ZorSampleType t, const char *src, int64_t nsamp,
                         int32_t nchan, const int32_t *picks, const double *cals, int32_t npick,
                         double *out);
void zor_SetCalibrated(ZorSampleType t, const char *src, int64_t nsamp, int32_t nchan,
                       const int32_t *picks, const double *cals, int32_t npick, double *out);

// Blocks of values stored row by row (epochs: per epoch, channel after
// channel, each channel's samples together), turned into column-major
// blocks of calibrated doubles:
//     out[b * nrow * ncol + j * nrow + r] = (double)value(b, r, j) * cals[r]
// for nblock blocks of nrow rows and ncol columns. src holds nblock * nrow *
// ncol values; out as many doubles.
void zor_SetCalibratedBlocks(ZorSampleType t, const char *src, int64_t nblock, int32_t nrow,
                             int64_t ncol, const double *cals, double *out);

#endif
