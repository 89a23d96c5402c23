// The ray-cast renderer (command 26): hand-computable images, the plain
// reference loop against every path and thread count, and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include <dirent.h>
#include <dlfcn.h>
#include <unistd.h>

#include "render_reference.h"
#include "zor_render.h"
#include "zor_test_util.h"

namespace {

struct Scene {
    std::vector<int16_t> vol;
    int dims[3];
    double vs[3] = {1, 1, 1};
    double ang[3] = {0, 0, 0};
    std::vector<double> rows, cols;
    double L = 1, thr = 100;

    Scene(int d0, int d1, int d2) : vol(size_t(d0) * d1 * d2), dims{d0, d1, d2} {}
    int16_t &at(int x, int y, int z) {  // 1-based voxel coordinates
        return vol[size_t(x - 1) + size_t(y - 1) * dims[0] + size_t(z - 1) * dims[0] * dims[1]];
    }
    int M() const { return int(rows.size()); }
    int N() const { return int(cols.size()); }
};

struct Images {
    std::vector<double> mean, depth;
    double m(int r, int c, int M) const { return mean[size_t(r) + size_t(c) * M]; }
    double d(int r, int c, int M) const { return depth[size_t(r) + size_t(c) * M]; }
};

Images render(const Scene &s, int threads = 0, ZorRenderPath path = ZorRenderPath::Auto,
              ZorCellSkip skip = ZorCellSkip::Auto) {
    Images im{std::vector<double>(size_t(s.M()) * s.N(), 7.0),
              std::vector<double>(size_t(s.M()) * s.N(), 7.0)};
    zor_RenderVolume(s.vol.data(), s.dims, s.vs, s.rows.data(), s.cols.data(), s.M(), s.N(),
                     &s.L, &s.thr, s.ang, im.mean.data(), im.depth.data(), threads, path, skip);
    return im;
}

Images reference(const Scene &s, zt::RenderCounts *counts = nullptr) {
    Images im{std::vector<double>(size_t(s.M()) * s.N()),
              std::vector<double>(size_t(s.M()) * s.N())};
    zt::RenderCounts c =
        zt::render_reference(s.vol.data(), s.dims, s.vs, s.rows.data(), s.cols.data(), s.M(),
                             s.N(), s.L, s.thr, s.ang, im.mean.data(), im.depth.data());
    if (counts) *counts = c;
    return im;
}

bool same_bits(const std::vector<double> &a, const std::vector<double> &b) {
    return a.size() == b.size() &&
           (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// 4 x 4 x 6, all 0 but the slice z = 3 (100 everywhere); rows and columns at
// 0.5 .. 4.5 in steps of 0.5.
Scene slice_scene() {
    Scene s(4, 4, 6);
    for (int x = 1; x <= 4; ++x)
        for (int y = 1; y <= 4; ++y) s.at(x, y, 3) = 100;
    for (double v = 0.5; v <= 4.5; v += 0.5) {
        s.rows.push_back(v);
        s.cols.push_back(v);
    }
    return s;
}

TEST(Render, SliceHitAtDepthThreeWithEachDepthLimit) {
    // {L, mean of a hit}: L = 2 adds the 0 of the next depth, L = 2.5 as well
    // (count 3 > 2.5 ends the ray) and divides by 2.5.
    const double cases[][2] = {{1, 100.0}, {2, 50.0}, {2.5, 40.0}, {0.5, 200.0}};
    for (const auto &cs : cases) {
        Scene s = slice_scene();
        s.L = cs[0];
        Images im = render(s);
        for (int r = 0; r < s.M(); ++r)
            for (int c = 0; c < s.N(); ++c) {
                const double X = s.rows[r], Y = s.cols[c];
                // Rays at X or Y of 1 .. 3 sample inside; 3.5 and 4 fail p <= D - 1 = 3,
                // 0.5 and 4.5 lie outside the view range [1, 4].
                const bool hit = X >= 1 && X <= 3 && Y >= 1 && Y <= 3;
                SCOPED_TRACE(testing::Message() << "L " << s.L << " X " << X << " Y " << Y);
                EXPECT_EQ(im.d(r, c, s.M()), hit ? 3.0 : -2000.0);
                EXPECT_EQ(im.m(r, c, s.M()), hit ? cs[1] : 0.0);
            }
    }
}

TEST(Render, ThresholdRules) {
    Scene s = slice_scene();
    s.thr = 100.5;  // above every voxel: nothing hits
    Images none = render(s);
    EXPECT_EQ(none.mean, std::vector<double>(none.mean.size(), 0.0));
    EXPECT_EQ(none.depth, std::vector<double>(none.depth.size(), -2000.0));

    // A hit on the last step of the range (zs = 1, ze = 6: k = 5 is last).
    Scene last(4, 4, 6);
    last.rows = last.cols = {2};
    last.at(2, 2, 5) = 90;
    last.thr = 90;
    last.L = 4;
    Images l = render(last);
    EXPECT_EQ(l.depth[0], 5.0);
    EXPECT_EQ(l.mean[0], 90.0 / 4);

    // A hit value at or below zero: no later sample is added.
    Scene neg(4, 4, 6);
    neg.rows = neg.cols = {2};
    for (int z = 2; z <= 5; ++z) neg.at(2, 2, z) = 100;
    neg.at(2, 2, 1) = -50;
    neg.thr = -60;
    neg.L = 4;
    Images n = render(neg);
    EXPECT_EQ(n.depth[0], 1.0);
    EXPECT_EQ(n.mean[0], -50.0 / 4);
    neg.at(2, 2, 1) = 0;
    neg.thr = 0;
    n = render(neg);
    EXPECT_EQ(n.depth[0], 1.0);
    EXPECT_EQ(n.mean[0], 0.0);
}

TEST(Render, EmptyDepthRangeAndDegenerateVolumes) {
    // v_2 = 0.1 with D2 = 5: lo_2 = 0.1 and hi_2 = 0.5 both truncate to 0.
    Scene s(4, 4, 5);
    std::fill(s.vol.begin(), s.vol.end(), int16_t{500});
    s.rows = s.cols = {1, 2, 3};
    s.vs[2] = 0.1;
    s.thr = 0;
    Images im = render(s);
    EXPECT_EQ(im.depth, std::vector<double>(9, -2000.0));
    EXPECT_EQ(im.mean, std::vector<double>(9, 0.0));

    // A dimension of length 1: no point passes the inside test.
    Scene flat(4, 4, 1);
    std::fill(flat.vol.begin(), flat.vol.end(), int16_t{500});
    flat.rows = flat.cols = {1, 2};
    flat.thr = 0;
    Images f = render(flat);
    EXPECT_EQ(f.depth, std::vector<double>(4, -2000.0));
}

// Random scenes, each rendered by the reference and by every path on one and
// on many threads: all must agree bit for bit.
Scene random_scene(std::mt19937 &g, int max_dim, int max_image) {
    std::uniform_int_distribution<int> dim(2, max_dim), img(1, max_image), pick(0, 9);
    Scene s(dim(g), dim(g), dim(g));
    // Smooth blobs plus noise, so that thresholds fall between values.
    std::uniform_real_distribution<double> u(0, 1);
    const double cx = u(g) * s.dims[0], cy = u(g) * s.dims[1], cz = u(g) * s.dims[2];
    const double sign = pick(g) < 2 ? -1 : 1;
    const double mean_dim = (s.dims[0] + s.dims[1] + s.dims[2]) / 3.0;
    const double width2 = 0.3 * mean_dim * mean_dim;
    for (int z = 1; z <= s.dims[2]; ++z)
        for (int y = 1; y <= s.dims[1]; ++y)
            for (int x = 1; x <= s.dims[0]; ++x) {
                const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy) + (z - cz) * (z - cz);
                const double v = sign * 3000 * std::exp(-d2 / width2) + (u(g) - 0.3) * 400;
                s.at(x, y, z) = int16_t(std::lround(v));
            }
    const double angle_choices[] = {0, 90, 180, -90, 45, 30.5};
    for (double &a : s.ang)
        a = pick(g) < 4 ? angle_choices[pick(g) % 6] : (u(g) * 720 - 360);
    const double size_choices[] = {1, 0.5, 1.5, -1, 2};
    for (double &v : s.vs) v = pick(g) < 5 ? size_choices[pick(g) % 5] : (0.3 + u(g) * 2);
    // Coordinates over the view ranges and a little beyond, whole numbers
    // (which meet the inside test's bounds exactly) and between.
    double Q[3][3], lo[3], hi[3];
    zt::reference_view(s.dims, s.vs, s.ang, Q, lo, hi);
    s.rows.resize(size_t(img(g)));
    s.cols.resize(size_t(img(g)));
    for (int axis = 0; axis < 2; ++axis)
        for (double &x : axis == 0 ? s.rows : s.cols) {
            const double span = hi[axis] - lo[axis];
            x = lo[axis] - 0.1 * span + u(g) * 1.2 * span;
            if (pick(g) < 3) x = std::round(x);
        }
    const double L_choices[] = {1, 2, 2.5, 0.5, 4, 100, -1, 7, 9.5, 1e6};
    s.L = L_choices[pick(g) % 10];
    const double thr_choices[] = {0, 300, 900, -200, 2999.5, 1e9};
    s.thr = pick(g) < 6 ? thr_choices[pick(g) % 6] : u(g) * 1500 * sign;
    return s;
}

TEST(RenderExact, RandomScenesAgreeWithThePlainLoopBitForBit) {
    std::mt19937 g(20240611);
    int hits = 0;
    for (int trial = 0; trial < 400; ++trial) {
        Scene s = random_scene(g, 14, 24);
        Images ref = reference(s);
        for (double d : ref.depth) hits += d != -2000.0;
        for (ZorRenderPath path :
             {ZorRenderPath::Plain, ZorRenderPath::PlainScalar, ZorRenderPath::Bricks,
              ZorRenderPath::BricksScalar}) {
            for (int threads : {1, 5}) {
                // Cold cells skipped as well, also where a cell lasts only a
                // step or two.
                for (ZorCellSkip skip : {ZorCellSkip::Auto, ZorCellSkip::Always}) {
                    Images im = render(s, threads, path, skip);
                    SCOPED_TRACE(testing::Message()
                                 << "trial " << trial << " path " << int(path) << " threads "
                                 << threads << " skip " << int(skip));
                    ASSERT_TRUE(same_bits(im.mean, ref.mean));
                    ASSERT_TRUE(same_bits(im.depth, ref.depth));
                }
            }
        }
    }
    EXPECT_GT(hits, 10000);  // the scenes do exercise hits, not only empty rays
}

// Every path, thread count and skipping choice against the reference.
void expect_all_paths_agree(const Scene &s, const Images &ref) {
    for (ZorRenderPath path :
         {ZorRenderPath::Plain, ZorRenderPath::PlainScalar, ZorRenderPath::Bricks,
              ZorRenderPath::BricksScalar})
        for (int threads : {1, 3})
            for (ZorCellSkip skip :
                 {ZorCellSkip::Auto, ZorCellSkip::Always, ZorCellSkip::Never}) {
                Images im = render(s, threads, path, skip);
                SCOPED_TRACE(testing::Message() << "path " << int(path) << " threads "
                                                << threads << " skip " << int(skip));
                ASSERT_TRUE(same_bits(im.mean, ref.mean));
                ASSERT_TRUE(same_bits(im.depth, ref.depth));
            }
}

// Small volumes of cold and hot boxes, thresholds at, just above and between
// voxel values, and long voxels along the depth axis (up to 1e5 depth steps
// per voxel): rays cross long runs of cells none of whose voxels reaches the
// threshold before they hit, or cross only such cells.
TEST(RenderExact, ColdCellsAndLongVoxelsAgreeWithThePlainLoopBitForBit) {
    std::mt19937 g(977);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> dim(2, 6), img(1, 3), pick(0, 9);
    int hits = 0, misses = 0;
    for (int trial = 0; trial < 150; ++trial) {
        Scene s(dim(g), dim(g), dim(g));
        const int base = pick(g) < 5 ? -400 : 50;
        for (int16_t &x : s.vol) x = int16_t(base + int(u(g) * 100));
        const int boxes = pick(g) % 3;
        for (int b = 0; b < boxes; ++b) {
            int lo[3], hi[3];
            for (int i = 0; i < 3; ++i) {
                lo[i] = 1 + int(u(g) * s.dims[i]);
                hi[i] = lo[i] + int(u(g) * 2);
                if (hi[i] > s.dims[i]) hi[i] = s.dims[i];
            }
            const int16_t hot = int16_t(500 + int(u(g) * 2500));
            for (int z = lo[2]; z <= hi[2]; ++z)
                for (int y = lo[1]; y <= hi[1]; ++y)
                    for (int x = lo[0]; x <= hi[0]; ++x) s.at(x, y, z) = hot;
        }
        const double some_voxel = s.vol[size_t(u(g) * double(s.vol.size()))];
        const int16_t top = *std::max_element(s.vol.begin(), s.vol.end());
        switch (pick(g) % 6) {
            case 0: s.thr = some_voxel; break;          // met exactly at that voxel
            case 5: s.thr = top; break;                 // met only at the top voxels
            case 1: s.thr = some_voxel + 0.5; break;    // between voxel values
            case 2: s.thr = double(top) + 1e-7; break;  // within the margin, never met
            case 3: s.thr = base + 50; break;           // amid the low values
            default: s.thr = 300; break;                // only the boxes reach it
        }
        // With angles 0, voxel sizes of 1 and powers of 2 and whole-number
        // rows and columns, rays pass exactly through voxels, whose samples
        // are the voxel values themselves.
        const bool straight = pick(g) < 4;
        for (double &a : s.ang) a = straight ? 0 : u(g) * 360 - 180;
        s.vs[0] = pick(g) < 5 ? 1 : 0.5 + u(g);
        s.vs[1] = pick(g) < 5 ? -1 : 0.5 + u(g);
        const int size_kind = pick(g);
        s.vs[2] = (pick(g) < 5 ? 1 : -1) *
                  (size_kind < 2   ? 1e5
                   : size_kind < 6 ? std::ldexp(1.0, int(u(g) * 16))
                                   : std::pow(10.0, u(g) * 4.5));
        double Q[3][3], lo[3], hi[3];
        zt::reference_view(s.dims, s.vs, s.ang, Q, lo, hi);
        s.rows.resize(size_t(img(g)));
        s.cols.resize(size_t(img(g)));
        for (int axis = 0; axis < 2; ++axis)
            for (double &x : axis == 0 ? s.rows : s.cols) {
                x = lo[axis] + u(g) * (hi[axis] - lo[axis]);
                if (straight || pick(g) < 3) x = std::round(x);
            }
        const double L_choices[] = {1, 2.5, 4, 100, 1e6};
        s.L = L_choices[pick(g) % 5];
        Images ref = reference(s);
        for (double d : ref.depth) (d != -2000.0 ? hits : misses) += 1;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " vs2 " << s.vs[2]);
        expect_all_paths_agree(s, ref);
        if (testing::Test::HasFatalFailure()) return;
    }
    // Both kinds of ray occur: hits after cold cells and rays that never hit.
    EXPECT_GT(hits, 20);
    EXPECT_GT(misses, 20);

    // A threshold equal to the largest voxel is met at that voxel alone, in
    // the one cell based there: that cell must not be skipped.
    Scene peak(4, 4, 4);
    peak.at(2, 3, 2) = 700;
    peak.thr = 700;
    peak.vs[2] = 1024;
    peak.L = 3;
    peak.rows = {2, 3};
    peak.cols = {3, 2};
    Images ref = reference(peak);
    EXPECT_EQ(ref.d(0, 0, 2), 2 * 1024.0);
    // The hit and the next two depths, 1/1024 and 2/1024 of a voxel on.
    EXPECT_EQ(ref.m(0, 0, 2), (700.0 + 700.0 * (1023 / 1024.0) + 700.0 * (1022 / 1024.0)) / 3);
    expect_all_paths_agree(peak, ref);
}

// Cold volumes with scattered hot voxels, so that most cells can reach the
// threshold somewhere, and rays that cross those cells through their low
// parts, or meet the threshold deep inside a long cell: voxels of 1e3 to 1e5
// depth steps, thresholds at, between and just off the voxel values.
TEST(RenderExact, HotCellsCrossedThroughTheirLowPartsAgreeWithThePlainLoopBitForBit) {
    std::mt19937 g(4177);
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<int> dim(2, 5), img(2, 4), pick(0, 9);
    int hits = 0, misses = 0;
    for (int trial = 0; trial < 80; ++trial) {
        Scene s(dim(g), dim(g), dim(g));
        for (int16_t &x : s.vol) x = int16_t(-1000 + int(u(g) * 100));
        std::vector<int16_t> hot;
        for (int16_t &x : s.vol)
            if (u(g) < 0.3) {
                x = int16_t(200 + int(u(g) * 2800));
                hot.push_back(x);
            }
        if (hot.empty()) {
            s.vol[size_t(u(g) * double(s.vol.size()))] = 1000;
            hot.push_back(1000);
        }
        const double some_hot = hot[size_t(u(g) * double(hot.size()))];
        switch (pick(g) % 7) {
            case 0: s.thr = some_hot; break;                   // met at that voxel at most
            case 1: s.thr = some_hot - 1e-7; break;            // within the margin below
            case 2: s.thr = some_hot * (0.2 + 0.7 * u(g)); break;  // between the voxels
            case 3:
            case 4: s.thr = -1000 + u(g) * 500; break;          // amid the low parts
            default: s.thr = 0; break;
        }
        const bool straight = pick(g) < 3;
        for (double &a : s.ang) a = straight ? 0 : u(g) * 360 - 180;
        s.vs[0] = pick(g) < 5 ? 1 : 0.5 + u(g);
        s.vs[1] = pick(g) < 5 ? -1 : 0.5 + u(g);
        s.vs[2] = (pick(g) < 5 ? 1 : -1) * (pick(g) < 2 ? 1e5 : std::pow(10.0, 3 + u(g) * 1.5));
        double Q[3][3], lo[3], hi[3];
        zt::reference_view(s.dims, s.vs, s.ang, Q, lo, hi);
        s.rows.resize(size_t(img(g)));
        s.cols.resize(size_t(img(g)));
        // Rays through a random point of the volume, so that most enter it.
        for (int axis = 0; axis < 2; ++axis)
            for (double &x : axis == 0 ? s.rows : s.cols) {
                double w = 0;
                for (int j = 0; j < 3; ++j) w += Q[axis][j] * (1 + u(g) * (s.dims[j] - 2));
                x = s.vs[axis] * w;
                if (straight && pick(g) < 3) x = std::round(x);
            }
        const double L_choices[] = {1, 2.5, 4, 100};
        s.L = L_choices[pick(g) % 4];
        Images ref = reference(s);
        for (double d : ref.depth) (d != -2000.0 ? hits : misses) += 1;
        SCOPED_TRACE(testing::Message() << "trial " << trial << " vs2 " << s.vs[2]);
        expect_all_paths_agree(s, ref);
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(hits, 100);
    EXPECT_GT(misses, 100);
}

// A 3 x 3 x 3 volume at -1000 but for voxel (1, 1, 1) at 1000, so that the
// cell based there can reach a threshold of 0, and long voxels along the
// depth axis. With angles 0 a ray (X, Y) has the points (X, Y, K / v_2).
// The ray (1.9, 1.9) crosses the cell with fractions 0.9 in x and y: the
// weight of voxel (1, 1, 1) is (0.1 * 0.1) * gz <= 0.01 (within rounding), so
// its samples stay at or below about -1000 + 2000 * 0.01 = -980, and the
// cells above hold -1000 only: it never hits. The ray (1.1, 1.1) does, where
// 0.81 * gz reaches 1000 / 2000 (and so on down the list of rows).
TEST(Render, HotCellCrossedThroughItsLowPartAgreesAndReturns) {
    Scene s(3, 3, 3);
    std::fill(s.vol.begin(), s.vol.end(), int16_t{-1000});
    s.at(1, 1, 1) = 1000;
    s.thr = 0;
    s.L = 3;
    s.rows = {1.9, 1.1, 1.5, 2.5};
    s.cols = {1.9, 1.1};
    int hits = 0;
    for (double vs2 : {1000.0, 4096.0, 1e5}) {
        s.vs[2] = vs2;
        for (double thr : {0.0, -985.0, -979.5, 1000.0}) {
            s.thr = thr;
            Images ref = reference(s);
            for (double d : ref.depth) hits += d != -2000.0;
            // The ray (1.9, 1.9) hits, at its first step inside, only below -980.
            EXPECT_EQ(ref.d(0, 0, 4), thr > -980 ? -2000.0 : vs2);
            SCOPED_TRACE(testing::Message() << "vs2 " << vs2 << " thr " << thr);
            expect_all_paths_agree(s, ref);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
    EXPECT_GT(hits, 20);
    // 2^29 depth steps per voxel: the ray (1.9, 1.9) alone, which spends
    // 2^29 steps in the hot cell without a hit, returns with the fill values.
    s.vs[2] = std::ldexp(1.0, 29);
    s.thr = 0;
    s.rows = {1.9};
    s.cols = {1.9};
    for (ZorRenderPath path :
         {ZorRenderPath::Auto, ZorRenderPath::Plain, ZorRenderPath::Bricks,
          ZorRenderPath::BricksScalar, ZorRenderPath::PlainScalar})
        for (ZorCellSkip skip : {ZorCellSkip::Auto, ZorCellSkip::Always}) {
            Images im = render(s, 0, path, skip);
            EXPECT_EQ(im.depth, std::vector<double>(1, -2000.0));
            EXPECT_EQ(im.mean, std::vector<double>(1, 0.0));
        }
}

// The fuzz case that ran for seconds: a 3 x 3 x 3 volume with voxel sizes
// (26, -1, 2^31), so that a ray stays inside for about 2^31 depth steps;
// with no cell reaching the threshold every ray used to walk them all. Now
// the call returns with the fill values; with a voxel size that the plain
// loop can walk, it agrees with that loop, with and without hits.
TEST(Render, HugeVoxelSizeWithNoCellAtTheThresholdReturns) {
    Scene s(3, 3, 3);
    for (size_t i = 0; i < s.vol.size(); ++i) s.vol[i] = int16_t(-3000 + int(i) * 101);  // up to -374
    s.ang[0] = -115;
    s.ang[1] = 20;
    s.ang[2] = -115;
    s.thr = -115;
    s.L = 20;
    auto spread = [&](double vs2) {
        s.vs[0] = 26;
        s.vs[1] = -1;
        s.vs[2] = vs2;
        double Q[3][3], lo[3], hi[3];
        zt::reference_view(s.dims, s.vs, s.ang, Q, lo, hi);
        s.rows.clear();
        s.cols.clear();
        for (int i = 0; i < 5; ++i) s.rows.push_back(lo[0] + (hi[0] - lo[0]) * (i + 0.5) / 5);
        for (int i = 0; i < 6; ++i) s.cols.push_back(lo[1] + (hi[1] - lo[1]) * (i + 0.5) / 6);
    };
    spread(2147483648.0);
    for (ZorRenderPath path :
         {ZorRenderPath::Auto, ZorRenderPath::Plain, ZorRenderPath::Bricks,
          ZorRenderPath::BricksScalar, ZorRenderPath::PlainScalar}) {
        Images im = render(s, 0, path);
        EXPECT_EQ(im.depth, std::vector<double>(30, -2000.0));
        EXPECT_EQ(im.mean, std::vector<double>(30, 0.0));
    }
    // At 2000 depth steps per voxel the rays are inside (some of their
    // points are sampled) and the images agree with the plain loop's; with a
    // threshold some cells reach, rays hit after crossing cold cells.
    spread(2000);
    zt::RenderCounts counts;
    Images cold = reference(s, &counts);
    EXPECT_GT(counts.samples, 1000);
    EXPECT_EQ(cold.depth, std::vector<double>(30, -2000.0));
    expect_all_paths_agree(s, cold);
    s.thr = -2500;
    Images warm = reference(s);
    int hits = 0;
    for (double d : warm.depth) hits += d != -2000.0;
    EXPECT_GT(hits, 3);
    expect_all_paths_agree(s, warm);
}

TEST(RenderExact, LargerImageOnAllCoresMatchesOneThreadAndTheReference) {
    std::mt19937 g(7);
    Scene s = random_scene(g, 40, 1);
    s.dims[0] = s.dims[1] = s.dims[2] = 40;
    s.vol.assign(40 * 40 * 40, 0);
    std::uniform_int_distribution<int> v(-300, 3000);
    for (int16_t &x : s.vol) x = int16_t(v(g));
    s.ang[0] = 33;
    s.ang[1] = 71.25;
    s.ang[2] = -12;
    s.vs[0] = 1.25;
    s.vs[1] = 0.75;
    s.vs[2] = 0.5;
    s.thr = 1800;
    s.L = 6;
    s.rows.clear();
    s.cols.clear();
    for (int i = 0; i < 150; ++i) {
        s.rows.push_back(-75 + i * 0.9);
        s.cols.push_back(-60 + i * 0.8);
    }
    Images ref = reference(s);
    Images one = render(s, 1, ZorRenderPath::Bricks);
    Images all = render(s, 0, ZorRenderPath::Auto);
    Images plain = render(s, 0, ZorRenderPath::Plain);
    Images scalar = render(s, 4, ZorRenderPath::BricksScalar);
    Images plain_scalar = render(s, 0, ZorRenderPath::PlainScalar);
    EXPECT_TRUE(same_bits(plain_scalar.mean, ref.mean));
    EXPECT_TRUE(same_bits(plain_scalar.depth, ref.depth));
    EXPECT_TRUE(same_bits(scalar.mean, ref.mean));
    EXPECT_TRUE(same_bits(scalar.depth, ref.depth));
    EXPECT_TRUE(same_bits(one.mean, ref.mean));
    EXPECT_TRUE(same_bits(one.depth, ref.depth));
    EXPECT_TRUE(same_bits(all.mean, ref.mean));
    EXPECT_TRUE(same_bits(all.depth, ref.depth));
    EXPECT_TRUE(same_bits(plain.mean, ref.mean));
    EXPECT_TRUE(same_bits(plain.depth, ref.depth));
    int hits = 0;
    for (double d : ref.depth) hits += d != -2000.0;
    EXPECT_GT(hits, 1000);
}

TEST(Render, HalfTurnUsesTheDecimalConstant) {
    // 180 degrees gives theta = -3.14159265358979, whose sine is about
    // -3.2e-15: the view is not an exact half turn, and the module agrees
    // with the plain loop on that.
    Scene s(6, 6, 6);
    for (int i = 0; i < 216; ++i) s.vol[size_t(i)] = int16_t(i * 37 % 1000);
    s.ang[0] = 180;
    s.ang[1] = 180;
    s.thr = 400;
    s.L = 3;
    for (double v = -7; v <= 7; v += 0.37) {
        s.rows.push_back(v);
        s.cols.push_back(v);
    }
    Images ref = reference(s);
    Images im = render(s);
    EXPECT_TRUE(same_bits(im.mean, ref.mean));
    EXPECT_TRUE(same_bits(im.depth, ref.depth));
    double sn, cs;
    sincos((180 / -180.0) * 3.14159265358979, &sn, &cs);
    EXPECT_NE(sn, 0.0);
    EXPECT_LT(std::fabs(sn), 1e-14);
}

TEST(Render, HugeDepthRangeDoesNotWalkEveryStep) {
    // v_2 = 1e9: the depth range runs from 1e9 to the 32-bit limit, over a
    // billion steps per ray. Rays that never enter the volume, and calls whose
    // threshold no sample can reach, finish at once; a ray that enters ends
    // L steps after its hit.
    Scene s(8, 8, 8);
    std::fill(s.vol.begin(), s.vol.end(), int16_t{100});
    s.vs[2] = 1e9;
    s.rows = {2, 7.5, 0.5};  // 7.5 is in the view range [1, 8], never inside
    s.cols = {3, 7.5};
    s.thr = 50;
    s.L = 3;
    Images im = render(s);
    // The first depth at which p2 = (1/1e9) * K reaches 1.
    const double e = 1.0 / 1e9;
    double k = 1e9;
    while (!(0.0 + e * k >= 1)) k += 1;
    EXPECT_EQ(im.d(0, 0, 3), k);
    EXPECT_NEAR(im.m(0, 0, 3), 100.0, 1e-9);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            if (r != 0 || c != 0) {
                EXPECT_EQ(im.d(r, c, 3), -2000.0);
                EXPECT_EQ(im.m(r, c, 3), 0.0);
            }
    for (double t : {101.0, std::numeric_limits<double>::quiet_NaN()}) {
        s.thr = t;
        for (ZorRenderPath path :
             {ZorRenderPath::Plain, ZorRenderPath::PlainScalar, ZorRenderPath::Bricks,
              ZorRenderPath::BricksScalar}) {
            Images none = render(s, 1, path);
            EXPECT_EQ(none.depth, std::vector<double>(6, -2000.0));
            EXPECT_EQ(none.mean, std::vector<double>(6, 0.0));
        }
    }
}

TEST(Render, NonFiniteAndZeroParametersGiveDefinedResults) {
    // Zero voxel sizes, infinite or NaN angles and coordinates, huge sizes:
    // no read outside the volume (the sanitizer run checks), no hang, and
    // both paths agree.
    Scene s(5, 6, 7);
    for (size_t i = 0; i < s.vol.size(); ++i) s.vol[i] = int16_t(i * 13 % 700);
    s.rows = {1, 2.5, NAN, INFINITY, -INFINITY, 3};
    s.cols = {2, NAN, 4, 1e300};
    s.thr = 10;
    s.L = 2;
    const double bad[] = {0, -0.0, INFINITY, NAN, 1e300, -1e300, 1e-300};
    for (int axis = 0; axis < 3; ++axis)
        for (double b : bad)
            for (int what = 0; what < 2; ++what) {
                Scene t = s;
                if (what == 0) t.vs[axis] = b; else t.ang[axis] = b;
                Images a = render(t, 1, ZorRenderPath::Plain);
                for (ZorRenderPath path : {ZorRenderPath::PlainScalar, ZorRenderPath::Bricks,
                                           ZorRenderPath::BricksScalar}) {
                    Images c = render(t, 3, path);
                    EXPECT_TRUE(same_bits(a.mean, c.mean));
                    EXPECT_TRUE(same_bits(a.depth, c.depth));
                }
            }
}

// Rays spread over the middle of the view range of s.
void spread_rays(Scene &s, int nr, int nc) {
    double Q[3][3], lo[3], hi[3];
    zt::reference_view(s.dims, s.vs, s.ang, Q, lo, hi);
    s.rows.clear();
    s.cols.clear();
    for (int i = 0; i < nr; ++i) s.rows.push_back(lo[0] + (hi[0] - lo[0]) * (i + 0.5) / nr);
    for (int i = 0; i < nc; ++i) s.cols.push_back(lo[1] + (hi[1] - lo[1]) * (i + 0.5) / nc);
}

// A threshold a hair above 0 over a volume that is 0 but for one corner
// block of mixed values: the all-zero cells give samples of exactly 0, which
// can never reach it, and the cells next to the block give samples of 0 on
// their faces of zeros. Rays cross up to 1e5 depth steps per voxel, tilted
// and straight, on the voxel grid (on those faces) and between it.
TEST(RenderExact, ThresholdAHairAboveZerosAgreesWithThePlainLoopBitForBit) {
    Scene s(6, 6, 5);
    const int16_t block[] = {0, 7, -3, 0, 1, -30000, 0, 32767, 2};
    int i = 0;
    for (int z = 3; z <= 5; ++z)
        for (int y = 4; y <= 6; ++y)
            for (int x = 4; x <= 6; ++x) s.at(x, y, z) = block[i++ % 9];
    s.vs[2] = 1e5;
    int hits = 0, runs = 0;
    for (int tilt = 0; tilt < 2; ++tilt) {
        s.ang[0] = tilt ? 3 : 0;
        s.ang[1] = tilt ? 2 : 0;
        s.ang[2] = tilt ? -4 : 0;
        if (tilt)
            spread_rays(s, 4, 4);
        else
            s.rows = s.cols = {1, 2, 3.5, 4, 4.25, 5, 5.5};
        const double nan = std::numeric_limits<double>::quiet_NaN();
        for (const auto &tl : {std::make_pair(1e-300, 3.0), std::make_pair(1e-300, nan),
                               std::make_pair(5e-324, nan)}) {
            s.thr = tl.first;
            s.L = tl.second;
            Images ref = reference(s);
            for (double d : ref.depth) hits += d != -2000.0;
            ++runs;
            SCOPED_TRACE(testing::Message()
                         << "tilt " << tilt << " thr " << s.thr << " L " << s.L);
            expect_all_paths_agree(s, ref);
            if (testing::Test::HasFatalFailure()) return;
        }
    }
    EXPECT_GT(hits, runs);
}

// The fuzz case that ran for seconds after the skips of cells below the
// threshold: voxel sizes (2, 2, inf), so that the depth range spans about
// 2^32 steps and a ray's point does not move; a NaN depth limit, a threshold
// of 1.9e-301 over zeros. With a depth voxel size the plain loop can walk the
// images agree with it; with the infinite one the call returns, every ray
// that hits gets a NaN mean, the others keep the fill values, and every path
// gives the same images.
TEST(Render, InfiniteDepthVoxelWithANaNDepthLimitReturns) {
    Scene s(4, 4, 4);
    for (size_t i = 0; i < s.vol.size(); ++i) s.vol[i] = int16_t(i % 5 == 0 ? 40 * int(i) - 900 : 0);
    s.ang[0] = 0.5;
    s.ang[1] = -8.9e298;
    s.ang[2] = 0;
    s.vs[0] = 2;
    s.vs[1] = 2;
    s.L = std::numeric_limits<double>::quiet_NaN();
    s.thr = 1.9e-301;
    int hits = 0;
    for (double vs2 : {1e5, 65536.5}) {
        s.vs[2] = vs2;
        spread_rays(s, 5, 4);
        Images ref = reference(s);
        for (size_t e = 0; e < ref.depth.size(); ++e) {
            hits += ref.depth[e] != -2000.0;
            EXPECT_EQ(std::isnan(ref.mean[e]), ref.depth[e] != -2000.0);
        }
        SCOPED_TRACE(testing::Message() << "vs2 " << vs2);
        expect_all_paths_agree(s, ref);
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(hits, 0);
    // With the infinite size the depth axis adds nothing to a ray's point; at
    // this second angle the plane of those points crosses the volume, so some
    // rays are inside at every one of their 2^32 steps, with and without a
    // hit. Without skipping such a ray that does not hit would walk them
    // all: only the skipping choices are run.
    s.vs[2] = INFINITY;
    s.ang[1] = -135;
    s.rows.clear();
    for (double x = -8; x <= 8; x += 0.75) s.rows.push_back(x);
    s.cols = s.rows;
    Images first = render(s, 1, ZorRenderPath::Plain, ZorCellSkip::Always);
    int inf_hits = 0;
    for (size_t e = 0; e < first.depth.size(); ++e)
        if (first.depth[e] == -2000.0) {
            EXPECT_EQ(first.mean[e], 0.0);
        } else {
            ++inf_hits;
            EXPECT_TRUE(std::isnan(first.mean[e]));
        }
    EXPECT_GT(inf_hits, 0);
    EXPECT_LT(inf_hits, int(first.depth.size()));
    for (ZorRenderPath path :
         {ZorRenderPath::Auto, ZorRenderPath::Plain, ZorRenderPath::Bricks,
          ZorRenderPath::BricksScalar, ZorRenderPath::PlainScalar})
        for (ZorCellSkip skip : {ZorCellSkip::Auto, ZorCellSkip::Always}) {
            Images im = render(s, 0, path, skip);
            SCOPED_TRACE(testing::Message() << "path " << int(path) << " skip " << int(skip));
            EXPECT_TRUE(same_bits(im.mean, first.mean));
            EXPECT_TRUE(same_bits(im.depth, first.depth));
        }
}

// A NaN depth limit: the depth count never exceeds it, and the mean of a ray
// that hits is NaN (the limit's NaN, sign included) whatever its sum. The
// images agree with the plain loop's, bit for bit.
TEST(RenderExact, NaNDepthLimitWithHitsAgreesWithThePlainLoopBitForBit) {
    std::mt19937 g(4242);
    int hits = 0;
    for (int t = 0; t < 6; ++t) {
        Scene s(5 + t % 3, 6, 4 + t % 2);
        std::uniform_int_distribution<int> val(-200, 300);
        for (int16_t &x : s.vol) x = int16_t(val(g));
        s.ang[0] = 10.0 * t;
        s.ang[1] = -25 + 7.0 * t;
        s.ang[2] = 3.0 * t;
        s.vs[2] = t < 3 ? 1.0 : 250.0;
        s.thr = t % 2 ? 150 : -50;
        s.L = t % 3 == 2 ? -std::numeric_limits<double>::quiet_NaN()
                         : std::numeric_limits<double>::quiet_NaN();
        spread_rays(s, 7, 6);
        Images ref = reference(s);
        for (size_t e = 0; e < ref.depth.size(); ++e) {
            const bool hit = ref.depth[e] != -2000.0;
            hits += hit;
            EXPECT_EQ(std::isnan(ref.mean[e]), hit);
            if (hit) EXPECT_EQ(std::signbit(ref.mean[e]), std::signbit(s.L));
        }
        SCOPED_TRACE(testing::Message() << "scene " << t);
        expect_all_paths_agree(s, ref);
        if (testing::Test::HasFatalFailure()) return;
    }
    EXPECT_GT(hits, 30);
}

// Through the host.

struct RenderArgs {
    zt::Args a;
    std::vector<const mxArray *> v;
    explicit RenderArgs(const Scene &s) {
        mxArray *vol = a.array(mxINT16_CLASS, {s.dims[0], s.dims[1], s.dims[2]});
        std::memcpy(mxGetData(vol), s.vol.data(), s.vol.size() * sizeof(int16_t));
        v = {a.scalar(26), vol,          a.row({s.vs[0], s.vs[1], s.vs[2]}),
             a.row(s.rows), a.row(s.cols), a.scalar(s.L), a.scalar(s.thr),
             a.row({s.ang[0], s.ang[1], s.ang[2]}), a.scalar(0)};
    }
    zorhost::CallResult call(int nlhs) const {
        return zorhost::call(zt::module_entry(), nlhs, v);
    }
};

TEST(RenderCommand, OutputsAndTheSlotRule) {
    Scene s = slice_scene();
    s.L = 2;
    RenderArgs args(s);
    auto both = args.call(2);
    ASSERT_TRUE(both.ok) << both.message;
    ASSERT_EQ(both.outputs.size(), 2u);
    for (int k = 0; k < 2; ++k) {
        EXPECT_EQ(mxGetClassID(both.out(k)), mxDOUBLE_CLASS);
        EXPECT_EQ(zt::dims(both.out(k)), (std::vector<int64_t>{9, 9}));
    }
    Images ref = reference(s);
    EXPECT_EQ(zt::values<double>(both.out(0)), ref.mean);
    EXPECT_EQ(zt::values<double>(both.out(1)), ref.depth);
    // One output requested, or none: only the mean image, in the one slot.
    for (int nlhs : {1, 0}) {
        auto one = args.call(nlhs);
        ASSERT_TRUE(one.ok) << one.message;
        ASSERT_EQ(one.outputs.size(), 1u);
        EXPECT_EQ(zt::values<double>(one.out(0)), ref.mean);
    }
    // An empty column list gives empty images; row and column vectors are
    // alike.
    zt::Args a;
    std::vector<const mxArray *> empty = args.v;
    empty[4] = a.doubles(0, 0);
    auto e = zorhost::call(zt::module_entry(), 2, empty);
    ASSERT_TRUE(e.ok) << e.message;
    EXPECT_EQ(zt::dims(e.out(0)), (std::vector<int64_t>{9, 0}));
    EXPECT_EQ(zt::dims(e.out(1)), (std::vector<int64_t>{9, 0}));
    std::vector<const mxArray *> column = args.v;
    mxArray *col = a.doubles(9, 1);
    std::memcpy(mxGetPr(col), s.rows.data(), 9 * sizeof(double));
    column[4] = col;
    auto cr = zorhost::call(zt::module_entry(), 1, column);
    ASSERT_TRUE(cr.ok) << cr.message;
    EXPECT_EQ(zt::values<double>(cr.out(0)), ref.mean);
}

TEST(RenderCommand, BadInput) {
    Scene s = slice_scene();
    RenderArgs args(s);
    zt::Args a;
    struct Case {
        int slot;  // argument to replace (0-based), or -1 to drop argument 9
        const mxArray *with;
        const char *id;
    };
    mxArray *flat = a.array(mxINT16_CLASS, {4, 4});
    mxArray *four = a.array(mxINT16_CLASS, {4, 4, 6, 2});
    mxArray *dbl = a.array(mxDOUBLE_CLASS, {4, 4, 6});
    mxArray *thin = a.array(mxDOUBLE_CLASS, {5, 1, 0});
    const Case cases[] = {
        {-1, nullptr, "zor_core:missingArgument"},
        {1, dbl, "zor_core:wrongClass"},
        {1, flat, "zor_core:invalidDimensions"},
        {1, four, "zor_core:invalidDimensions"},
        {2, a.row({1, 1}), "zor_core:argumentTooShort"},
        {3, a.array(mxSINGLE_CLASS, {1, 3}), "zor_core:wrongClass"},
        {4, thin, "zor_core:argumentTooShort"},
        {5, a.doubles(0, 0), "zor_core:argumentTooShort"},
        {6, a.doubles(1, 0), "zor_core:argumentTooShort"},
        {7, a.row({0, 0}), "zor_core:argumentTooShort"},
    };
    for (const Case &c : cases) {
        std::vector<const mxArray *> v = args.v;
        if (c.slot < 0) v.pop_back(); else v[size_t(c.slot)] = c.with;
        auto r = zorhost::call(zt::module_entry(), 2, v);
        SCOPED_TRACE(testing::Message() << "argument " << c.slot + 1);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.id, c.id) << r.message;
        EXPECT_NE(r.message.find("zor_core(26)"), std::string::npos) << r.message;
    }
}

}  // namespace

namespace {

int thread_count() {
    int n = 0;
    if (DIR *d = opendir("/proc/self/task")) {
        while (dirent *e = readdir(d)) n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

}  // namespace

// The renderer's helper threads outlive a call (they wait for the next one)
// but not the module: a copy of the module, loaded under a name of its own,
// renders on every core through the host, gives the plain loop's images, and
// once closed leaves no thread of its own behind and is no longer mapped.
TEST(RenderCommand, HelperThreadsEndWhenTheModuleIsUnloaded) {
    char path[] = "/tmp/zor_core_unload_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    {
        FILE *in = std::fopen(ZOR_MODULE_PATH, "rb");
        ASSERT_NE(in, nullptr);
        std::vector<char> bytes;
        char buf[1 << 16];
        for (size_t got; (got = std::fread(buf, 1, sizeof buf, in)) > 0;)
            bytes.insert(bytes.end(), buf, buf + got);
        std::fclose(in);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        close(fd);
    }
    std::mt19937 g(11);
    Scene s = random_scene(g, 40, 1);
    s.dims[0] = s.dims[1] = s.dims[2] = 40;
    s.vol.assign(40 * 40 * 40, 0);
    std::uniform_int_distribution<int> v(-300, 3000);
    for (int16_t &x : s.vol) x = int16_t(v(g));
    s.ang[0] = 17;
    s.ang[1] = 40;
    s.ang[2] = -5;
    s.vs[0] = s.vs[1] = s.vs[2] = 1;
    s.thr = 2500;
    s.L = 20;
    spread_rays(s, 200, 200);  // some 3 x 10^6 depth steps: every core
    const Images ref = reference(s);

    const int before = thread_count();
    void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(h, nullptr) << dlerror();
    auto entry = reinterpret_cast<zorhost::MexEntry>(dlsym(h, "mexFunction"));
    ASSERT_NE(entry, nullptr);
    RenderArgs args(s);
    for (int call = 0; call < 3; ++call) {
        auto r = zorhost::call(entry, 2, args.v);
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(zt::values<double>(r.out(0)), ref.mean);
        EXPECT_EQ(zt::values<double>(r.out(1)), ref.depth);
    }
    const int during = thread_count();
    if (std::thread::hardware_concurrency() > 1) EXPECT_GT(during, before);
    EXPECT_EQ(dlclose(h), 0);
    EXPECT_EQ(thread_count(), before);
    EXPECT_EQ(dlopen(path, RTLD_NOW | RTLD_NOLOAD), nullptr);
    unlink(path);
}
