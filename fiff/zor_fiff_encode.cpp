// The writers' encoders (zor_fiff_encode.h): one pass over the samples that
// divides, converts and swaps, on a few threads.
#include "zor_fiff_encode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "zor_fiff_be.h"
#include "zor_fiff_calib.h"
#include "zor_fiff_kinds.h"

namespace {

// These three wrappers store big-endian bytes through a byte pointer. Values land right after
// 16-byte headers or at arbitrary row offsets, so the encoders never cast the output to a wider
// type.
inline void put_be16(uint8_t *p, uint16_t v) { zor_PutBe16(p, v); }
inline void put_be32(uint8_t *p, uint32_t v) { zor_PutBe32(p, v); }
inline void put_be64(uint8_t *p, uint64_t v) { zor_PutBe64(p, v); }

// With automatic threading, 1,000,000 values divide to 3 threads, and anything under 524,288
// values stays on the calling thread.
constexpr int64_t kValuesPerThread = 1 << 18;  // values a thread must have to be worth starting
constexpr int kMaxThreads = 8;

// Runs task(k) for k = 0 .. ntasks - 1, on this thread and up to ntasks - 1
// more; a thread that cannot be started leaves its task to this one. Every
// thread is joined before return.
void run_split(int ntasks, const std::function<void(int)> &task) {
    // The threads share the caller's locals through references captured in the task, so the joins
    // below must come before return. Tasks must not throw: an exception that leaves a thread's
    // function ends the program.
    std::vector<std::thread> ts;
    int k = 1;
    for (; k < ntasks; ++k) {
        try {
            ts.emplace_back(task, k);
        } catch (...) {
            break;
        }
    }
    // The loop above stops at the first task without a thread. With ntasks 4 and a failure at k =
    // 2, tasks 2 and 3 run here, then task 0, while task 1 runs on its own thread.
    for (int j = k; j < ntasks; ++j) task(j);
    task(0);
    for (std::thread &t : ts) t.join();
}

// An explicit positive request is taken as it stands, past kMaxThreads too; the callers then lower
// it to their units of work. Automatic counts are held to kMaxThreads and the processor's count,
// with an unknown count (0) taken as 1. The result is at least 1.
int thread_count(int64_t values, int threads) {
    int64_t want = threads > 0 ? threads : values / kValuesPerThread;
    unsigned hw = std::thread::hardware_concurrency();
    int64_t cap = threads > 0 ? threads : std::min<int64_t>(kMaxThreads, hw ? hw : 1);
    return static_cast<int>(std::max<int64_t>(1, std::min(want, cap)));
}

// Limits of the integer sample types: a quotient q fits when lo < q < hi.
struct Limits {
    // Both bounds are exclusive and exact as doubles. For int16, -32768.9 passes and truncates to
    // -32768, while -32769.0 is refused.
    double lo, hi;
};
constexpr Limits limits(ZorSampleType st) {
    return st == ZOR_SAMPLE_INT32 ? Limits{-2147483649.0, 2147483648.0} : Limits{-32769.0, 32768.0};
}

// Columns j0 .. j1 - 1 of the raw encode into samples of type ST; the index
// of the first refused value among them, or -1.
template <ZorSampleType ST>
int64_t encode_columns(const double *x, int64_t nchan, int64_t j0, int64_t j1, const double *div,
                       int64_t buflen, uint8_t *out) {
    constexpr int32_t W = zor_SampleWidth(ST);
    constexpr bool INT = ST == ZOR_SAMPLE_INT16 || ST == ZOR_SAMPLE_INT32;
    const Limits lim = INT ? limits(ST) : Limits{0, 0};
    const int64_t n = buflen;  // samples per full buffer
    for (int64_t j = j0; j < j1; ++j) {
        const int64_t b = j / n;
        // Column j lies behind the headers of buffers 0 to b, hence b + 1 of them. With 2 int16
        // channels, buflen 100 and j = 250, b is 2 and the column starts at 3 * 16 + 250 * 4 =
        // 1048.
        uint8_t *col = out + (b + 1) * 16 + j * nchan * W;
        const double *xs = x + j * nchan;
        bool bad = false;
        for (int64_t c = 0; c < nchan; ++c) {
            const double q = xs[c] / div[c];
            uint8_t *p = col + c * W;
            if (INT) {
                // NaN fails both comparisons and is refused with the out-of-range values.
                // Converting such a value to an integer is undefined in C++, so 0.0 takes its
                // place and the loop runs on without a branch out.
                const bool ok = q > lim.lo && q < lim.hi;
                bad |= !ok;
                const double t = ok ? q : 0.0;
                if (W == 2)
                    put_be16(p, static_cast<uint16_t>(static_cast<int16_t>(static_cast<int32_t>(t))));
                else
                    put_be32(p, static_cast<uint32_t>(static_cast<int32_t>(t)));
            } else if (W == 4) {
                const float f = static_cast<float>(q);
                uint32_t u;
                std::memcpy(&u, &f, 4);
                put_be32(p, u);
            } else {
                uint64_t u;
                std::memcpy(&u, &q, 8);
                put_be64(p, u);
            }
        }
        if (bad) {
            // The first pass notes only that the column holds a refused value. Repeating the same
            // division and test finds which channel came first, at a cost paid just once, since
            // the function then returns.
            for (int64_t c = 0; c < nchan; ++c) {
                const double q = xs[c] / div[c];
                if (!(q > lim.lo && q < lim.hi)) return j * nchan + c;
            }
        }
    }
    return -1;
}

template <ZorSampleType ST>
int64_t encode_all(const double *x, int64_t nchan, int64_t n, const double *div, int32_t type, int64_t buflen,
                   uint8_t *out, int threads) {
    constexpr int32_t W = zor_SampleWidth(ST);
    // The headers first (they are few), then the samples in column ranges.
    const int64_t nbuf = n == 0 ? 0 : (n - 1) / buflen + 1;
    // A header sits behind b full buffers, so the stride uses buflen even for the short last one.
    // For n = 250 and buflen = 100 the lengths are 100, 100 and 50. The payload size fits its
    // field when zor_EncodeBuffersSize accepted the same counts.
    for (int64_t b = 0; b < nbuf; ++b) {
        const int64_t len = std::min(buflen, n - b * buflen);
        uint8_t *h = out + b * (16 + buflen * nchan * W);
        put_be32(h, static_cast<uint32_t>(zor_kind::tag::data_buffer));
        put_be32(h + 4, static_cast<uint32_t>(type));
        put_be32(h + 8, static_cast<uint32_t>(len * nchan * W));
        put_be32(h + 12, 0);
    }
    // There is no more than one task per column, and one task with an empty range when n is 0, so
    // the divisions by nt below are valid.
    const int nt = static_cast<int>(std::min<int64_t>(thread_count(n * nchan, threads), std::max<int64_t>(n, 1)));
    std::vector<int64_t> first(static_cast<size_t>(nt), -1);
    run_split(nt, [&](int k) {
        // Neighbouring ranges share their boundary, so no column is lost or done twice: n = 10 on
        // 3 tasks gives 0-3, 3-6 and 6-10. A range may start inside a buffer, since columns occupy
        // separate bytes.
        const int64_t j0 = n * k / nt, j1 = n * (k + 1) / nt;
        first[static_cast<size_t>(k)] = encode_columns<ST>(x, nchan, j0, j1, div, buflen, out);
    });
    for (int64_t f : first)
        if (f >= 0) return f;  // the ranges are in column order: the first found is the first
    return -1;
}

template <typename T, int32_t W>
void epochs_rows(const T *x, int64_t nchan, int64_t ns, const double *mul, int64_t u0, int64_t u1, uint8_t *out) {
    // Units of work: (epoch, tile of 8 channels); a tile reads 8 adjacent
    // values of a sample at a time and writes 8 rows of the matrix.
    const int64_t ntile = (nchan + 7) / 8;
    for (int64_t u = u0; u < u1; ++u) {
        // With 20 channels there are 3 tiles per epoch, so unit 5 is epoch 1, channels 16 to 19;
        // the last tile is cut at nchan.
        const int64_t e = u / ntile, c0 = (u % ntile) * 8, c1 = std::min(nchan, c0 + 8);
        const T *xe = x + e * nchan * ns;
        for (int64_t t = 0; t < ns; ++t) {
            const T *xs = xe + t * nchan;
            for (int64_t c = c0; c < c1; ++c) {
                const double v = static_cast<double>(xs[c]) * mul[c];
                // The input runs channel by channel within a sample and the output sample by
                // sample within a channel. A unit owns its rows, so threads write separate bytes
                // without locking.
                uint8_t *p = out + ((e * nchan + c) * ns + t) * W;
                if (W == 4) {
                    const float f = static_cast<float>(v);
                    uint32_t b;
                    std::memcpy(&b, &f, 4);
                    put_be32(p, b);
                } else {
                    uint64_t b;
                    std::memcpy(&b, &v, 8);
                    put_be64(p, b);
                }
            }
        }
    }
}

template <typename T>
void epochs_all(const T *x, int64_t nchan, int64_t ns, int64_t ne, const double *mul, int32_t type, uint8_t *out,
                int threads) {
    const int64_t units = ne * ((nchan + 7) / 8);
    // Without this return, zero units would give nt = 0, and the task run_split still calls would
    // divide by it.
    if (units == 0 || ns == 0) return;
    const int nt = static_cast<int>(std::min<int64_t>(thread_count(ne * nchan * ns, threads), units));
    run_split(nt, [&](int k) {
        const int64_t u0 = units * k / nt, u1 = units * (k + 1) / nt;
        // The width alone picks the kernel, and both kernels store floating-point bits, so type
        // must be 4 or 5.
        if (zor_EncodeWidth(type) == 4) epochs_rows<T, 4>(x, nchan, ns, mul, u0, u1, out);
        else epochs_rows<T, 8>(x, nchan, ns, mul, u0, u1, out);
    });
}

}  // namespace

int32_t zor_EncodeWidth(int32_t type) {
    ZorSampleType st;
    return zor_SampleTypeOfFiff(type, &st) ? zor_SampleWidth(st) : 0;
}

bool zor_EncodeIsInteger(int32_t type) {
    return zor_EncodeWidth(type) > 0 && zor_ElemType(type).coding == ZorElemCoding::kSigned;
}

const char *zor_EncodeFormatName(int32_t type) {
    ZorSampleType st;
    if (!zor_SampleTypeOfFiff(type, &st)) return "";
    switch (st) {
        case ZOR_SAMPLE_INT16: return "short";
        case ZOR_SAMPLE_INT32: return "int";
        case ZOR_SAMPLE_FLOAT: return "single";
        default: return "double";
    }
}

int64_t zor_EncodeBuffersSize(int64_t nchan, int64_t n, int64_t buflen, int32_t type) {
    const int64_t w = zor_EncodeWidth(type);
    if (w == 0 || nchan < 0 || n < 0 || buflen < 1) return -1;
    const int64_t kMax = int64_t(1) << 62;
    // One buffer's payload must fit a tag's size field.
    const int64_t len = std::min(buflen, std::max<int64_t>(n, 1));
    if (nchan > 0 && len > INT32_MAX / (nchan * w)) return -1;
    if (nchan > 0 && n > (kMax / 2) / (nchan * w)) return -1;
    // This rounds up without forming n + buflen: 250 samples in buffers of 100 make 3 buffers, and
    // with 2 int16 channels the size is 48 + 1000 = 1048 bytes.
    const int64_t nbuf = n == 0 ? 0 : (n - 1) / buflen + 1;
    return nbuf * 16 + n * nchan * w;
}

int64_t zor_EncodeBuffers(const double *x, int64_t nchan, int64_t n, const double *div, int32_t type,
                          int64_t buflen, uint8_t *out, int threads) {
    // A type that is not a data buffer type leaves the double encoder selected while the headers
    // carry the type as given. Check it first with zor_EncodeWidth or zor_EncodeBuffersSize.
    ZorSampleType st = ZOR_SAMPLE_DOUBLE;
    zor_SampleTypeOfFiff(type, &st);
    switch (st) {
        case ZOR_SAMPLE_INT16: return encode_all<ZOR_SAMPLE_INT16>(x, nchan, n, div, type, buflen, out, threads);
        case ZOR_SAMPLE_INT32: return encode_all<ZOR_SAMPLE_INT32>(x, nchan, n, div, type, buflen, out, threads);
        case ZOR_SAMPLE_FLOAT: return encode_all<ZOR_SAMPLE_FLOAT>(x, nchan, n, div, type, buflen, out, threads);
        default: return encode_all<ZOR_SAMPLE_DOUBLE>(x, nchan, n, div, type, buflen, out, threads);
    }
}

void zor_EncodeEpochs(const double *x, int64_t nchan, int64_t ns, int64_t ne, const double *mul, int32_t type,
                      uint8_t *out, int threads) {
    epochs_all(x, nchan, ns, ne, mul, type, out, threads);
}

// Float input is widened before the multiplication, so the product is formed in double here too
// and rounded to float only on storing.
void zor_EncodeEpochsSingle(const float *x, int64_t nchan, int64_t ns, int64_t ne, const double *mul,
                            int32_t type, uint8_t *out, int threads) {
    epochs_all(x, nchan, ns, ne, mul, type, out, threads);
}
