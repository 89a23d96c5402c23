// The writers' encoders (fiff/zor_fiff_encode.h) against a reference made
// here from first principles (the quotient, its truncation or rounding, and
// the big-endian bytes assembled by shifts), on every type, on values at
// and past the integer limits, with buffers that do not divide the samples
// and on several thread counts; and the engine's encode operations through
// its MEX gateway as a host calls them.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "zor_fiff_encode.h"
#include "zor_test_util.h"

namespace {

void be(std::vector<uint8_t> &b, uint64_t v, int width) {
    for (int s = 8 * (width - 1); s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}

// The bytes a writer stores for one quotient q as the given type.
void ref_value(std::vector<uint8_t> &b, double q, int32_t type) {
    switch (type) {
        case 2:
        case 16: be(b, static_cast<uint16_t>(static_cast<int64_t>(std::trunc(q))), 2); break;
        case 3: be(b, static_cast<uint32_t>(static_cast<int64_t>(std::trunc(q))), 4); break;
        case 4: {
            float f = static_cast<float>(q);
            uint32_t u;
            std::memcpy(&u, &f, 4);
            be(b, u, 4);
            break;
        }
        default: {
            uint64_t u;
            std::memcpy(&u, &q, 8);
            be(b, u, 8);
        }
    }
}

std::vector<uint8_t> ref_buffers(const std::vector<double> &x, int64_t nchan, int64_t n,
                                 const std::vector<double> &div, int32_t type, int64_t buflen) {
    std::vector<uint8_t> b;
    const int w = zor_EncodeWidth(type);
    for (int64_t j0 = 0; j0 < n; j0 += buflen) {
        const int64_t len = std::min(buflen, n - j0);
        be(b, 300, 4);
        be(b, static_cast<uint32_t>(type), 4);
        be(b, static_cast<uint32_t>(len * nchan * w), 4);
        be(b, 0, 4);
        for (int64_t j = j0; j < j0 + len; ++j)
            for (int64_t c = 0; c < nchan; ++c) ref_value(b, x[j * nchan + c] / div[c], type);
    }
    return b;
}

std::vector<uint8_t> encode(const std::vector<double> &x, int64_t nchan, int64_t n, const std::vector<double> &div,
                            int32_t type, int64_t buflen, int threads, int64_t *bad) {
    const int64_t size = zor_EncodeBuffersSize(nchan, n, buflen, type);
    EXPECT_GE(size, 0);
    std::vector<uint8_t> out(static_cast<size_t>(size), 0xEE);
    *bad = zor_EncodeBuffers(x.data(), nchan, n, div.data(), type, buflen, out.data(), threads);
    return out;
}

// Values every type must store right: fractions of both signs (truncation
// toward zero), -0, the integer limits and just inside them, values that
// float rounds (ties to even), a subnormal and float's overflow.
std::vector<double> samples(int64_t nchan, int64_t n, double scale, uint32_t seed) {
    const double edge[] = {0.0, -0.0, 0.5, -0.5, 1.9999, -1.9999, 32767.0, -32768.0, 32767.99, -32768.99,
                           1.0 + std::ldexp(1.0, -24), 1.0 + 3 * std::ldexp(1.0, -24), 5e-324, 12345.678};
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> u(-1.0, 1.0);
    std::vector<double> x(static_cast<size_t>(nchan * n));
    for (size_t i = 0; i < x.size(); ++i)
        x[i] = i < sizeof edge / sizeof edge[0] ? edge[i] : u(rng) * scale;
    return x;
}

TEST(EncodeBuffers, EveryTypeEqualsTheReferenceOnAnyBufferLengthAndThreads) {
    const int64_t nchan = 7;
    const std::vector<double> div = {1.0, 1.0, 3.0, 1e-13, 0.1, -2.0, 7.0};
    for (int32_t type : {2, 16, 3, 4, 5}) {
        for (int64_t n : {1, 5, 64, 1001}) {
            // The quotients are the values of samples(): within int16.
            std::vector<double> x = samples(nchan, n, 32000.0, static_cast<uint32_t>(n));
            for (int64_t j = 0; j < n; ++j)
                for (int64_t c = 0; c < nchan; ++c) x[j * nchan + c] *= std::fabs(div[c]);
            for (int64_t buflen : {1, 3, 64, 5000}) {
                std::vector<uint8_t> want = ref_buffers(x, nchan, n, div, type, buflen);
                for (int threads : {1, 3, 0}) {
                    int64_t bad = 0;
                    std::vector<uint8_t> got = encode(x, nchan, n, div, type, buflen, threads, &bad);
                    EXPECT_EQ(bad, -1);
                    ASSERT_EQ(got, want) << "type " << type << " n " << n << " buflen " << buflen
                                         << " threads " << threads;
                }
            }
        }
    }
}

TEST(EncodeBuffers, FloatsKeepWhatIntegersRefuse) {
    // NaN, infinities and huge values: stored as float and double as they
    // round (float overflows to infinity), refused by the integer types.
    const std::vector<double> x = {NAN, INFINITY, -INFINITY, 1e300, -1e39, 3.4e38};
    const std::vector<double> div(6, 1.0);
    for (int32_t type : {4, 5}) {
        int64_t bad = 0;
        EXPECT_EQ(encode(x, 6, 1, div, type, 1, 1, &bad), ref_buffers(x, 6, 1, div, type, 1));
        EXPECT_EQ(bad, -1);
    }
    int64_t bad = 0;
    encode(x, 6, 1, div, 2, 1, 1, &bad);
    EXPECT_EQ(bad, 0);
}

TEST(EncodeBuffers, TheFirstRefusedValueInSampleOrderOnAnyThreads) {
    // A quotient fits an integer type only strictly between lo - 1 and
    // hi + 1; the index reported is the first refused in column-major order
    // even when later threads find others first.
    struct Case {
        int32_t type;
        double value;
        bool fits;
    };
    const Case cases[] = {
        {2, 32767.999, true},   {2, 32768.0, false},        {2, -32768.999, true},
        {2, -32769.0, false},   {16, NAN, false},           {16, -INFINITY, false},
        {3, 2147483647.9, true}, {3, 2147483648.0, false},  {3, -2147483648.9, true},
        {3, -2147483649.0, false}, {3, INFINITY, false},    {2, 1e300, false},
    };
    const int64_t nchan = 5, n = 4000;
    const std::vector<double> div = {1, 2, 1, 1, 4};
    for (const Case &c : cases) {
        for (int threads : {1, 4}) {
            std::vector<double> x(static_cast<size_t>(nchan * n), 1.0);
            const int64_t at = 1234 * nchan + 2;  // channel 3 (divisor 1), sample 1235
            x[at] = c.value;
            x[3900 * nchan + 4] = NAN;            // a later refusal in another thread's columns
            int64_t bad = 0;
            encode(x, nchan, n, div, c.type, 100, threads, &bad);
            EXPECT_EQ(bad, c.fits ? 3900 * nchan + 4 : at) << c.type << " " << c.value << " threads " << threads;
        }
    }
}

TEST(EncodeBuffers, SizesAndTheirLimits) {
    EXPECT_EQ(zor_EncodeBuffersSize(316, 1000, 1000, 2), 16 + 316 * 1000 * 2);
    EXPECT_EQ(zor_EncodeBuffersSize(316, 2500, 1000, 4), 3 * 16 + 316 * 2500 * 4);
    EXPECT_EQ(zor_EncodeBuffersSize(3, 0, 10, 5), 0);
    EXPECT_EQ(zor_EncodeBuffersSize(3, 10, 0, 5), -1);  // no buffer length
    EXPECT_EQ(zor_EncodeBuffersSize(3, 10, 10, 6), -1); // not a type the writers store
    // A buffer whose payload does not fit a tag's int32 size, and a count
    // past 2^62 bytes.
    EXPECT_EQ(zor_EncodeBuffersSize(1000, 300000, 300000, 5), -1);
    EXPECT_EQ(zor_EncodeBuffersSize(1000, int64_t(1) << 58, 1000, 5), -1);
    EXPECT_STREQ(zor_EncodeFormatName(16), "short");
    EXPECT_STREQ(zor_EncodeFormatName(3), "int");
}

std::vector<uint8_t> ref_epochs(const std::vector<double> &x, int64_t nchan, int64_t ns, int64_t ne,
                                const std::vector<double> &mul, int32_t type) {
    std::vector<uint8_t> b;
    for (int64_t e = 0; e < ne; ++e)
        for (int64_t c = 0; c < nchan; ++c)
            for (int64_t t = 0; t < ns; ++t) ref_value(b, x[(e * ns + t) * nchan + c] * mul[c], type);
    return b;
}

TEST(EncodeEpochs, TheMatrixInFileOrderFromDoublesAndSingles) {
    // Channel counts on both sides of the 8-channel tiles, one sample, one
    // epoch and none.
    for (int64_t nchan : {1, 8, 13}) {
        for (int64_t ns : {1, 37}) {
            for (int64_t ne : {0, 1, 6}) {
                std::vector<double> x = samples(nchan, ns * ne, 1e-11, 7);
                std::vector<float> xs(x.begin(), x.end());
                std::vector<double> xw(xs.begin(), xs.end());
                std::vector<double> mul(static_cast<size_t>(nchan));
                for (int64_t c = 0; c < nchan; ++c) mul[c] = 1.0 / (1e-13 * (c + 1));
                for (int32_t type : {4, 5}) {
                    const size_t size = static_cast<size_t>(nchan * ns * ne * zor_EncodeWidth(type));
                    for (int threads : {1, 5}) {
                        std::vector<uint8_t> out(size, 0xEE), outs(size, 0xEE);
                        zor_EncodeEpochs(x.data(), nchan, ns, ne, mul.data(), type, out.data(), threads);
                        EXPECT_EQ(out, ref_epochs(x, nchan, ns, ne, mul, type)) << nchan << " " << ns << " " << ne;
                        zor_EncodeEpochsSingle(xs.data(), nchan, ns, ne, mul.data(), type, outs.data(), threads);
                        EXPECT_EQ(outs, ref_epochs(xw, nchan, ns, ne, mul, type)) << nchan << " " << ns << " " << ne;
                    }
                }
            }
        }
    }
}

// ---- Through the MEX gateway ------------------------------------------------

zorhost::CallResult engine(int nlhs, const std::vector<const mxArray *> &args) {
    static zorhost::MexEntry entry = [] {
        void *h = dlopen(ZOR_ENGINE_PATH, RTLD_NOW | RTLD_LOCAL);
        if (!h) throw std::runtime_error(std::string("dlopen: ") + dlerror());
        void *sym = dlsym(h, "mexFunction");
        if (!sym) throw std::runtime_error("mexFunction not found");
        return reinterpret_cast<zorhost::MexEntry>(sym);
    }();
    return zorhost::call(entry, nlhs, args);
}

TEST(EncodeGateway, BuffersEpochsAndRefusals) {
    zt::Args a;
    mxArray *X = a.doubles(2, 3, {1.5, -2.5, 3e4, -3e4, 4, 5});
    mxArray *div = a.row({1, 2});
    // Buffers of 2 samples as int16: 1.5/1, -2.5/2, 3e4, -1.5e4 | 4, 2.5.
    auto r = engine(2, {a.own(mxCreateString("encode")), X, div, a.scalar(16), a.scalar(2)});
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<double> xv = {1.5, -2.5, 3e4, -3e4, 4, 5}, dv = {1, 2};
    EXPECT_EQ(zt::values<uint8_t>(r.out(0)), ref_buffers(xv, 2, 3, dv, 16, 2));
    EXPECT_EQ(zt::values<double>(r.out(1)), std::vector<double>{0});

    // A refusal: asked with two outputs, no bytes and the index; with one,
    // the error zor:outOfRange. Neither leaves an array behind.
    mxArray *Y = a.doubles(2, 2, {1, 2, 3, 1e6});
    const std::vector<const mxArray *> refused = {a.own(mxCreateString("encode")), Y, div, a.scalar(2), a.scalar(2)};
    auto two = engine(2, refused);
    ASSERT_TRUE(two.ok) << two.message;
    EXPECT_EQ(mxGetNumberOfElements(two.out(0)), 0u);
    EXPECT_EQ(zt::values<double>(two.out(1)), std::vector<double>{4});
    long before = zorhost::live_arrays();
    auto one = engine(1, refused);
    EXPECT_FALSE(one.ok);
    EXPECT_EQ(one.id, "zor:outOfRange");
    EXPECT_NE(one.message.find("channel 2, column 2 does not fit the format 'short'"), std::string::npos)
        << one.message;
    EXPECT_EQ(zorhost::live_arrays(), before);

    // Epochs 2 and 3 of a 2 x 2 x 3 single array, as double.
    mxArray *D = a.array(mxSINGLE_CLASS, {2, 2, 3});
    float *d = static_cast<float *>(mxGetData(D));
    for (int i = 0; i < 12; ++i) d[i] = 0.25f * i;
    auto e = engine(1, {a.own(mxCreateString("encode_epochs")), D, a.scalar(2), a.scalar(2), a.row({2, 4}),
                        a.scalar(5)});
    ASSERT_TRUE(e.ok) << e.message;
    std::vector<double> dw(d + 4, d + 12);
    EXPECT_EQ(zt::values<uint8_t>(e.out(0)), ref_epochs(dw, 2, 2, 2, {2, 4}, 5));

    struct Case {
        std::vector<const mxArray *> args;
        const char *text;
    };
    const std::vector<Case> cases = {
        {{a.own(mxCreateString("encode")), a.array(mxSINGLE_CLASS, {2, 2}), div, a.scalar(4), a.scalar(1)},
         "real double matrix"},
        {{a.own(mxCreateString("encode")), X, a.row({1}), a.scalar(4), a.scalar(1)}, "one value a channel"},
        {{a.own(mxCreateString("encode")), X, div, a.scalar(6), a.scalar(1)}, "the data type must be"},
        {{a.own(mxCreateString("encode")), X, div, a.scalar(4), a.scalar(0)}, "the buffer length"},
        {{a.own(mxCreateString("encode")), X, div, a.scalar(4)}, "missing argument: the buffer length"},
        {{a.own(mxCreateString("encode_epochs")), D, a.scalar(3), a.scalar(2), a.row({2, 4}), a.scalar(5)},
         "outside the array"},
        {{a.own(mxCreateString("encode_epochs")), D, a.scalar(1), a.scalar(1), a.row({2, 4}), a.scalar(2)},
         "the data type"},
        {{a.own(mxCreateString("encode_epochs")), a.array(mxINT16_CLASS, {2, 2}), a.scalar(1), a.scalar(1),
          a.row({2, 4}), a.scalar(4)},
         "real double or single"},
    };
    for (const Case &c : cases) {
        before = zorhost::live_arrays();
        auto f = engine(1, c.args);
        EXPECT_FALSE(f.ok) << c.text;
        EXPECT_EQ(f.id, "zor:badArgument") << f.message;
        EXPECT_NE(f.message.find(c.text), std::string::npos) << f.message;
        EXPECT_EQ(zorhost::live_arrays(), before) << c.text;
    }
}

}  // namespace
