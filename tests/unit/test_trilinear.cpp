// The trilinear resampling kernels: the sample routines' clamping, neighbour
// rule and order of terms, and the grid routines' range tests and stores.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "zor_trilinear.h"

namespace {

double at16(const std::vector<int16_t> &v, const int *d, double x, double y, double z) {
    const double p[3] = {x, y, z};
    double r = -1;
    subzor_trilinear16(v.data(), d, p, &r);
    return r;
}

double at(const std::vector<double> &v, const int *d, double x, double y, double z) {
    const double p[3] = {x, y, z};
    double r = -1;
    subzor_trilinear(v.data(), d, p, &r);
    return r;
}

TEST(Trilinear, ClampedBaseExtrapolatesAndFadesBeyondTheLastElement) {
    // Along x only: 10, 20, 30.
    const int d[3] = {3, 1, 1};
    const std::vector<double> v = {10, 20, 30};
    const double cases[][2] = {
        {0, 10},    {1, 20},     {1.5, 25}, {2, 30},
        {2.25, 22.5},  // beyond the last element: 30 * (1 - 0.25), as if followed by 0
        {3, 0},     {-0.5, 5},   // base clamped to 0: 1.5 * 10 - 0.5 * 20
        {3.5, -15},  // base clamped to 2: -0.5 * 30
    };
    for (const auto &c : cases) EXPECT_EQ(at(v, d, c[0], 0, 0), c[1]) << c[0];
    // One element along an axis: weighted by 1 - f.
    const int one[3] = {1, 1, 1};
    EXPECT_EQ(at(std::vector<double>{8}, one, 0.25, 0, 0), 6.0);
    EXPECT_EQ(at16(std::vector<int16_t>{8}, one, 0.25, 0, 0), 6.0);
}

TEST(Trilinear, TermsAreAddedInTheFixedOrder) {
    // 2 x 2 x 1 at (0.5, 0.5, 0): each used corner weighs 0.25, giving the
    // terms 1e16 (0,0,0), 1 (1,0,0), -1e16 (1,1,0), 1 (0,1,0). In that order
    // the first 1 is lost to rounding and the result is 1; in the order
    // (0,0,0), (1,0,0), (0,1,0), (1,1,0) it would be 0.
    const int d[3] = {2, 2, 1};
    const std::vector<double> v = {4e16, 4, 4, -4e16};  // (0,0), (1,0), (0,1), (1,1)
    EXPECT_EQ(at(v, d, 0.5, 0.5, 0), 1.0);
}

TEST(Trilinear, ConstantVolume) {
    const int d[3] = {4, 3, 5};
    const std::vector<int16_t> v(60, 8);
    for (double x : {0.0, 1.0, 2.5, 2.75, 3.0})
        for (double y : {0.0, 1.5, 2.0})
            for (double z : {0.0, 3.25, 4.0}) EXPECT_EQ(at16(v, d, x, y, z), 8.0);
    EXPECT_EQ(at16(v, d, 3.25, 1, 1), 6.0);
    EXPECT_EQ(at16(v, d, 1, 1, 4.5), 4.0);
    EXPECT_EQ(at16(v, d, 3.5, 2.5, 0), 2.0);
}

TEST(Trilinear, GridRangeTestsAndWholeNumberCoordinates) {
    const int d[3] = {4, 3, 5};
    std::vector<int16_t> v(60);
    std::vector<double> vd(60);
    for (int i = 0; i < 60; ++i) vd[size_t(i)] = v[size_t(i)] = int16_t(i * 7 - 100);
    // Coordinates: below 1, whole numbers, the dimension length, beyond it.
    const std::vector<double> x = {0.999, 1, 2, 3, 4, 4.001};
    const std::vector<double> y = {1, 2, 3, 0.5, 3.5};
    const std::vector<double> z = {1, 4, 5, 0, 5.5, 2};
    const int nx = 6, ny = 5, nz = 6;
    std::vector<int16_t> out(size_t(nx) * ny * nz, 77);
    std::vector<double> outd(out.size(), 77);
    zor_Trilinear16(v.data(), d, x.data(), nx, y.data(), ny, z.data(), nz, out.data());
    zor_Trilinear(vd.data(), d, x.data(), nx, y.data(), ny, z.data(), nz, outd.data());
    const int len[3] = {4, 3, 5};
    for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix) {
                const double c[3] = {x[size_t(ix)], y[size_t(iy)], z[size_t(iz)]};
                bool whole = true, outside = false;
                for (int k = 0; k < 3; ++k) {
                    if (c[k] < 1 || c[k] > len[k]) outside = true;
                    if (c[k] == len[k] || c[k] != std::floor(c[k])) whole = false;
                }
                const size_t e = size_t(ix) + size_t(iy) * nx + size_t(iz) * nx * ny;
                double want = 0;
                if (!outside && whole)
                    want = vd[size_t(c[0]) + size_t(c[1]) * 4 + size_t(c[2]) * 12];
                if (!outside && !whole) continue;  // only the length itself: checked below
                SCOPED_TRACE(testing::Message() << c[0] << " " << c[1] << " " << c[2]);
                EXPECT_EQ(outd[e], want);
                EXPECT_EQ(out[e], int16_t(want));
            }
    // A coordinate equal to the dimension length on any axis gives 0.
    for (int iz = 0; iz < nz; ++iz)
        for (int iy = 0; iy < ny; ++iy)
            for (int ix = 0; ix < nx; ++ix)
                if (x[size_t(ix)] == 4 || y[size_t(iy)] == 3 || z[size_t(iz)] == 5) {
                    const size_t e = size_t(ix) + size_t(iy) * nx + size_t(iz) * nx * ny;
                    EXPECT_EQ(outd[e], 0.0) << e;
                }
    // A grid on a one-element axis accepts only the coordinate 1, where the
    // weight is 0.
    const int thin[3] = {1, 3, 5};
    const double one = 1;
    int16_t o1 = 5;
    zor_Trilinear16(v.data(), thin, &one, 1, &y[1], 1, &z[1], 1, &o1);
    EXPECT_EQ(o1, 0);
}

TEST(Trilinear, Int16StoresTheTruncatedDoubleResult) {
    // 3 x 2 x 3 with (1,1,1) = 2, (2,1,1) = 3, (1,1,2) = -2, (2,1,2) = -3. At
    // x = 1.9, y = 1 the grid gives 2.9 for z = 1 and -2.9 for z = 2.
    const int d[3] = {3, 2, 3};
    std::vector<int16_t> g(18, 0);
    std::vector<double> gd(18, 0);
    gd[1 + 3 + 6] = g[1 + 3 + 6] = 2;
    gd[2 + 3 + 6] = g[2 + 3 + 6] = 3;
    gd[1 + 3 + 12] = g[1 + 3 + 12] = -2;
    gd[2 + 3 + 12] = g[2 + 3 + 12] = -3;
    const double x = 1.9, y = 1, z[2] = {1, 2};
    int16_t o[2] = {9, 9};
    double od[2];
    zor_Trilinear16(g.data(), d, &x, 1, &y, 1, z, 2, o);
    zor_Trilinear(gd.data(), d, &x, 1, &y, 1, z, 2, od);
    EXPECT_NEAR(od[0], 2.9, 1e-12);
    EXPECT_NEAR(od[1], -2.9, 1e-12);
    EXPECT_EQ(o[0], 2);
    EXPECT_EQ(o[1], -2);
}

TEST(Trilinear, Int16IsTheDoubleRoutineTruncated) {
    std::mt19937 g(3);
    std::uniform_int_distribution<int> val(-32768, 32767);
    std::uniform_real_distribution<double> u(0.1, 1.05);
    const int d[3] = {7, 5, 6};
    std::vector<int16_t> v(210);
    std::vector<double> vd(210);
    for (size_t i = 0; i < v.size(); ++i) vd[i] = v[i] = int16_t(val(g));
    std::vector<double> x(9), y(8), z(7);
    for (double &c : x) c = u(g) * d[0];
    for (double &c : y) c = u(g) * d[1];
    for (double &c : z) c = u(g) * d[2];
    std::vector<int16_t> o16(9 * 8 * 7);
    std::vector<double> od(o16.size());
    zor_Trilinear16(v.data(), d, x.data(), 9, y.data(), 8, z.data(), 7, o16.data());
    zor_Trilinear(vd.data(), d, x.data(), 9, y.data(), 8, z.data(), 7, od.data());
    int nonzero = 0;
    for (size_t e = 0; e < od.size(); ++e) {
        EXPECT_EQ(o16[e], int16_t(std::trunc(od[e]))) << e;
        nonzero += od[e] != 0;
    }
    EXPECT_GT(nonzero, 100);
}

TEST(Trilinear, NothingWrittenForEmptyCounts) {
    const int d[3] = {2, 2, 2};
    const std::vector<double> v(8, 1);
    const double c[2] = {1, 1};
    const int counts[3][3] = {{0, 2, 2}, {2, -1, 2}, {2, 2, 0}};
    for (const int *n : counts) {
        std::vector<double> out(8, 5);
        zor_Trilinear(v.data(), d, c, n[0], c, n[1], c, n[2], out.data());
        EXPECT_EQ(out, std::vector<double>(8, 5));
    }
}

TEST(Trilinear, NonFiniteAndEmptyInputsStayInside) {
    // NaN and infinite positions: a defined base, no read outside (the
    // sanitizer run checks). Dimensions below 1: nothing read, 0.
    const int d[3] = {2, 3, 2};
    const std::vector<double> v(12, 3);
    for (double p : {double(NAN), double(INFINITY), -double(INFINITY), 1e300, -1e300}) {
        at(v, d, p, 1, 1);
        at(v, d, 1, p, 1);
        at(v, d, 1, 1, p);
    }
    const int empty[3] = {0, 3, 2};
    EXPECT_EQ(at(v, empty, 0, 0, 0), 0.0);
    int16_t o = 4;
    const double nan = NAN;
    zor_Trilinear16(std::vector<int16_t>(12, 3).data(), d, &nan, 1, &nan, 1, &nan, 1, &o);
    EXPECT_EQ(o, 0);  // NaN passes the range tests; its NaN result stores as 0
}

}  // namespace
