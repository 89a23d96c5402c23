// Evoked blocks (command 10), raw buffers (11 to 13), dipole waves (14),
// payload columns (16 to 19), stored matrices (20) and payload bytes (22).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "zor_fiff_payloads.h"
#include "zor_test_util.h"

namespace {

using zt::FiffImage;
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// The cast keeps the low 16 bits, so -2 is stored as FF FE and both -32768 and 0x8000 are stored
// as 80 00.
std::vector<uint8_t> be16(std::initializer_list<int> v) {
    std::vector<uint8_t> b;
    for (int x : v) FiffImage::put16(b, static_cast<uint16_t>(x));
    return b;
}
// Takes unsigned words because a braced list rejects a negative constant as narrowing. Callers
// write -2 as 0xFFFFFFFE or cast it.
std::vector<uint8_t> be32(std::initializer_list<uint32_t> v) {
    std::vector<uint8_t> b;
    for (uint32_t x : v) FiffImage::put32(b, x);
    return b;
}
// Builds an evoked payload: a 4-byte offset, a 4-byte scale, then 16-bit samples, 8 + 2n bytes in
// all. A sample s decodes to s x scale + offset, so the offset comes first in storage but is
// applied second.
std::vector<uint8_t> old_pack(float offset, float scale, std::initializer_list<int> samples) {
    std::vector<uint8_t> b;
    FiffImage::putf(b, offset);
    FiffImage::putf(b, scale);
    std::vector<uint8_t> s = be16(samples);
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
std::vector<double> row_of(const std::vector<int32_t> &p) { return {p.begin(), p.end()}; }

TEST(Evoked, ScaledOffsetTimesFactorPerColumn) {
    zt::Args a;
    FiffImage f;
    f.file_id();
    // The tag helper appends a header and its payload and returns the position that goes into the
    // list argument. An optional last argument replaces the size written in the header.
    int32_t p1 = f.tag(302, 23, old_pack(1.0f, 0.5f, {-2, 32767, -32768}));
    int32_t p2 = f.tag(302, 23, old_pack(-0.1f, 3e-7f, {5, 6, 7, 8, 9}));  // longer: 3 read
    auto r = zt::call(1, {a.scalar(9.2), a.bytes(f.bytes), a.row({double(p1), double(p2)}),
                          a.row({3.0, 0.7})});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{3, 2}));
    std::vector<double> v = zt::values<double>(r.out(0));
    EXPECT_EQ(v[0], 0.0);  // ((-2 x 0.5) + 1) x 3
    EXPECT_EQ(v[1], (32767 * 0.5 + 1.0) * 3.0);
    EXPECT_EQ(v[2], (-32768 * 0.5 + 1.0) * 3.0);
    // Double arithmetic, rounded in order: multiply, add, multiply.
    const double off = double(-0.1f), sc = double(3e-7f);
    // The float constants are widened to double before use, as double(-0.1f) differs from -0.1.
    // Each operation has its own variable so that the order of rounding is spelled out, since the
    // comparison below is exact.
    for (int j = 0; j < 3; ++j) {
        double s = (5.0 + j) * sc;
        double t = s + off;
        EXPECT_EQ(v[3 + j], t * 0.7) << j;
    }
}

TEST(Evoked, RowCountFromTheFirstSize) {
    zt::Args a;
    // The row count is (size - 8) / 2 rounded down, so a size of 15 gives 3 rows and a size of 9
    // gives none.
    struct Case {
        int32_t size;  // of the first tag
        int64_t rows;
    };
    // 8 bytes: no samples; 2k + 9: k rows, the last byte ignored.
    for (Case c : {Case{8, 0}, Case{9, 0}, Case{10, 1}, Case{15, 3}, Case{16, 4}}) {
        FiffImage f;
        // The payload holds four samples in each case. Only the size claimed in the header
        // changes, so the row count must come from that field and not from the bytes present.
        int32_t p1 = f.tag(302, 23, old_pack(0, 1, {1, 2, 3, 4}), c.size);
        int32_t p2 = f.tag(302, 23, old_pack(0, 2, {1, 2, 3, 4}));
        auto r = zt::call(1, {a.scalar(10), a.bytes(f.bytes), a.row({double(p1), double(p2)}),
                              a.row({1, 1})});
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{c.rows, 2})) << c.size;
        // Element c.rows is the first one of column two, as storage is column by column. It is 1 x
        // 2 + 0 = 2, which shows that the second column starts right after the first.
        if (c.rows > 0) EXPECT_EQ(zt::values<double>(r.out(0))[c.rows], 2.0);
    }
}

TEST(Evoked, BadInput) {
    zt::Args a;
    FiffImage f;
    int32_t p1 = f.tag(302, 23, old_pack(0, 1, {1, 2, 3, 4}));
    int32_t p2 = f.tag(302, 23, old_pack(0, 1, {1, 2}));  // shorter than the first
    // The 8 bytes of offset and scale are required even when there are no samples, so a size of 7
    // is an error and not an empty column.
    int32_t p3 = f.tag(302, 23, old_pack(0, 1, {}), 7);   // size below 8
    mxArray *img = a.bytes(f.bytes), *cmd = a.scalar(10);
    // An empty list gives 0 x 0 and reads nothing, not even the factors.
    auto e = zt::call(1, {cmd, a.bytes({}), a.doubles(1, 0), a.doubles(0, 0)});
    ASSERT_TRUE(e.ok) << e.message;
    EXPECT_EQ(zt::dims(e.out(0)), (std::vector<int64_t>{0, 0}));
    struct Case {
        const mxArray *list, *factors;
        const char *id;
    };
    // The first case has two list entries but one factor. The third leaves 15 bytes for a 16-byte
    // header. A negative or NaN position gets its own id, apart from a valid number that lies
    // beyond the image.
    const Case cases[] = {
        {a.row({double(p1), double(p2)}), a.scalar(1), "zor_core:argumentTooShort"},
        {a.scalar(p3), a.scalar(1), "zor_core:invalidSize"},
        {a.scalar(double(f.bytes.size()) - 15), a.scalar(1), "zor_core:outsideImage"},
        {a.scalar(-3), a.scalar(1), "zor_core:invalidPosition"},
        {a.scalar(kNaN), a.scalar(1), "zor_core:invalidPosition"},
    };
    for (const Case &c : cases) EXPECT_EQ(zt::call(1, {cmd, img, c.list, c.factors}).id, c.id);
    // The second tag is 4 bytes short of the 4 samples the first tag sets,
    // and the image ends there.
    FiffImage g;
    int32_t q1 = g.tag(302, 23, old_pack(0, 1, {1, 2, 3, 4}));
    int32_t q2 = g.tag(302, 23, old_pack(0, 1, {1, 2}));
    auto r = zt::call(1, {cmd, a.bytes(g.bytes), a.row({double(q1), double(q2)}), a.row({1, 1})});
    EXPECT_EQ(r.id, "zor_core:outsideImage") << r.message;
    // Messages count list entries from 1, so the second tag is entry 2.
    EXPECT_NE(r.message.find("list entry 2"), std::string::npos) << r.message;
    EXPECT_EQ(zt::call(1, {cmd, img, a.scalar(p1)}).id, "zor_core:missingArgument");
}

TEST(RawBuffers, JoinedIntoOneRow) {
    zt::Args a;
    // Sizes 6 and 4: three samples, then two.
    FiffImage f;
    int32_t p1 = f.tag(300, 2, be16({1, -2, 0x7FFF}));
    int32_t p2 = f.tag(300, 2, be16({0x8000, 5}));
    auto r = zt::call(1, {a.scalar(10.5), a.bytes(f.bytes), a.row({double(p1), double(p2)})});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(mxGetClassID(r.out(0)), mxINT16_CLASS);
    EXPECT_EQ(zt::values<int16_t>(r.out(0)), (std::vector<int16_t>{1, -2, 32767, -32768, 5}));

    // Sizes 3 and 3: one sample from each, then the host's zero.
    FiffImage odd;
    int32_t o1 = odd.tag(300, 2, {0, 7, 0xEE});
    int32_t o2 = odd.tag(300, 2, {0xFF, 0xFE, 0xEE});
    // The output length comes from the summed sizes, (3 + 3) / 2 = 3, while each buffer yields 3 /
    // 2 = 1 sample. That leaves the last element unwritten.
    auto ro = zt::call(1, {a.scalar(11), a.bytes(odd.bytes), a.row({double(o1), double(o2)})});
    EXPECT_EQ(zt::values<int16_t>(ro.out(0)), (std::vector<int16_t>{7, -2, 0}));

    FiffImage i32;
    int32_t q = i32.tag(300, 3, be32({0xFFFFFFFEu, 0x80000000u, 1}));
    // The same position is listed twice. A repeated entry is decoded again and adds its own
    // samples to the row.
    auto r32 = zt::call(1, {a.scalar(12), a.bytes(i32.bytes), a.row({double(q), double(q)})});
    EXPECT_EQ(mxGetClassID(r32.out(0)), mxINT32_CLASS);
    EXPECT_EQ(zt::values<int32_t>(r32.out(0)),
              (std::vector<int32_t>{-2, INT32_MIN, 1, -2, INT32_MIN, 1}));

    // Floats keep their bit patterns: NaN payloads, infinities, -0, subnormals.
    const std::vector<uint32_t> pat = {0x7FC00001u, 0xFFBADBADu, 0x7F800001u, 0x7F800000u,
                                       0x80000000u, 0x00000001u, 0x3F800000u};
    FiffImage fl;
    std::vector<uint8_t> b;
    for (uint32_t u : pat) FiffImage::put32(b, u);
    int32_t s = fl.tag(300, 4, b);
    auto rf = zt::call(1, {a.scalar(13), a.bytes(fl.bytes), a.scalar(s)});
    EXPECT_EQ(mxGetClassID(rf.out(0)), mxSINGLE_CLASS);
    // The floats are compared as 32-bit words because NaN is unequal to itself and -0 equals 0, so
    // a comparison as floats would fail on the first and miss a change in the second.
    EXPECT_EQ(zt::values<uint32_t>(rf.out(0)), pat);

    // With no entries the raw commands give 1 x 0, not the 0 x 0 of the evoked and column
    // commands. The image may be empty too, as nothing is read from it.
    for (double cmd : {11, 12, 13}) {
        auto e = zt::call(1, {a.scalar(cmd), a.bytes({}), a.doubles(1, 0)});
        ASSERT_TRUE(e.ok) << e.message;
        EXPECT_EQ(zt::dims(e.out(0)), (std::vector<int64_t>{1, 0}));
    }
}

TEST(RawBuffers, BadHeadersAndPayloads) {
    zt::Args a;
    FiffImage f;
    int32_t good = f.tag(300, 2, be16({1, 2}));
    int32_t neg = f.tag(300, 2, {}, -4);
    // Each of these two sizes fits in a signed 32-bit integer but their sum does not. One alone is
    // therefore reported as outside the image, and both together as an invalid size.
    int32_t huge1 = f.tag(300, 2, {}, 0x7FFFFFF0);
    int32_t huge2 = f.tag(300, 2, {}, 0x7FFFFFF0);
    // This tag has to stay the last one added. Bytes after it would supply the missing two, and
    // the read would no longer leave the image.
    int32_t past = f.tag(300, 2, be16({1}), 4);  // claims 4 bytes, the image holds 2
    mxArray *img = a.bytes(f.bytes);
    struct Case {
        std::vector<double> list;
        const char *id;
    };
    // The fifth case leaves 8 bytes where a header needs 16. The last position, 1e10, is too large
    // for a 32-bit integer and is refused as a position before the image size matters.
    const Case cases[] = {
        {{double(neg)}, "zor_core:invalidSize"},
        {{double(huge1), double(huge2)}, "zor_core:invalidSize"},  // the sum overflows
        {{double(huge1)}, "zor_core:outsideImage"},
        {{double(good), double(past)}, "zor_core:outsideImage"},
        {{double(f.bytes.size() - 8)}, "zor_core:outsideImage"},  // header cut short
        {{double(good), -1.0}, "zor_core:invalidPosition"},
        {{1e10}, "zor_core:invalidPosition"},
    };
    for (double cmd : {11, 12, 13})
        for (const Case &c : cases) {
            auto r = zt::call(1, {a.scalar(cmd), img, a.row(c.list)});
            EXPECT_EQ(r.id, c.id) << cmd << ": " << r.message;
        }
    // Trailing bytes past a multiple of w are not read, so a payload whose
    // odd last byte lies beyond the image still decodes.
    FiffImage t;
    // The size claims 5 bytes where 4 are stored. 5 / 2 = 2 samples need just those 4, so the
    // claim does no harm.
    t.tag(300, 2, be16({9, 8}), 5);
    auto r = zt::call(1, {a.scalar(11), a.bytes(t.bytes), a.scalar(0)});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(zt::values<int16_t>(r.out(0)), (std::vector<int16_t>{9, 8}));
}

// Columns of commands 14 and 16 to 19 over the same payloads.
TEST(PayloadColumns, TypesAndRowCounts) {
    zt::Args a;
    FiffImage f;
    // A size of 10 gives 10 / 4 = 2 values for the 4-byte types, with two bytes left over, and 10
    // / 2 = 5 for command 19. The second tag is longer and is cut to the same row count.
    int32_t p1 = f.tag(1, 0, {0xFF, 0xFF, 0xFF, 0xFF, 0x80, 0, 0, 0, 0x3F, 0xC0});  // size 10
    int32_t p2 = f.tag(1, 0, {0x3F, 0x80, 0, 0, 0xC0, 0x40, 0, 0, 0, 1, 2, 3, 4, 5});
    mxArray *img = a.bytes(f.bytes), *list = a.row({double(p1), double(p2)});
    struct Case {
        double cmd;
        std::vector<double> want;  // 2 columns
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Values are listed column by column, first tag first. The bytes C0 40 00 00 read as -3.0 for
    // a float, 3225419776 unsigned, -1069547520 signed, and -16320 then 0 as two shorts.
    const Case cases[] = {
        {14, {nan, -0.0, 1.0, -3.0}},
        {16, {4294967295.0, 2147483648.0, 1065353216.0, 3225419776.0}},
        {17, {-1, -2147483648.0, 1065353216.0, -1069547520.0}},
        {18, {nan, -0.0, 1.0, -3.0}},
        {19, {-1, -1, -32768, 0, 16320, 16256, 0, -16320, 0, 1}},
    };
    for (const Case &c : cases) {
        auto r = zt::call(1, {a.scalar(c.cmd), img, list});
        ASSERT_TRUE(r.ok) << c.cmd << ": " << r.message;
        int64_t rows = c.cmd == 19 ? 5 : 2;
        EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{rows, 2})) << c.cmd;
        std::vector<double> v = zt::values<double>(r.out(0));
        for (size_t i = 0; i < c.want.size(); ++i) {
            if (std::isnan(c.want[i]))
                EXPECT_TRUE(std::isnan(v[i])) << c.cmd << " " << i;
            else
                EXPECT_EQ(v[i], c.want[i]) << c.cmd << " " << i;
            // Comparing with == cannot tell -0 from 0, so the sign bit is checked as well. NaN is
            // left out because its sign is not part of the expectation.
            if (!std::isnan(c.want[i]))
                EXPECT_EQ(std::signbit(v[i]), std::signbit(c.want[i])) << c.cmd << " " << i;
        }
    }
    // A first tag of size 0: 0 x N; an empty list: 0 x 0.
    FiffImage z;
    // The first tag sets the row count for the whole result, so the 8 bytes of the second tag are
    // not used and its column is empty too.
    int32_t q0 = z.tag(1, 0, {});
    int32_t q1 = z.tag(1, 0, be32({1, 2}));
    for (double cmd : {14, 16, 17, 18, 19}) {
        auto r = zt::call(1, {a.scalar(cmd), a.bytes(z.bytes), a.row({double(q0), double(q1)})});
        EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{0, 2})) << cmd;
        auto e = zt::call(1, {a.scalar(cmd), a.bytes({}), a.doubles(1, 0)});
        ASSERT_TRUE(e.ok) << e.message;
        EXPECT_EQ(zt::dims(e.out(0)), (std::vector<int64_t>{0, 0})) << cmd;
    }
}

TEST(PayloadColumns, FractionalPositionsFollowTheirOffsetArithmetic) {
    zt::Args a;
    // Commands 16 to 19 form value j's offset as trunc(w j + (entry + 16)) in
    // doubles. With the entry 4 - 2^-48, entry + 16 keeps its fraction, but
    // sums of 32 or more round up to the whole number: from there on values
    // are read a byte later. Command 14 truncates the entry first (to 3) and
    // adds integers. The size is read at trunc(entry + 8) = 11 by all five,
    // so the header's size field holds 400 << 8 (bytes 12 to 14 read 400).
    FiffImage f;
    // Four zero bytes put the tag at position 4, just above the fractional entry. Its type is 0,
    // so byte 11 is zero and bytes 11 to 14 read 00 00 01 90, which is 400.
    f.bytes.assign(4, 0);
    std::vector<uint8_t> payload(600);
    // Multiplying by the odd number 37 runs through all 256 byte values before repeating, so
    // neighbouring bytes differ and a read one byte off gives another value.
    for (size_t i = 0; i < payload.size(); ++i) payload[i] = static_cast<uint8_t>(i * 37 + 11);
    f.tag(1, 0, payload, 400 << 8);
    // For 4-byte values, j = 3 sums to 32 - 2^-48, which a double still holds, and truncates to
    // 31. For j = 4 the spacing of doubles has grown, so the sum rounds to 36 and not 35.
    const double e = 4.0 - std::ldexp(1.0, -48);
    for (int cmd : {14, 16, 17, 18, 19}) {
        auto r = zt::call(1, {a.scalar(cmd), a.bytes(f.bytes), a.scalar(e)});
        ASSERT_TRUE(r.ok) << cmd << ": " << r.message;
        std::vector<double> v = zt::values<double>(r.out(0));
        const int w = cmd == 19 ? 2 : 4;
        ASSERT_EQ(v.size(), static_cast<size_t>(400 / w));
        // Records whether some offset left the evenly spaced sequence. Without the check after the
        // loop, the test could pass without having met the rounding it is about.
        bool shifted = false;
        for (int j = 0; j < 400 / w; ++j) {
            int32_t at = cmd == 14 ? 3 + 16 + 4 * j
                                   : static_cast<int32_t>(static_cast<double>(w * j) + (e + 16.0));
            shifted |= at != 3 + 16 + w * j;
            const char *p = reinterpret_cast<const char *>(f.bytes.data()) + at;
            double want;
            // Commands 14 and 18 share the default branch, as both read floats. They differ only
            // in how the offset above is formed.
            switch (cmd) {
                case 16: want = zor_DefineAsSwapUint(p, 0); break;
                case 17: want = zor_DefineAsSwapInt(p, 0); break;
                case 19: want = zor_DefineAsSwapShort(p, 0); break;
                default: want = zor_DefineAsSwapFloat(p, 0); break;
            }
            if (std::isnan(want))
                ASSERT_TRUE(std::isnan(v[j])) << cmd << " " << j;
            else
                ASSERT_EQ(v[j], want) << cmd << " value " << j << " at " << at;
        }
        EXPECT_EQ(shifted, cmd != 14) << cmd;
    }
}

TEST(PayloadColumns, EveryPathGivesTheSameBits) {
    std::mt19937 rng(7);
    // The longest run reads 999 x 4 bytes from offset 3, which ends at byte 3999 and stays inside
    // the 4003 held here. The fixed seed makes a failure repeatable.
    std::vector<char> src(4 * 1000 + 3);
    for (char &c : src) c = static_cast<char>(rng());
    // Float patterns worth a look, NaNs (quiet and signalling) included.
    const uint32_t special[] = {0x7FC00001u, 0x7F800001u, 0xFFBADBADu, 0x80000000u, 0x00000001u};
    // The patterns are written big-endian from byte 1, so the runs at offset 1 read them whole as
    // floats. Other offsets see them split across values.
    for (int k = 0; k < 5; ++k)
        for (int b = 0; b < 4; ++b) src[1 + 4 * k + b] = static_cast<char>(special[k] >> (24 - 8 * b));
    for (int t = 0; t < 4; ++t) {
        // The casts rely on the order of the enumeration: 0 unsigned, 1 signed, 2 float, 3 short.
        // The reference reader chosen below depends on the same order.
        auto type = static_cast<ZorPayloadType>(t);
        // Lengths just under, at and just over 8 exercise block loops and the leftovers after
        // them. Zero must write nothing at all.
        for (int64_t n : {0, 1, 7, 8, 9, 17, 999}) {
            for (int offset : {0, 1, 3}) {
                // The extra element is a guard. It starts as 5.0 and must keep that value after
                // each decode.
                std::vector<double> plain(n + 1, 5.0), fast(n + 1, 5.0);
                zor_DecodeToDoubleAt(ZOR_SIMD_PLAIN, type, src.data() + offset, plain.data(), n);
                for (int level = 1; level <= zor_SimdLevel(); ++level) {
                    // Refilled for every level, or values from the previous level would hide
                    // elements that this one failed to write.
                    std::fill(fast.begin(), fast.end(), 5.0);
                    zor_DecodeToDoubleAt(static_cast<ZorSimdLevel>(level), type,
                                         src.data() + offset, fast.data(), n);
                    ASSERT_EQ(std::memcmp(plain.data(), fast.data(), (n + 1) * sizeof(double)), 0)
                        << "type " << t << " n " << n << " offset " << offset << " level "
                        << level;
                }
                // The plain path is the reference reader.
                const int w = zor_PayloadWidth(type);
                for (int64_t j = 0; j < n; ++j) {
                    const char *p = src.data() + offset + w * j;
                    double want = t == 0   ? double(zor_DefineAsSwapUint(p, 0))
                                  : t == 1 ? double(zor_DefineAsSwapInt(p, 0))
                                  : t == 2 ? double(zor_DefineAsSwapFloat(p, 0))
                                           : double(zor_DefineAsSwapShort(p, 0));
                    // Bytes are compared, not doubles, so NaN payloads and the sign of zero count.
                    // The reference goes through the same widening to double as the decoder.
                    ASSERT_EQ(std::memcmp(&plain[j], &want, 8), 0) << t << " " << j;
                }
                ASSERT_EQ(plain[n], 5.0);  // nothing written past n
            }
        }
    }
}

// Large outputs take the streaming-store paths: the same bits as the plain
// path, at every alignment of the columns, and nothing written past the end.
TEST(PayloadColumns, LargeOutputsStreamTheSameBits) {
    // The AVX2 path is called directly below, so a processor without those instructions must skip
    // the test before reaching it.
    if (zor_SimdLevel() < ZOR_SIMD_AVX2) GTEST_SKIP() << "no AVX2";
    std::mt19937 rng(11);
    FiffImage f;
    // One column is 350001 x 8 bytes, which is 8 more than a multiple of 32. Relative to the first
    // column, the second therefore starts 8 bytes and the third 16 bytes past a 32-byte boundary.
    const int32_t n = 350001;  // odd: the columns start at every alignment
    std::vector<uint8_t> payload(4 * n + 3);
    for (uint8_t &b : payload) b = static_cast<uint8_t>(rng());
    std::vector<double> pos;
    for (int i = 0; i < 3; ++i) pos.push_back(f.tag(300, 3, payload));
    const char *img = reinterpret_cast<const char *>(f.bytes.data());
    for (int t = 0; t < 4; ++t) {
        auto type = static_cast<ZorPayloadType>(t);
        std::vector<double> plain(3 * size_t{n} + 1, 5.0), fast(3 * size_t{n} + 1, 5.0);
        zor_SetPayloadColumnsAt(ZOR_SIMD_PLAIN, type, img, pos.data(), 3, n, plain.data());
        zor_SetPayloadColumnsAt(ZOR_SIMD_AVX2, type, img, pos.data(), 3, n, fast.data() + 0);
        ASSERT_EQ(std::memcmp(plain.data(), fast.data(), plain.size() * 8), 0) << t;
        // The comparison above covers the guard element too, but it would also pass if both paths
        // had overwritten it with the same value. This line rules that out.
        ASSERT_EQ(fast.back(), 5.0);
    }
    // Raw joins: odd sample counts put the second buffer at another alignment.
    FiffImage r;
    // Each buffer is 4400003 bytes. At width 2 that is 2200001 samples, so the second buffer's
    // output starts 4400002 bytes in, 2 bytes past a 32-byte boundary.
    std::vector<uint8_t> big(2 * 2200001 + 1);
    for (uint8_t &b : big) b = static_cast<uint8_t>(rng());
    std::vector<double> rp = {double(r.tag(300, 2, big)), double(r.tag(300, 2, big))};
    const char *rimg = reinterpret_cast<const char *>(r.bytes.data());
    for (int w : {2, 4}) {
        // The division comes before the doubling because each buffer drops its own remainder: at
        // width 4 this gives 2 x 1100000 = 2200000, whereas dividing the joined size would give
        // 2200001.
        size_t samples = 2 * (big.size() / w);
        // Elements are 32 bits for both widths. At width 2 the samples fill about half of the
        // vector, and the untouched rest serves as a long guard.
        std::vector<int32_t> plain(samples + 8, 5), fast(samples + 8, 5);
        zor_SetRawAt(ZOR_SIMD_PLAIN, w, rimg, rp.data(), 2, plain.data());
        zor_SetRawAt(ZOR_SIMD_AVX2, w, rimg, rp.data(), 2, fast.data());
        ASSERT_EQ(std::memcmp(plain.data(), fast.data(), fast.size() * 4), 0) << w;
        EXPECT_EQ(fast.back(), 5);
        // And the plain path is the reader itself.
        const char *s = rimg + 16;
        // The 16-bit samples lie packed in the 32-bit vector, so it is viewed as int16_t before
        // indexing. The reader takes a byte offset, hence the factor of 2 here and 4 below.
        if (w == 2) {
            EXPECT_EQ(reinterpret_cast<int16_t *>(plain.data())[12345],
                      zor_DefineAsSwapShort(s, 2 * 12345));
        } else {
            EXPECT_EQ(plain[12345], zor_DefineAsSwapInt(s, 4 * 12345));
        }
    }
}

TEST(PayloadColumns, BadInput) {
    zt::Args a;
    FiffImage f;
    int32_t p1 = f.tag(1, 0, be32({1, 2, 3}));
    int32_t neg = f.tag(1, 0, {}, -4);
    // Added last so that the image ends with it. The first tag sets 12 bytes for each column, and
    // only 8 remain here.
    int32_t p2 = f.tag(1, 0, be32({1, 2}));  // shorter than the first: runs past the image
    mxArray *img = a.bytes(f.bytes);
    // The flag says whether command 16 runs the case. Its unsigned read turns a size of -4 into
    // 4294967292, a huge but valid size, so the same tag fails later and with another id.
    struct Case {
        std::vector<double> list;
        const char *id;
        bool for16;  // command 16 reads the size unsigned
    };
    // A position of -0.5 is refused although it would truncate to 0, so the sign is judged before
    // the fraction is dropped.
    const Case cases[] = {
        {{double(neg)}, "zor_core:invalidSize", false},
        {{double(neg)}, "zor_core:outsideImage", true},  // 2^30 - 1 values
        {{double(p1), double(p2)}, "zor_core:outsideImage", true},
        {{double(p1), kNaN}, "zor_core:invalidPosition", true},
        {{double(f.bytes.size()) - 10}, "zor_core:outsideImage", true},
        {{-0.5}, "zor_core:invalidPosition", true},
    };
    for (int cmd : {14, 16, 17, 18, 19})
        for (const Case &c : cases) {
            if (cmd == 16 && !c.for16) continue;
            // The second case holds for command 16 alone and is recognised by its address in the
            // array, so it must keep that place if cases are added.
            if (cmd != 16 && &c == &cases[1]) continue;
            auto r = zt::call(1, {a.scalar(cmd), img, a.row(c.list)});
            EXPECT_EQ(r.id, c.id) << cmd << ": " << r.message;
        }
}

// A stored matrix payload: the elements, then m, q and the number of dimensions.
std::vector<uint8_t> matrix(std::initializer_list<uint32_t> elements, int32_t m, int32_t q) {
    // The dimensions follow the elements, so a reader finds them by counting back from the end.
    // The size is 4 x elements + 12 bytes.
    std::vector<uint8_t> b = be32(elements);
    FiffImage::put32(b, static_cast<uint32_t>(m));
    FiffImage::put32(b, static_cast<uint32_t>(q));
    FiffImage::put32(b, 2);  // number of dimensions: not read
    return b;
}

TEST(StoredMatrix, ColumnMajorFillAndElementTypes) {
    zt::Args a;
    struct Case {
        int32_t type;
        std::vector<double> want;
    };
    const uint32_t f1 = 0x3F800000u, f2 = 0x40000000u, f3 = 0x40400000u;
    // The low 16 bits select the element type, 3 for integers and 4 for floats. Any other type
    // tried here still gives a matrix of the stored dimensions, filled with zeros.
    const Case cases[] = {
        {3, {1, 2, 3, 4, -5, 6}},
        {0x40000003, {1, 2, 3, 4, -5, 6}},
        {4, {1, 2, 3, 1, 2, 3}},
        {0x40000004, {1, 2, 3, 1, 2, 3}},  // high 16 bits not looked at
        {0x7FFF0004, {1, 2, 3, 1, 2, 3}},
        {5, {0, 0, 0, 0, 0, 0}},
        {0x40000000, {0, 0, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        FiffImage f;
        f.file_id();
        bool fl = (c.type & 0xFFFF) == 4;
        int32_t p = fl ? f.tag(3504, c.type, matrix({f1, f2, f3, f1, f2, f3}, 2, 3))
                       : f.tag(3504, c.type, matrix({1, 2, 3, 4, static_cast<uint32_t>(-5), 6}, 2, 3));
        // The second entry points at the file id tag at position 0. The result must come from the
        // first entry alone.
        auto r = zt::call(1, {a.scalar(20), a.bytes(f.bytes), a.row({double(p), 0.0})});
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{2, 3}));
        // Rows (e0 e2 e4) and (e1 e3 e5): storage order is the stored order.
        EXPECT_EQ(zt::values<double>(r.out(0)), c.want) << std::hex << c.type;
    }
    // 0 x 3 and a fractional position (offsets in doubles: trunc(e + 16) on).
    FiffImage f;
    // The tag sits at 5 and the entry is 5.5. Every field offset keeps the half and truncates back
    // to the tag's own byte: 5.5 + 16 = 21.5 gives 21.
    f.bytes.assign(5, 0);
    f.tag(3504, 4, matrix({f2}, 1, 1));
    auto r = zt::call(1, {a.scalar(20), a.bytes(f.bytes), a.scalar(5.5)});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(zt::values<double>(r.out(0)), (std::vector<double>{2.0}));
    FiffImage g;
    g.tag(3504, 3, matrix({}, 0, 3));
    auto rz = zt::call(1, {a.scalar(20), a.bytes(g.bytes), a.scalar(0)});
    EXPECT_EQ(zt::dims(rz.out(0)), (std::vector<int64_t>{0, 3}));
}

TEST(StoredMatrix, CorruptHeadersAreRefused) {
    zt::Args a;
    // A size of INT64_MIN leaves the payload's real length in the header, and other values replace
    // it. An empty id means that the call must succeed.
    struct Case {
        std::vector<uint8_t> payload;
        int64_t size;
        const char *id;
    };
    // Two elements allow a product m x q of 2. The pair -2 and -1 also multiplies to 2, so each
    // sign has to be checked. 65536 x 65536 is 2^32, which would wrap to 0 in 32 bits. Sizes below
    // 12 cannot hold the three trailing integers.
    const Case cases[] = {
        {matrix({1, 2}, 2, 1), INT64_MIN, ""},
        {matrix({1, 2}, -2, -1), INT64_MIN, "zor_core:invalidDimensions"},
        {matrix({1, 2}, 2, -1), INT64_MIN, "zor_core:invalidDimensions"},
        {matrix({1, 2}, 3, 1), INT64_MIN, "zor_core:invalidDimensions"},
        {matrix({1, 2}, 65536, 65536), INT64_MIN, "zor_core:invalidDimensions"},
        // 4 x m x q would pass 2^63 and wrap to a small number.
        {matrix({1, 2}, INT32_MAX, INT32_MAX), INT64_MIN, "zor_core:invalidDimensions"},
        {matrix({1, 2}, 0x40000000, 0x7FFFFFFC), INT64_MIN, "zor_core:invalidDimensions"},
        {matrix({}, 0, 0), 11, "zor_core:invalidSize"},
        {matrix({}, 0, 0), -12, "zor_core:invalidSize"},
        {matrix({1, 2}, 2, 1), 100, "zor_core:outsideImage"},
    };
    for (const Case &c : cases) {
        FiffImage f;
        f.tag(3504, 3, c.payload, c.size);
        auto r = zt::call(1, {a.scalar(20), a.bytes(f.bytes), a.scalar(0)});
        EXPECT_EQ(r.id, c.id) << r.message;
    }
    FiffImage f;
    f.tag(3504, 3, matrix({1}, 1, 1));
    mxArray *img = a.bytes(f.bytes);
    // One matrix is returned, so an empty list has no sensible result and is an error, unlike in
    // the column commands.
    EXPECT_EQ(zt::call(1, {a.scalar(20), img, a.doubles(1, 0)}).id, "zor_core:emptyList");
    // Read one byte late, the size 16 becomes at least 4096, far more than this image holds.
    EXPECT_EQ(zt::call(1, {a.scalar(20), img, a.scalar(1)}).id, "zor_core:outsideImage");
    EXPECT_EQ(zt::call(1, {a.scalar(20), img, a.scalar(kNaN)}).id, "zor_core:invalidPosition");
}

TEST(PayloadBytes, CopiedUnchanged) {
    zt::Args a;
    FiffImage f;
    f.file_id();
    int32_t p = f.tag(206, 10, {'M', 'E', 'G', 0, 0xFF, 0x80});
    int32_t z = f.tag(206, 10, {});
    // Only the first entry is copied, so the empty second tag adds nothing. The 0 byte in the
    // middle must survive, as the payload is not treated as text.
    auto r = zt::call(1, {a.scalar(22), a.bytes(f.bytes), a.row({double(p), double(z)})});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(mxGetClassID(r.out(0)), mxUINT8_CLASS);
    EXPECT_EQ(zt::values<uint8_t>(r.out(0)), (std::vector<uint8_t>{'M', 'E', 'G', 0, 0xFF, 0x80}));
    auto r0 = zt::call(1, {a.scalar(22), a.bytes(f.bytes), a.scalar(z)});
    // A payload of size 0 gives an empty row of 1 x 0 and is not an error, while an empty list is.
    EXPECT_EQ(zt::dims(r0.out(0)), (std::vector<int64_t>{1, 0}));

    FiffImage bad;
    int32_t neg = bad.tag(206, 10, {1, 2}, -1);
    // Claims 3 bytes where the image ends after 2. It is the last tag, so no later bytes can fill
    // the gap.
    int32_t past = bad.tag(206, 10, {1, 2}, 3);
    mxArray *img = a.bytes(bad.bytes);
    EXPECT_EQ(zt::call(1, {a.scalar(22), img, a.scalar(neg)}).id, "zor_core:invalidSize");
    EXPECT_EQ(zt::call(1, {a.scalar(22), img, a.scalar(past)}).id, "zor_core:outsideImage");
    EXPECT_EQ(zt::call(1, {a.scalar(22), img, a.doubles(0, 1)}).id, "zor_core:emptyList");
    EXPECT_EQ(zt::call(1, {a.scalar(22), img}).id, "zor_core:missingArgument");
}

}  // namespace
