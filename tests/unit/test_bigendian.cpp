// Big-endian readers, the array routines on every instruction-set path, and
// commands 2 to 5.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "zor_bigendian.h"
#include "zor_scalar.h"
#include "zor_test_util.h"

namespace {

// Copies the four bytes into an integer, so that tests compare bit patterns. Compared as floats,
// -0.0 would equal +0.0 and a NaN would differ from itself.
uint32_t bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

TEST(Readers, ThirtyTwoBitPatterns) {
    struct Case {
        uint8_t b[4];
        int32_t as_int;
        uint32_t as_uint;
    };
    // The second row tells the signed reader from the unsigned one: bytes 80 00 00 00 are
    // INT32_MIN as int32 and 2147483648 as uint32. The last row has four different bytes, so a
    // wrong byte order cannot pass.
    const Case cases[] = {
        {{0, 0, 0, 1}, 1, 1u},
        {{0x80, 0, 0, 0}, INT32_MIN, 2147483648u},
        {{0xFF, 0xFF, 0xFF, 0xFE}, -2, 4294967294u},
        {{0x12, 0x34, 0x56, 0x78}, 0x12345678, 0x12345678u},
    };
    for (const Case &c : cases) {
        // An odd offset: the readers need no alignment.
        char img[7] = {9, 9, 9};
        std::memcpy(img + 3, c.b, 4);
        // The first pair takes a base pointer and a byte offset, the second a pointer to the value
        // itself. Both must read the same four bytes.
        EXPECT_EQ(zor_DefineAsSwapInt(img, 3), c.as_int);
        EXPECT_EQ(zor_DefineAsSwapUint(img, 3), c.as_uint);
        EXPECT_EQ(zor_SwapInt(reinterpret_cast<const int32_t *>(img + 3)), c.as_int);
        EXPECT_EQ(zor_SwapUint(reinterpret_cast<const uint32_t *>(img + 3)), c.as_uint);
        EXPECT_EQ(static_cast<double>(zor_DefineAsSwapInt(img, 3)), static_cast<double>(c.as_int));
    }
}

TEST(Readers, FloatPatternsComeBackBitForBit) {
    // Besides 1.0 these are -0.0, a quiet NaN with a payload, a NaN with its quiet bit clear, the
    // smallest denormal and both infinities. A reader that did arithmetic on the value could lose
    // a payload or a sign.
    const uint32_t patterns[] = {0x3F800000u, 0x80000000u, 0x7FC00001u, 0xFFBADBADu,
                                 0x00000001u, 0x7F800000u, 0xFF800000u};
    for (uint32_t p : patterns) {
        char img[4] = {static_cast<char>(p >> 24), static_cast<char>(p >> 16),
                       static_cast<char>(p >> 8), static_cast<char>(p)};
        EXPECT_EQ(bits(zor_DefineAsSwapFloat(img, 0)), p);
        EXPECT_EQ(bits(zor_SwapFloat(reinterpret_cast<const float *>(img))), p);
    }
    const char one[4] = {0x3F, static_cast<char>(0x80), 0, 0};
    EXPECT_EQ(zor_DefineAsSwapFloat(one, 0), 1.0f);
    // The sign bit is tested by itself because an equality test with 0.0f would also accept +0.0.
    const char negzero[4] = {static_cast<char>(0x80), 0, 0, 0};
    EXPECT_TRUE(std::signbit(zor_DefineAsSwapFloat(negzero, 0)));
}

TEST(Readers, SixteenBitSignExtends) {
    const char img[6] = {0, 1, static_cast<char>(0x80), 0, static_cast<char>(0xFF),
                         static_cast<char>(0xFE)};
    EXPECT_EQ(zor_DefineAsSwapShort(img, 0), 1);
    EXPECT_EQ(zor_DefineAsSwapShort(img, 2), -32768);
    EXPECT_EQ(zor_DefineAsSwapShort(img, 4), -2);
    // FF FE must still be -2 after widening to 32 bits; without sign extension it would become
    // 65534.
    EXPECT_EQ(static_cast<int32_t>(zor_SwapShort(reinterpret_cast<const int16_t *>(img + 4))), -2);
    EXPECT_EQ(static_cast<double>(zor_DefineAsSwapShort(img, 4)), -2.0);
}

TEST(Scalar, TruncationIsDefinedForEveryDouble) {
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double v;
        int32_t t;
    };
    // A plain C++ cast is undefined once the truncated value does not fit an int32, so the
    // expected results saturate at the limits and turn NaN into 0. 2147483647.9 still fits, since
    // its fraction is dropped first, while 2147483648.0 is the first value above the range.
    const Case cases[] = {{2.9, 2},         {-2.9, -2},           {99.7, 99},
                          {-0.5, 0},        {2147483647.9, INT32_MAX}, {2147483648.0, INT32_MAX},
                          {1e300, INT32_MAX}, {inf, INT32_MAX},   {-2147483648.9, INT32_MIN},
                          {-1e300, INT32_MIN}, {-inf, INT32_MIN}, {std::nan(""), 0}};
    for (const Case &c : cases) EXPECT_EQ(zor_TruncInt(c.v), c.t) << c.v;
    // The quotient is cut toward zero: -3.5 gives -3, where flooring would give -4. Dividing by
    // zero gives 0, and INT32_MIN / -1, whose true quotient 2147483648 does not fit, stays
    // INT32_MIN.
    EXPECT_EQ(zor_DivInt(-7, 2), -3);
    EXPECT_EQ(zor_DivInt(5, 0), 0);
    EXPECT_EQ(zor_DivInt(INT32_MIN, -1), INT32_MIN);
}

// Every path of the array routines against the one-value reader, over lengths
// that exercise each vector width's tail and unaligned sources.
TEST(ArrayRoutines, EveryPathMatchesTheScalarReader) {
    std::mt19937 rng(7);
    // The largest read starts at shift 3 and takes 4 * 299 bytes, so it ends at byte 1199 of these
    // 1203. Longer lengths or shifts need a larger buffer.
    std::vector<uint8_t> src(4 * 300 + 3);
    for (auto &b : src) b = static_cast<uint8_t>(rng());
    // A path is added when the processor's level reaches it, as running instructions the processor
    // lacks would end the test program.
    std::vector<ZorSimdLevel> levels = {ZOR_SIMD_PLAIN};
    if (zor_SimdLevel() >= ZOR_SIMD_SSSE3) levels.push_back(ZOR_SIMD_SSSE3);
    if (zor_SimdLevel() >= ZOR_SIMD_AVX2) levels.push_back(ZOR_SIMD_AVX2);
    for (ZorSimdLevel level : levels) {
        for (size_t shift : {0, 1, 3}) {
            for (size_t n : {0, 1, 3, 4, 7, 8, 15, 16, 31, 33, 64, 65, 100, 299}) {
                const char *s = reinterpret_cast<const char *>(src.data()) + shift;
                // The extra element is a guard: after the call it must still hold its fill value,
                // which shows that a vector tail did not store a whole register past n values.
                std::vector<uint32_t> d32(n + 1, 0xDEADBEEFu);
                zor_SwapBytes32At(level, s, d32.data(), n);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(d32[i], zor_DefineAsSwapUint(s, static_cast<int32_t>(4 * i)))
                        << "level " << level << " n " << n << " i " << i;
                EXPECT_EQ(d32[n], 0xDEADBEEFu) << "wrote past the end";
                std::vector<int16_t> d16(n + 1, 0x5555);
                zor_SwapBytes16At(level, s, d16.data(), n);
                for (size_t i = 0; i < n; ++i)
                    ASSERT_EQ(d16[i], zor_DefineAsSwapShort(s, static_cast<int32_t>(2 * i)));
                EXPECT_EQ(d16[n], 0x5555);
                // In place: the same values as from another buffer.
                auto bytes_of = [](const void *p, size_t m) {
                    const auto *b = static_cast<const uint8_t *>(p);
                    return std::vector<uint8_t>(b, b + m);
                };
                // Source and destination are the same memory here, so a path that stored before it
                // had loaded all it needs would read its own output. The result is compared as
                // bytes with the separate-buffer one.
                std::vector<uint8_t> same = bytes_of(s, 4 * n);
                zor_SwapBytes32At(level, same.data(), same.data(), n);
                ASSERT_EQ(same, bytes_of(d32.data(), 4 * n)) << "level " << level << " n " << n;
                same = bytes_of(s, 2 * n);
                zor_SwapBytes16At(level, same.data(), same.data(), n);
                ASSERT_EQ(same, bytes_of(d16.data(), 2 * n)) << "level " << level << " n " << n;
            }
        }
    }
}

// The count is signed, and -5 taken as an unsigned size would be huge, so zero and negative counts
// must both return before the first store.
TEST(ArrayRoutines, NonPositiveCountWritesNothing) {
    int32_t src[2] = {1, 2}, dst[2] = {7, 7};
    zor_ConvertINT32(src, dst, 0);
    zor_ConvertINT32(src, dst, -5);
    EXPECT_EQ(dst[0], 7);
    EXPECT_EQ(dst[1], 7);
}

// ---- commands 2 to 5 ----

TEST(SwapCommands, ClassesShapesAndValues) {
    zt::Args a;
    mxArray *img = a.bytes({0, 0, 0, 1, 0x80, 0, 0, 0, 0x3F, 0x80, 0, 0});
    // Exactly two arguments: N is 1.
    auto r2 = zt::call(1, {a.scalar(2), img});
    ASSERT_TRUE(r2.ok) << r2.message;
    EXPECT_EQ(mxGetClassID(r2.out(0)), mxUINT32_CLASS);
    EXPECT_EQ(zt::dims(r2.out(0)), (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(zt::values<uint32_t>(r2.out(0))[0], 1u);

    // N = 2.9 is truncated to 2, so two values come back although the image holds three. The extra
    // fourth argument does not change the result.
    auto r3 = zt::call(1, {a.scalar(3), img, a.scalar(2.9), a.scalar(99)});
    ASSERT_TRUE(r3.ok) << r3.message;
    EXPECT_EQ(mxGetClassID(r3.out(0)), mxINT32_CLASS);
    EXPECT_EQ(zt::values<int32_t>(r3.out(0)), (std::vector<int32_t>{1, INT32_MIN}));

    auto r4 = zt::call(1, {a.scalar(4), img, a.scalar(3)});
    ASSERT_TRUE(r4.ok);
    EXPECT_EQ(mxGetClassID(r4.out(0)), mxSINGLE_CLASS);
    EXPECT_EQ(zt::dims(r4.out(0)), (std::vector<int64_t>{3, 1}));
    EXPECT_EQ(zt::values<float>(r4.out(0))[2], 1.0f);

    auto r5 = zt::call(1, {a.scalar(5), a.bytes({0, 1, 0xFF, 0xFE}), a.scalar(2)});
    ASSERT_TRUE(r5.ok);
    EXPECT_EQ(mxGetClassID(r5.out(0)), mxINT16_CLASS);
    EXPECT_EQ(zt::values<int16_t>(r5.out(0)), (std::vector<int16_t>{1, -2}));

    // N = 0: a 0-by-1 array of the command's class.
    for (double cmd : {2.0, 3.0, 4.0, 5.0}) {
        auto r = zt::call(1, {a.scalar(cmd), a.bytes({}), a.scalar(0)});
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{0, 1}));
    }
    // The image may be of any numeric class: its bytes are read.
    mxArray *dbl = a.scalar(0);
    // memcpy with an explicit length is needed because the literal contains zero bytes. The 1-by-1
    // double provides eight bytes, enough for N = 2, so the limit on N is in bytes and not in
    // elements.
    std::memcpy(mxGetPr(dbl), "\x00\x00\x00\x05\x00\x00\x00\x06", 8);
    auto rd = zt::call(1, {a.scalar(3), dbl, a.scalar(2)});
    EXPECT_EQ(zt::values<int32_t>(rd.out(0)), (std::vector<int32_t>{5, 6}));
}

TEST(SwapCommands, BadCountsAreRefused) {
    zt::Args a;
    mxArray *img = a.bytes({1, 2, 3, 4, 5, 6, 7, 8});
    struct Case {
        double cmd;
        const mxArray *n;
        const char *id;
    };
    // The image has 8 bytes: three 32-bit values need 12 and five 16-bit values need 10, so both
    // are too short. 3e9 exceeds an int32 and is refused as a count before its length matters.
    const Case cases[] = {
        {2, a.scalar(-1), "zor_core:invalidCount"},
        {3, a.scalar(std::nan("")), "zor_core:invalidCount"},
        {4, a.scalar(std::numeric_limits<double>::infinity()), "zor_core:invalidCount"},
        {2, a.scalar(3), "zor_core:argumentTooShort"},
        {5, a.scalar(5), "zor_core:argumentTooShort"},
        {3, a.scalar(3e9), "zor_core:invalidCount"},
        {3, a.array(mxINT32_CLASS, {1, 1}), "zor_core:wrongClass"},
        {3, a.doubles(0, 0), "zor_core:argumentTooShort"},
    };
    for (const Case &c : cases) {
        auto r = zt::call(1, {a.scalar(c.cmd), img, c.n});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.id, c.id) << "command " << c.cmd << ": " << r.message;
        // rfind with start 0 can match at the beginning alone, so this is a prefix test.
        EXPECT_EQ(r.message.rfind("zor_core(", 0), 0u) << r.message;
    }
    EXPECT_EQ(zt::call(1, {a.scalar(2)}).id, "zor_core:missingArgument");
    // With no count N is 1, and the default needs its four bytes as well: three are too few.
    EXPECT_EQ(zt::call(1, {a.scalar(2), a.bytes({1, 2, 3})}).id, "zor_core:argumentTooShort");
    mxArray *cell_like = a.own(mxCreateString("abcd"));
    EXPECT_TRUE(zt::call(1, {a.scalar(2), cell_like}).ok);  // char storage is readable bytes
}

}  // namespace
