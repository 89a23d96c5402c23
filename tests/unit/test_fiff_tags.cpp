// The small writers' tags (fiff/zor_fiff_tags.h) against bytes assembled
// here by shifts: each type's conversion at its limits (halves, saturation,
// NaN, float ties and overflow), matrices stored row-major behind their
// trailer, the info's records (digitized points, channel records) and
// column-compressed matrices, empty text giving no tag; and the lists the size pass refuses,
// hostile trailers among them (the sanitized build runs these too).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "zor_fiff_kinds.h"
#include "zor_fiff_tags.h"

namespace {

namespace ty = zor_kind::type;

// Appends the low width bytes of v, most significant first, by shifts, so the expected bytes do
// not depend on the host's byte order. With width 2 the shifts are 8 and 0, and higher bits of v
// are dropped.
void be(std::vector<uint8_t> &b, uint64_t v, int width) {
    for (int s = 8 * (width - 1); s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
}
// Gives the 16 bytes in front of a payload: four big-endian words, the last one 0. The size is
// that of the payload in bytes and leaves out these 16.
std::vector<uint8_t> header(int32_t kind, int32_t type, int32_t size) {
    std::vector<uint8_t> b;
    for (int32_t v : {kind, type, size, 0}) be(b, static_cast<uint32_t>(v), 4);
    return b;
}
// Takes the float's bit pattern by memcpy, which avoids an aliasing violation. Comparing bits also
// lets a NaN match and tells -0 from 0.
uint32_t fbits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Runs the size pass, then the write pass into a buffer of exactly that size. The values of all
// tags lie end to end in one list, and counts says how many belong to each tag. A refused list
// fails the expectation and gives an empty result without writing.
std::vector<uint8_t> encode(const std::vector<int64_t> &kinds, const std::vector<int64_t> &types,
                            const std::vector<int64_t> &counts, const std::vector<double> &values) {
    int64_t bad = -1;
    const char *why = nullptr;
    const int64_t n = zor_TagsSize(kinds.data(), types.data(), counts.data(), static_cast<int64_t>(kinds.size()),
                                   values.data(), static_cast<int64_t>(values.size()), &bad, &why);
    EXPECT_GE(n, 0) << (why ? why : "");
    std::vector<uint8_t> out(static_cast<size_t>(n < 0 ? 0 : n));
    if (n > 0) zor_TagsWrite(kinds.data(), types.data(), counts.data(), static_cast<int64_t>(kinds.size()),
                             values.data(), out.data());
    return out;
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

TEST(FiffTags, ValuesOfEachType) {
    // Halves go away from zero (2.5 to 3, -2.5 to -3) and NaN gives 0. The last value, 32767.5,
    // rounds to 32768 as an int but saturates at 32767 as a short; text bytes saturate at 0 and
    // 255.
    const std::vector<double> v = {0.5, -0.5, 2.5, -2.5, 2147483647.4, 2147483648.0, -3e9, kNaN, kInf, -kInf, 32767.5};
    struct Case {
        int32_t type;
        int width;
        std::vector<uint64_t> want;
    };
    // The masks keep the negative wants in unsigned form: -1 & m16 is 0xFFFF. A bare -1 in a
    // braced list of uint64_t would be a narrowing error.
    const uint64_t m32 = 0xFFFFFFFFu, m16 = 0xFFFFu;
    const Case cases[] = {
        {ty::int_, 4, {1, -1 & m32, 3, -3 & m32, 2147483647, 2147483647, 0x80000000u, 0, 2147483647, 0x80000000u, 32768}},
        {ty::short_, 2, {1, -1 & m16, 3, -3 & m16, 32767, 32767, 0x8000, 0, 32767, 0x8000, 32767}},
        {ty::string, 1, {1, 0, 3, 0, 255, 255, 0, 0, 255, 0, 255}},
    };
    for (const Case &c : cases) {
        std::vector<uint8_t> want = header(7, c.type, c.width * static_cast<int32_t>(v.size()));
        for (uint64_t w : c.want) be(want, w, c.width);
        EXPECT_EQ(encode({7}, {c.type}, {static_cast<int64_t>(v.size())}, v), want) << "type " << c.type;
    }
    // Floats: ties to even, the largest float, overflow past its rounding
    // limit to an infinity, a subnormal double to zero.
    const double lim = static_cast<double>(std::numeric_limits<float>::max()) + std::ldexp(1.0, 103);
    // 1 + 2^-24 lies halfway between 1 and 1 + 2^-23 and goes to the even 1; 1 + 3 * 2^-24 goes up
    // to 1 + 2^-22. lim is 2^128 - 2^103, halfway from the largest float to 2^128, so it becomes
    // infinity, while the double just below it still gives the largest float.
    const std::vector<double> f = {1 + std::ldexp(1.0, -24), 1 + 3 * std::ldexp(1.0, -24), 5e-324, lim,
                                   std::nextafter(lim, 0.0), -1e300, kNaN};
    std::vector<uint8_t> want = header(8, ty::float_, 4 * static_cast<int32_t>(f.size()));
    for (uint32_t u : {fbits(1.0f), fbits(1 + std::ldexp(1.0f, -22)), fbits(0.0f), fbits(HUGE_VALF),
                       fbits(std::numeric_limits<float>::max()), fbits(-HUGE_VALF), fbits(std::nanf(""))})
        be(want, u, 4);
    EXPECT_EQ(encode({8}, {ty::float_}, {static_cast<int64_t>(f.size())}, f), want);
}

TEST(FiffTags, MatricesRowMajorAndEmptyText) {
    // A 2 x 3 x 2 int array, column order, then its trailer [2 3 2 3].
    std::vector<double> v;
    // Each element's value is its own column-major index, i + 2j + 6k, so a misplaced element
    // shows up in the bytes.
    for (int i = 0; i < 12; ++i) v.push_back(i);
    for (double d : {2, 3, 2, 3}) v.push_back(d);
    std::vector<uint8_t> want = header(9, ty::matrix | ty::int_, 4 * 16);
    // The last index runs fastest here, so the expected values begin 0, 6, 2, 8, 4, 10, 1, 7.
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 2; ++k) be(want, static_cast<uint32_t>(i + 2 * j + 6 * k), 4);
    for (uint32_t d : {2, 3, 2, 3}) be(want, d, 4);
    // An empty text before it gives no tag; an empty 0 x 4 double matrix
    // after it gives its trailer alone.
    v.insert(v.end(), {4, 0, 2});
    // The value 4 occurs once, as the first of the three, so the header goes in just before the
    // trailer. The trailer's words stay 4 bytes wide although the element type is double, hence
    // the size of 12.
    for (uint32_t d : {4, 0, 2}) {
        if (d == 4) {
            const std::vector<uint8_t> h = header(10, ty::matrix | ty::double_, 12);
            want.insert(want.end(), h.begin(), h.end());
        }
        be(want, d, 4);
    }
    // The counts 0, 16 and 3 split the 19 values; the first tag takes none of them, and not even
    // its header is expected.
    EXPECT_EQ(encode({5, 9, 10}, {ty::string, ty::matrix | ty::int_, ty::matrix | ty::double_}, {0, 16, 3}, v), want);
}

TEST(FiffTags, RecordsOfTheInfo) {
    // A digitized point, a channel record (its name's bytes past the given
    // ones NUL, a code past 255 saturated) and a 2 x 3 column-compressed
    // float matrix [0 1.5 0; 2 0 -3]: values, rows, column starts, trailer.
    std::vector<double> v = {4, 7, 0.5, -1.25, 1e40};
    std::vector<uint8_t> want = header(213, ty::dig_point_struct, 20);
    for (uint64_t w : {4u, 7u, fbits(0.5f), fbits(-1.25f), fbits(HUGE_VALF)}) be(want, w, 4);
    // The record takes 36 values: 6 fields, 12 floats, 2 ints and 16 name codes. The first 20 take
    // 4 bytes each and the name codes one byte each, so the payload is 80 + 16 = 96 bytes.
    std::vector<double> ch = {1, 2, 3, 0.25, 2.5, 3012};
    for (int j = 0; j < 12; ++j) ch.push_back(j - 0.5);
    ch.insert(ch.end(), {112, -6, 'M', 'E', 'G', 300});
    ch.resize(36, 0);
    v.insert(v.end(), ch.begin(), ch.end());
    const std::vector<uint8_t> h = header(203, ty::ch_info_struct, 96);
    want.insert(want.end(), h.begin(), h.end());
    for (uint32_t w : {1u, 2u, 3u, fbits(0.25f), fbits(2.5f), 3012u}) be(want, w, 4);
    for (int j = 0; j < 12; ++j) be(want, fbits(static_cast<float>(j - 0.5)), 4);
    be(want, 112, 4);
    be(want, static_cast<uint32_t>(-6), 4);
    for (int b : {77, 69, 71, 255}) want.push_back(static_cast<uint8_t>(b));
    want.resize(want.size() + 12, 0);
    // Read by columns: values 2, 1.5, -3; zero-based rows 1, 0, 1; column starts 0, 1, 2, 3; then
    // the trailer of 3 stored values, 2 rows, 3 columns and 2 dimensions. Column j holds the
    // entries from start j up to start j + 1, so there is one more start than columns. Only the
    // first three of the 14 words are floats.
    const std::vector<double> sp = {2, 1.5, -3, 1, 0, 1, 0, 1, 2, 3, 3, 2, 3, 2};
    v.insert(v.end(), sp.begin(), sp.end());
    const std::vector<uint8_t> hs = header(800, ty::matrix_ccs | ty::float_, 4 * 14);
    want.insert(want.end(), hs.begin(), hs.end());
    for (uint64_t w : {fbits(2.f), fbits(1.5f), fbits(-3.f)}) be(want, w, 4);
    for (uint32_t w : {1, 0, 1, 0, 1, 2, 3, 3, 2, 3, 2}) be(want, w, 4);
    EXPECT_EQ(encode({213, 203, 800}, {ty::dig_point_struct, ty::ch_info_struct, ty::matrix_ccs | ty::float_}, {5, 36, 14},
                     v),
              want);
}

TEST(FiffTags, RefusedLists) {
    struct Case {
        // Kept at 64 bits so that a type beyond 32 bits can be passed: the low half of 2LL << 32
        // is 0, which a truncated check would take for type 0.
        int64_t type;
        std::vector<double> values;
        const char *why;
    };
    // Among the matrix trailers, {1, 2, 3} claims three dimensions but has only two values before
    // the count, and {1, -1, 1, 2} has a negative dimension. Among the column-compressed ones, the
    // stored count is -1 or 1e300, or the column count is 2147483647, where adding one for the
    // starts would overflow 32 bits.
    const Case cases[] = {
        {1234, {1}, "not written"},
        {-5, {1}, "not written"},
        {ty::id_struct, {1, 2, 3, 4}, "five"},
        {ty::coord_trans_struct, {1, 2}, "26"},
        {ty::matrix | ty::float_, {}, "trailer"},
        {ty::matrix | ty::float_, {1, 2, 3, 1}, "trailer"},
        {ty::matrix | ty::float_, {1, 1e300, 1}, "trailer"},
        {ty::matrix | ty::float_, {1, 65}, "trailer"},
        {ty::matrix | ty::float_, {kNaN}, "trailer"},
        {ty::matrix | ty::float_, {1, 2, 3}, "trailer"},
        {ty::matrix | ty::float_, {1, -1, 1, 2}, "trailer"},
        {ty::matrix | ty::julian, {1, 1, 1}, "element type"},
        {(2LL << 32), {1}, "type"},
        {ty::dig_point_struct, {1, 2, 3, 4}, "five"},
        {ty::ch_info_struct, {1, 2, 3}, "36"},
        {ty::matrix_ccs | ty::double_, {0, 0, 0, 1, 1, 2}, "element type"},
        {ty::matrix_ccs | ty::float_, {0, 0, 1, 1, 1}, "column-compressed"},      // trailer not ending in 2
        {ty::matrix_ccs | ty::float_, {0, 0, 1, 1, 2}, "column-compressed"},      // too few column starts
        {ty::matrix_ccs | ty::float_, {1, 0, 0, 1, -1, 1, 1, 2}, "column-compressed"},
        {ty::matrix_ccs | ty::float_, {0, 0, 1e300, 1, 0, 2}, "column-compressed"},
        {ty::matrix_ccs | ty::float_, {0, 1, 1, 2}, "column-compressed"},
        {ty::matrix_ccs | ty::float_, {0, 0, 1, 2147483647, 2}, "column-compressed"},
    };
    for (const Case &c : cases) {
        const int64_t kind = 1, n = static_cast<int64_t>(c.values.size());
        // Both outputs start at values that a refusal must replace: bad becomes 0, the index of
        // the only tag, and why a message containing the case's text.
        int64_t bad = -1;
        const char *why = nullptr;
        EXPECT_EQ(zor_TagsSize(&kind, &c.type, &n, 1, c.values.data(), n, &bad, &why), -1) << c.why;
        EXPECT_EQ(bad, 0);
        // Fatal, unlike the checks around it, because strstr on a null pointer is undefined.
        ASSERT_NE(why, nullptr);
        EXPECT_NE(std::strstr(why, c.why), nullptr) << why;
    }
}

}  // namespace
