// Colour blending (command 23), the mesh stub (command 24) and vertex
// blending (command 25), through the host.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "zor_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A d0 x d1 x planes uint8 image from its planes, one after the other.
mxArray *image(zt::Args &a, int d0, int d1, int planes, const Bytes &data) {
    // The array starts zero-filled and the copy goes by the size of data, which must not exceed d0
    // * d1 * planes bytes.
    mxArray *m = a.array(mxUINT8_CLASS, {d0, d1, planes});
    std::memcpy(mxGetData(m), data.data(), data.size());
    return m;
}

// One value from each of the three colour planes.
struct Pixel {
    uint8_t v[3];
};

// One blended 1 x 2 image: pixel 0 is the case, pixel 1 is coloured in cdata1
// and black in cdata2, so it must come back unchanged.
Pixel blend(Pixel a, Pixel b, double coef1, double coef2, double color) {
    zt::Args args;
    // Arrays are column-major, so the two pixels alternate within each plane: elements 0, 2 and 4
    // are the case, and 1, 3 and 5 are the pixel that must not change.
    const Bytes A = {a.v[0], 9, a.v[1], 8, a.v[2], 7};
    const Bytes B = {b.v[0], 0, b.v[1], 0, b.v[2], 0};
    auto r = zt::call(1, {args.scalar(23), image(args, 1, 2, 3, A), image(args, 1, 2, 3, B),
                          args.scalar(coef1), args.scalar(coef2), args.scalar(color)});
    EXPECT_TRUE(r.ok) << r.message;
    if (!r.ok) return {};
    EXPECT_EQ(mxGetClassID(r.out(0)), mxUINT8_CLASS);
    EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{1, 2, 3}));
    const Bytes out = zt::values<uint8_t>(r.out(0));
    EXPECT_EQ(out[1], 9);
    EXPECT_EQ(out[3], 8);
    EXPECT_EQ(out[5], 7);
    return {{out[0], out[2], out[4]}};
}

TEST(UnionCdata, PixelRules) {
    // coef1 weighs a and coef2 weighs b, each as the whole part of 100 times the coefficient. The
    // quotient is cut, not rounded: 255 and 0 at 0.5 each give 12750 / 100 = 127.5, stored as 127.
    // A black base is never blended. It turns white when the whole part of color is 1, so 1.9
    // fills it while 0.9 and 2 leave it black.
    struct Case {
        Pixel a, b;
        double coef1, coef2, color;
        Pixel want;
    } cases[] = {
        {{{255, 10, 0}}, {{0, 11, 1}}, 0.5, 0.5, 0, {{127, 10, 0}}},
        // 0.29 * 100 is 28.999999999999996: weight 28, 12600 / 98 = 128.
        {{{200, 200, 200}}, {{100, 100, 100}}, 0.29, 0.7, 0, {{128, 128, 128}}},
        {{{10, 20, 250}}, {{30, 40, 6}}, 1, 3, 0, {{25, 35, 67}}},        // (a + 3b) / 4
        {{{10, 20, 250}}, {{30, 40, 6}}, 0.25, 0.75, 0, {{25, 35, 67}}},
        {{{0, 0, 0}}, {{50, 60, 70}}, 0.5, 0.5, 1, {{255, 255, 255}}},  // black base: fill
        {{{0, 0, 0}}, {{50, 60, 70}}, 0.5, 0.5, 1.9, {{255, 255, 255}}},
        {{{0, 0, 0}}, {{50, 60, 70}}, 0.5, 0.5, 0, {{0, 0, 0}}},
        {{{0, 0, 0}}, {{50, 60, 70}}, 0.5, 0.5, 2, {{0, 0, 0}}},
        {{{0, 0, 0}}, {{50, 60, 70}}, 0.5, 0.5, -1, {{0, 0, 0}}},
        {{{0, 0, 0}}, {{50, 60, 70}}, 0.5, 0.5, 0.9, {{0, 0, 0}}},
        {{{40, 50, 60}}, {{0, 0, 0}}, 0, 0, 0, {{40, 50, 60}}},    // black cdata2: base kept
        {{{0, 0, 1}}, {{200, 200, 201}}, 1, 1, 1, {{100, 100, 101}}},  // (0,0,1) is coloured
        // Weights beyond the 32-bit sums: the exact quotient.
        {{{255, 1, 128}}, {{255, 3, 0}}, 1e7, 1e7, 0, {{255, 2, 64}}},
        {{{255, 1, 128}}, {{1, 1, 1}}, 1e300, 0, 0, {{255, 1, 128}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "coef " << c.coef1 << ", " << c.coef2 << " color "
                                        << c.color << " a " << int(c.a.v[0]));
        Pixel got = blend(c.a, c.b, c.coef1, c.coef2, c.color);
        // Pixel has no equality operator, so both sides are compared as byte vectors, which gtest
        // can also print.
        EXPECT_EQ(Bytes(got.v, got.v + 3), Bytes(c.want.v, c.want.v + 3));
    }
}

TEST(UnionCdata, PlanesBeyondTheThirdStayZero) {
    zt::Args a;
    Bytes A(2 * 2 * 4), B(2 * 2 * 4);
    // The inputs run from 10 to 25 and from 30 to 45, so no pixel is black and each one is
    // blended. The fourth plane is nonzero in both, so zeros there in the output cannot be copied
    // input.
    for (size_t i = 0; i < A.size(); ++i) {
        A[i] = uint8_t(10 + i);
        B[i] = uint8_t(30 + i);
    }
    // No output is requested, yet output 0 is still filled.
    auto r = zt::call(0, {a.scalar(23), image(a, 2, 2, 4, A), image(a, 2, 2, 4, B), a.scalar(1),
                          a.scalar(1), a.scalar(0)});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{2, 2, 4}));
    const Bytes out = zt::values<uint8_t>(r.out(0));
    // Equal weights give the plain mean, (10 + i + 30 + i) / 2 = 20 + i. The first 12 elements are
    // the 2 x 2 x 3 colour values.
    for (size_t i = 0; i < 12; ++i) EXPECT_EQ(out[i], (A[i] + B[i]) / 2) << i;
    for (size_t i = 12; i < 16; ++i) EXPECT_EQ(out[i], 0) << i;
}

TEST(UnionCdata, BadInput) {
    zt::Args a;
    const Bytes px(12, 5);
    mxArray *good = image(a, 2, 2, 3, px);
    // Left zero-filled, so no pixel of it counts as coloured.
    mxArray *black = a.array(mxUINT8_CLASS, {2, 2, 3});
    // Each row departs from a valid call in one respect and names the error expected for it. The
    // arrays belong to a, and the rows only point to them. In the last row 0.001 scales to 0.1 and
    // is cut to 0, and NaN adds nothing either, so the weight sum is 0 again.
    struct Case {
        std::vector<const mxArray *> args;
        const char *id;
    } cases[] = {
        {{a.scalar(23), good, good, a.scalar(1), a.scalar(1)}, "zor_core:missingArgument"},
        {{a.scalar(23), a.array(mxDOUBLE_CLASS, {2, 2, 3}), good, a.scalar(1), a.scalar(1),
          a.scalar(0)},
         "zor_core:wrongClass"},
        {{a.scalar(23), good, a.array(mxINT8_CLASS, {2, 2, 3}), a.scalar(1), a.scalar(1),
          a.scalar(0)},
         "zor_core:wrongClass"},
        {{a.scalar(23), a.array(mxUINT8_CLASS, {4, 3}), good, a.scalar(1), a.scalar(1),
          a.scalar(0)},
         "zor_core:invalidDimensions"},
        {{a.scalar(23), a.array(mxUINT8_CLASS, {2, 2, 2}), good, a.scalar(1), a.scalar(1),
          a.scalar(0)},
         "zor_core:invalidDimensions"},
        {{a.scalar(23), good, a.array(mxUINT8_CLASS, {2, 2, 2}), a.scalar(1), a.scalar(1),
          a.scalar(0)},
         "zor_core:argumentTooShort"},
        // 2 x 2 x 3 x 0: three planes by their first dimensions, but no elements.
        {{a.scalar(23), a.array(mxUINT8_CLASS, {2, 2, 3, 0}), good, a.scalar(1), a.scalar(1),
          a.scalar(0)},
         "zor_core:argumentTooShort"},
        {{a.scalar(23), good, good, a.doubles(0, 0), a.scalar(1), a.scalar(0)},
         "zor_core:argumentTooShort"},
        // Weights that add up to 0 where pixels are blended.
        {{a.scalar(23), good, good, a.scalar(0.5), a.scalar(-0.5), a.scalar(0)},
         "zor_core:divisionByZero"},
        {{a.scalar(23), good, good, a.scalar(0.001), a.scalar(NAN), a.scalar(0)},
         "zor_core:divisionByZero"},
    };
    for (const Case &c : cases) {
        // zt::call takes only an initializer list, so the stored argument vectors go to the host
        // directly.
        auto r = zorhost::call(zt::module_entry(), 1, c.args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.id, c.id) << r.message;
        // The message must carry the command number, which shows that the error came from this
        // command.
        EXPECT_NE(r.message.find("zor_core(23)"), std::string::npos) << r.message;
    }
    // A zero weight sum is fine where nothing is blended.
    auto r = zt::call(1, {a.scalar(23), good, black, a.scalar(0), a.scalar(0), a.scalar(0)});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(zt::values<uint8_t>(r.out(0)), px);
}

// Command 25 on a 2 x 1 x 3 point array with a table of K rows.
std::vector<double> voltopo(const std::vector<double> &points, const std::vector<int32_t> &idx,
                            double x, int K, const std::vector<double> &table, int planes = 3) {
    // points holds 2 * planes values, plane by plane, and table holds K * 3 values, column by
    // column. The copies below go by the vectors' sizes, so these must not be larger than the
    // arrays. The arrays are destroyed on return, so the result is handed back as a copy.
    zt::Args a;
    mxArray *p = a.array(mxDOUBLE_CLASS, {2, 1, planes});
    std::memcpy(mxGetPr(p), points.data(), points.size() * sizeof(double));
    mxArray *i = a.array(mxINT32_CLASS, {2, 1});
    std::memcpy(mxGetData(i), idx.data(), idx.size() * sizeof(int32_t));
    mxArray *t = a.doubles(K, 3);
    // With K = 0 the table is 0 x 3 and there is nothing to copy.
    if (!table.empty()) std::memcpy(mxGetPr(t), table.data(), table.size() * sizeof(double));
    auto r = zt::call(1, {a.scalar(25), p, i, a.scalar(x), t});
    EXPECT_TRUE(r.ok) << r.message;
    if (!r.ok) return {};
    EXPECT_EQ(mxGetClassID(r.out(0)), mxDOUBLE_CLASS);
    EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{2, 1, planes}));
    return zt::values<double>(r.out(0));
}

TEST(VolTopo, BlendTowardTargetRows) {
    // Points (4, 8, 12) and (1, 2, 3), stored plane by plane; table rows
    // (0, 0, 4) and (10, 20, 30).
    const std::vector<double> pts = {4, 1, 8, 2, 12, 3};
    // Column-major, so each pair is one coordinate of both rows: 0 and 10, then 0 and 20, then 4
    // and 30.
    const std::vector<double> table = {0, 10, 0, 20, 4, 30};
    // idx holds one table row per point, counted from 1; 0 or a negative index leaves the point as
    // it is. The result is x * point + (1 - x) * row, so x is the share of the point that is kept.
    // With row 2 and x = 0.25, the first coordinate of point 1 becomes 0.25 * 4 + 0.75 * 10 = 8.5.
    struct Case {
        std::vector<int32_t> idx;
        double x;
        std::vector<double> want;
    } cases[] = {
        {{1, 0}, 0.25, {1, 1, 2, 2, 6, 3}},
        {{2, 2}, 0.25, {8.5, 7.75, 17, 15.5, 25.5, 23.25}},
        {{1, 2}, 1, pts},
        {{2, 1}, 0, {10, 0, 20, 0, 30, 4}},
        {{1, 2}, 2, {8, -8, 16, -16, 20, -24}},  // moves away: 2 * point - row
        {{0, -5}, 0.3, pts},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "x " << c.x);
        // Exact comparison works because 0.25, 0, 1 and 2 have exact binary values, and the row
        // with 0.3 has no index that blends.
        EXPECT_EQ(voltopo(pts, c.idx, c.x, 2, table), c.want);
    }
    // K = 0 and no index: unchanged.
    EXPECT_EQ(voltopo(pts, {0, 0}, 0.5, 0, {}), pts);
    // A fourth plane comes back zero.
    std::vector<double> four = {4, 1, 8, 2, 12, 3, 99, 99};
    // The 99s in the fourth plane must not come through, even for the second point, whose index is
    // 0.
    std::vector<double> got = voltopo(four, {1, 0}, 0.25, 2, table, 4);
    EXPECT_EQ(got, (std::vector<double>{1, 1, 2, 2, 6, 3, 0, 0}));
}

TEST(VolTopo, BadInput) {
    zt::Args a;
    mxArray *pts = a.array(mxDOUBLE_CLASS, {2, 1, 3});
    mxArray *idx = a.array(mxINT32_CLASS, {2, 1});
    // The first index stays 0, which is valid, so a single index above K is enough to fail the
    // whole call.
    static_cast<int32_t *>(mxGetData(idx))[1] = 3;  // K = 2 below
    mxArray *idx_ok = a.array(mxINT32_CLASS, {2, 1});
    mxArray *table = a.doubles(2, 3);
    // The shape rows separate two errors. A 2 x 3 array has no third dimension of 3, so its
    // dimensions are invalid, while 2 x 1 x 3 x 0 has the right leading dimensions but no elements
    // and counts as too short. There must be an index for each point and three columns in the
    // table.
    struct Case {
        std::vector<const mxArray *> args;
        const char *id;
    } cases[] = {
        {{a.scalar(25), pts, idx_ok, a.scalar(0.5)}, "zor_core:missingArgument"},
        {{a.scalar(25), pts, idx, a.scalar(0.5), table}, "zor_core:indexOutOfRange"},
        {{a.scalar(25), a.array(mxSINGLE_CLASS, {2, 1, 3}), idx_ok, a.scalar(0.5), table},
         "zor_core:wrongClass"},
        {{a.scalar(25), a.doubles(2, 3), idx_ok, a.scalar(0.5), table},
         "zor_core:invalidDimensions"},
        {{a.scalar(25), a.array(mxDOUBLE_CLASS, {2, 1, 3, 0}), idx_ok, a.scalar(0.5), table},
         "zor_core:argumentTooShort"},
        {{a.scalar(25), pts, a.array(mxDOUBLE_CLASS, {2, 1}), a.scalar(0.5), table},
         "zor_core:wrongClass"},
        {{a.scalar(25), pts, a.array(mxINT32_CLASS, {1, 1}), a.scalar(0.5), table},
         "zor_core:argumentTooShort"},
        {{a.scalar(25), pts, idx_ok, a.scalar(0.5), a.doubles(2, 2)},
         "zor_core:argumentTooShort"},
        {{a.scalar(25), pts, idx_ok, a.scalar(0.5), a.array(mxINT32_CLASS, {2, 3})},
         "zor_core:wrongClass"},
    };
    for (const Case &c : cases) {
        auto r = zorhost::call(zt::module_entry(), 1, c.args);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.id, c.id) << r.message;
        // As for command 23, the message has to name the command that failed.
        EXPECT_NE(r.message.find("zor_core(25)"), std::string::npos) << r.message;
    }
}

TEST(MeshInOut, ColumnOfZerosPerRowOfArgumentFour) {
    zt::Args a;
    // Zero rows must give a 0 x 1 result and not an error.
    for (int rows : {5, 0}) {
        mxArray *points = a.doubles(rows, 3);
        // Nonzero coordinates, so that a column of zeros cannot be the input handed back.
        for (int i = 0; i < rows * 3; ++i) mxGetPr(points)[i] = 1 + i;
        // The second and third arguments have 4 and 7 rows, unlike the fourth, so an output sized
        // from the wrong argument fails the dimension check.
        auto r = zt::call(1, {a.scalar(24), a.array(mxINT32_CLASS, {4, 3}), a.doubles(7, 3),
                              points});
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(mxGetClassID(r.out(0)), mxDOUBLE_CLASS);
        EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{rows, 1}));
        EXPECT_EQ(zt::values<double>(r.out(0)), std::vector<double>(size_t(rows), 0.0));
    }
    // Without the fourth argument there is no row count to size the output by, and the call
    // reports it as missing.
    auto m = zt::call(1, {a.scalar(24), a.doubles(1, 1), a.doubles(1, 1)});
    EXPECT_EQ(m.id, "zor_core:missingArgument");
}

}  // namespace
