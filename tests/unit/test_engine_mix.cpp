// The engine's corrections (engine/zor_mix.h): which channels a picked set
// of rows reads, the values of I + A * B against sums written out by hand
// (small whole numbers, so every sum is exact), in place and repeated rows,
// rows with nothing to apply, and values that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zor_mix.h"

namespace {

// Four channels; A (4 x 2) and B (2 x 4) column-major. B reads channels 1
// and 2 (0-based) only; row 3 of A is zero.
const double kA[8] = {1, 0, 2, 0, /* column 2 */ 0, 3, -1, 0};
const double kB[8] = {0, 0, /* ch1 */ 1, 2, /* ch2 */ -1, 1, /* ch3 */ 0, 0};

// Row r of (I + A * B) applied to the column y (4 channels).
double expect(int r, const double *y) {
    double z0 = kB[0] * y[0] + kB[2] * y[1] + kB[4] * y[2] + kB[6] * y[3];
    double z1 = kB[1] * y[0] + kB[3] * y[1] + kB[5] * y[2] + kB[7] * y[3];
    return y[r] + kA[r] * z0 + kA[r + 4] * z1;
}

TEST(EngineMix, PickedRowsReadTheChannelsTheyNeed) {
    ZorMix mix;
    std::vector<int32_t> inputs;
    std::string why;
    ASSERT_TRUE(zor_MixBuild(kA, kB, 4, 2, {0, 0, 3}, &mix, &inputs, &why));
    EXPECT_EQ(inputs, (std::vector<int32_t>{0, 1, 2, 3}));
    ASSERT_EQ(mix.k, 2);
    ASSERT_TRUE(zor_MixBuild(kA, kB, 4, 2, {2}, &mix, &inputs, &why));
    EXPECT_EQ(inputs, (std::vector<int32_t>{1, 2}));   // channel 2 and what B reads
    EXPECT_EQ(mix.sel, (std::vector<int32_t>{1}));
    // Row 3 alone has nothing to apply: a plain read of it.
    ASSERT_TRUE(zor_MixBuild(kA, kB, 4, 2, {3}, &mix, &inputs, &why));
    EXPECT_EQ(mix.k, 0);
    EXPECT_EQ(inputs, (std::vector<int32_t>{3}));
}

TEST(EngineMix, ValuesOutOfPlaceWithRepeatsAndInPlace) {
    const double y[12] = {1, 2, 3, 4, /* */ -5, 6, 7, -8, /* */ 0, 0, 9, 1};
    ZorMix mix;
    std::vector<int32_t> inputs;
    std::string why;
    const std::vector<int32_t> picks = {2, 0, 2, 3};
    ASSERT_TRUE(zor_MixBuild(kA, kB, 4, 2, picks, &mix, &inputs, &why));
    // The inputs of each sample, as the read gathers them.
    std::vector<double> in;
    for (int s = 0; s < 3; ++s)
        for (int32_t c : inputs) in.push_back(y[4 * s + c]);
    std::vector<double> out(4 * 3), work(static_cast<size_t>(zor_MixScratch(mix)));
    zor_MixApply(mix, in.data(), 3, out.data(), work.data());
    for (int s = 0; s < 3; ++s)
        for (size_t r = 0; r < picks.size(); ++r)
            EXPECT_EQ(out[4 * s + r], expect(picks[r], y + 4 * s)) << "sample " << s << " row " << r;
    // All rows, in place (the epochs' and evoked data's way).
    ASSERT_TRUE(zor_MixBuild(kA, kB, 4, 2, {}, &mix, &inputs, &why));
    std::vector<double> data(y, y + 12);
    work.assign(static_cast<size_t>(zor_MixScratch(mix)), 0);
    zor_MixApply(mix, data.data(), 3, data.data(), work.data());
    for (int s = 0; s < 3; ++s)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(data[4 * s + r], expect(r, y + 4 * s));
}

TEST(EngineMix, ValuesThatAreNotFiniteAreRefused) {
    double a[8], b[8];
    for (int i = 0; i < 8; ++i) a[i] = kA[i], b[i] = kB[i];
    b[5] = std::numeric_limits<double>::infinity();
    ZorMix mix;
    std::vector<int32_t> inputs;
    std::string why;
    EXPECT_FALSE(zor_MixBuild(a, b, 4, 2, {}, &mix, &inputs, &why));
    EXPECT_NE(why.find("not finite"), std::string::npos);
    b[5] = 1;
    a[0] = std::nan("");
    EXPECT_FALSE(zor_MixBuild(a, b, 4, 2, {}, &mix, &inputs, &why));
}

}  // namespace
