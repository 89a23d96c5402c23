// Samples in SI units turned into the bytes the FIFF writers store: the
// data-buffer tags of a raw recording and the data matrix of an epochs file.
//
// Raw buffers. x is nchan x n doubles, column-major (a column is a sample).
// Each value is divided by its channel's divisor (cal * range), one
// division rounded once, and stored big-endian as the tag type says:
//   2 short, 16 dau_pack16   int16 of the quotient truncated toward zero
//   3 int                    int32 of the quotient truncated toward zero
//   4 float                  the quotient rounded to float (nearest, even)
//   5 double                 the quotient
// The samples are cut into buffers of buflen samples (the last one shorter
// when buflen does not divide n); each buffer is a 16-byte header (kind
// 300, the type, its payload size, next 0, big-endian int32) and then its
// samples, all channels of a sample together.
// An integer type holds a quotient q only when lo - 1 < q < hi + 1 (the
// truncation then lies in lo .. hi); any other quotient, NaN included, is
// refused: the encoders return the column-major index of the first such
// value, or -1 when every value fits (floats always fit).
//
// Epochs. x is nchan x ns x ne (the toolbox's layout), each value times its
// channel's multiplier (1 / cal), stored as float (4) or double (5) in the
// order of an epochs file's matrix: epoch after epoch, channel after
// channel, the samples of a channel together.
//
// Callers check the ranges: x holds the counts given, div / mul nchan
// values, out the byte count the size functions give. Work is shared over
// up to `threads` threads (0: as many as pay), all joined before return.
#ifndef ZOR_FIFF_ENCODE_H
#define ZOR_FIFF_ENCODE_H

#include <cstdint>

// Bytes a value of tag type `type` takes (2, 4 or 8), or 0 for a type the
// raw encoder does not write (it writes the types of data buffers,
// zor_SampleTypeOfFiff).
int32_t zor_EncodeWidth(int32_t type);
// True for the integer types among them (short, dau_pack16, int).
bool zor_EncodeIsInteger(int32_t type);
// The writer's name of a type: "short", "int", "single" or "double".
const char *zor_EncodeFormatName(int32_t type);

// Bytes of the buffers of n samples of nchan channels in buffers of buflen
// samples, or -1 when they would exceed 2^62 (or a buffer's payload would
// not fit a tag's int32 size).
int64_t zor_EncodeBuffersSize(int64_t nchan, int64_t n, int64_t buflen, int32_t type);

// Writes the buffers into out; the index of the first value an integer type
// cannot hold (then out holds no meaning), or -1.
int64_t zor_EncodeBuffers(const double *x, int64_t nchan, int64_t n, const double *div, int32_t type,
                          int64_t buflen, uint8_t *out, int threads);

// Epochs: ne epochs of nchan x ns values of x (double or float input).
void zor_EncodeEpochs(const double *x, int64_t nchan, int64_t ns, int64_t ne, const double *mul,
                      int32_t type, uint8_t *out, int threads);
void zor_EncodeEpochsSingle(const float *x, int64_t nchan, int64_t ns, int64_t ne, const double *mul,
                            int32_t type, uint8_t *out, int threads);

#endif
