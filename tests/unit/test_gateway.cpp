// The entry point: command bands, the call without arguments, the probes, the
// slot rule and the errors raised before any handler runs.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zor_gateway.h"
#include "zor_test_util.h"

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Pairs a command number with the id of the entry it must select. Ids 101 to 106 belong to the
// probe bands at or below 0.06, and 0 means that no band holds the number.
struct BandCase {
    double v;
    int id;
};

TEST(Gateway, CommandBandsSelectTheirHandler) {
    // Upper edges are inclusive: 0.01 still gives 101 while 0.010001 gives 102. Above 1 a fraction
    // goes up to the next whole command, so 6.2 gives 7 and 21.01 gives 22. Past 22 the fractions
    // tried here select nothing, while 23 to 26 match exactly.
    const BandCase cases[] = {
        {-kInf, 101}, {-3, 101},     {0, 101},       {0.01, 101},    {0.010001, 102},
        {0.02, 102},  {0.03, 103},   {0.04, 104},    {0.05, 105},    {0.06, 106},
        {0.0601, 0},  {0.07, 0},     {0.5, 0},       {0.999, 0},     {1, 1},
        {1.000001, 2}, {1.5, 2},     {2, 2},         {2.5, 3},       {5, 5},
        {5.5, 6},     {6.2, 7},      {7, 7},         {9.2, 10},      {10.5, 11},
        {13, 13},     {14.5, 15},    {21.01, 22},    {22, 22},       {22.5, 0},
        {23, 23},     {23.5, 0},     {24, 24},       {25, 25},       {26, 26},
        {26.5, 0},    {27, 0},       {kInf, 0},      {kNaN, 0},      {-kNaN, 0},
    };
    // The result is dereferenced for the numbers in no band too, so the selector has to return an
    // entry with id 0 for them, not a null pointer.
    for (const BandCase &c : cases) EXPECT_EQ(zor_SelectCommand(c.v)->id, c.id) << "v = " << c.v;
    // The labels used in messages follow the routed command.
    EXPECT_STREQ(zor_SelectCommand(7.5)->label, "zor_core(8)");
}

TEST(Gateway, NumbersInNoBandReturnWithoutOutput) {
    zt::Args a;
    for (double v : {0.0601, 0.999, 22.5, 27.0, kInf, kNaN}) {
        // The second argument is valid input for band one. A number wrongly routed there would
        // return 2 instead of leaving the output null.
        auto r = zt::call(1, {a.scalar(v), a.scalar(1)});
        ASSERT_TRUE(r.ok) << v << ": " << r.message;
        EXPECT_EQ(r.out(0), nullptr) << v;
    }
    EXPECT_TRUE(zorhost::take_console().empty());
}

TEST(Gateway, ZeroArgumentCallPrintsUsageAndReturnsBanner) {
    // The banner is expected even with nlhs 0, because MATLAB lets a MEX function set its first
    // output when the caller asked for none.
    for (int nlhs : {0, 1, 3}) {
        // Drops text left by earlier tests or by the previous pass, so the count of 56 below
        // covers this call alone.
        zorhost::take_console();
        auto r = zt::call(nlhs, {});
        ASSERT_TRUE(r.ok);
        std::vector<std::string> lines = zorhost::take_console_calls();
        ASSERT_EQ(lines.size(), 56u);
        for (int i = 0; i < 56; ++i) EXPECT_EQ(lines[i], zor_kUsageLines[i]) << "line " << i + 1;
        EXPECT_EQ(lines.front(), "USAGE\n");
        EXPECT_EQ(lines[23], "   [ScanNo,LogNo,kind,cal,coil.pos,unit,name]\n");
        EXPECT_EQ(lines[48], "   L=zor_core(20,fiff.B,L(1,1);\n");
        EXPECT_EQ(lines.back(), "  color 0:black, 1:white\n");

        mxArray *banner = r.out(0);
        ASSERT_NE(banner, nullptr);
        ASSERT_EQ(mxGetClassID(banner), mxCHAR_CLASS);
        EXPECT_EQ(mxGetM(banner), 1u);
        std::string text;
        auto *chars = static_cast<const uint16_t *>(mxGetData(banner));
        // mxChar units are 16 bits wide. Narrowing them one by one is enough because the banner is
        // compared as plain ASCII.
        for (size_t i = 0; i < mxGetN(banner); ++i) text += static_cast<char>(chars[i]);
        const std::string first = "A program for Neuromagnetometer, VectorView \n";
        ASSERT_EQ(first.size(), 45u);
        EXPECT_EQ(text.substr(0, 45), first);
        EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3);
        EXPECT_EQ(text.substr(text.size() - 2), " \n");
        // The array must be exactly as wide as the text, so a terminator or padding copied into it
        // would show up here.
        EXPECT_EQ(text.find('\0'), std::string::npos);
        EXPECT_LT(text.size(), 255u);
    }
}

TEST(Gateway, UsageLinesCarryTheirLeadingBlanks) {
    // Leading blanks of every line, in order.
    const int blanks[56] = {0, 1, 2, 3, 5, 2, 3, 5, 2, 3, 5, 2, 3, 5, 2, 3, 5, 2, 3,
                            4, 2, 3, 2, 3, 4, 2, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1,
                            3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 3, 1, 2, 1, 2, 1, 2, 2};
    for (int i = 0; i < 56; ++i) {
        std::string line = zor_kUsageLines[i];
        EXPECT_EQ(static_cast<int>(line.find_first_not_of(' ')), blanks[i]) << "line " << i + 1;
        EXPECT_EQ(line.back(), '\n');
        // A percent sign would start a conversion if a line were passed to a printf-style function
        // as its format, so the table must hold none.
        EXPECT_EQ(line.find('%'), std::string::npos);
    }
}

TEST(Gateway, CallsWithArgumentsPrintNothing) {
    zt::Args a;
    zorhost::take_console();
    auto r = zt::call(1, {a.scalar(1), a.bytes({0, 0, 0, 100})});
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(zorhost::take_console().empty());
}

TEST(Gateway, InvalidCommandArgumentIsRefused) {
    zt::Args a;
    // An empty double, two integer classes and a string. The class decides, so a number stored as
    // int32 is refused just as the text 7 is.
    const mxArray *bad[] = {a.doubles(0, 0), a.array(mxINT32_CLASS, {1, 1}),
                            a.array(mxUINT8_CLASS, {1, 1}), a.own(mxCreateString("7"))};
    for (const mxArray *arg : bad) {
        auto r = zt::call(1, {arg});
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.id, "zor_core:invalidCommand");
        EXPECT_NE(r.message.find("command number"), std::string::npos);
    }
}

// ---- probes ----

mxArray *bytes_of(zt::Args &a, std::vector<uint8_t> b) { return a.bytes(b); }

TEST(Probes, BandOneDoublesItsArgument) {
    zt::Args a;
    // Zero, negative numbers and minus infinity all route to band one, whose inclusive upper edge
    // is 0.01. Each call must turn 3.5 into 7.
    for (double v : {0.0, -3.0, -kInf, 0.01}) {
        auto r = zt::call(1, {a.scalar(v), a.scalar(3.5)});
        ASSERT_TRUE(r.ok) << r.message;
        EXPECT_EQ(mxGetClassID(r.out(0)), mxDOUBLE_CLASS);
        EXPECT_EQ(mxGetPr(r.out(0))[0], 7.0);
    }
    // Doubling the largest double overflows to infinity, which is a normal result here and not an
    // error. NaN passes through in the same way.
    auto big = zt::call(1, {a.scalar(0), a.scalar(std::numeric_limits<double>::max())});
    EXPECT_EQ(mxGetPr(big.out(0))[0], kInf);
    auto nan = zt::call(1, {a.scalar(0), a.scalar(kNaN)});
    EXPECT_TRUE(std::isnan(mxGetPr(nan.out(0))[0]));
}

TEST(Probes, ByteBandsReadFourBytes) {
    zt::Args a;
    mxArray *one = bytes_of(a, {0, 0, 0, 1});
    auto r5 = zt::call(1, {a.scalar(0.05), one});
    auto r6 = zt::call(1, {a.scalar(0.06), one});
    ASSERT_TRUE(r5.ok && r6.ok);
    EXPECT_EQ(mxGetClassID(r5.out(0)), mxINT32_CLASS);
    EXPECT_EQ(zt::values<int32_t>(r5.out(0))[0], 1);
    EXPECT_EQ(zt::values<int32_t>(r6.out(0))[0], 1);

    // Band 3 copies the bytes in memory order, so the output is compared as bytes. Band 4 below
    // swaps them first: 3F 80 00 00 is 1.0 in big-endian order.
    auto r3 = zt::call(1, {a.scalar(0.03), one});
    ASSERT_EQ(mxGetClassID(r3.out(0)), mxSINGLE_CLASS);
    EXPECT_EQ(std::memcmp(mxGetData(r3.out(0)), "\0\0\0\1", 4), 0);

    auto r4 = zt::call(1, {a.scalar(0.04), bytes_of(a, {0x3F, 0x80, 0, 0})});
    ASSERT_EQ(mxGetClassID(r4.out(0)), mxSINGLE_CLASS);
    EXPECT_EQ(zt::values<float>(r4.out(0))[0], 1.0f);

    // Bands 2 and 3 agree on any non-NaN float; band 2 widens it to double.
    mxArray *f = a.array(mxSINGLE_CLASS, {1, 1});
    *static_cast<float *>(mxGetData(f)) = -2.75f;
    auto r2 = zt::call(1, {a.scalar(0.02), f});
    auto r3f = zt::call(1, {a.scalar(0.03), f});
    EXPECT_EQ(mxGetClassID(r2.out(0)), mxDOUBLE_CLASS);
    EXPECT_EQ(mxGetPr(r2.out(0))[0], -2.75);
    EXPECT_EQ(zt::values<float>(r3f.out(0))[0], -2.75f);
}

TEST(Probes, ShortOrMissingArgumentIsRefused) {
    zt::Args a;
    // Three bytes are one short of the four that these bands read. A missing argument has its own
    // error id, so callers can tell the two apart.
    for (double band : {0.02, 0.03, 0.04, 0.05, 0.06}) {
        auto r = zt::call(1, {a.scalar(band), bytes_of(a, {1, 2, 3})});
        EXPECT_EQ(r.id, "zor_core:argumentTooShort") << band;
        auto m = zt::call(1, {a.scalar(band)});
        EXPECT_EQ(m.id, "zor_core:missingArgument") << band;
    }
    // Band one checks the class as well as the length: eight uint8 bytes would fill a double but
    // are still refused.
    EXPECT_EQ(zt::call(1, {a.scalar(0), a.doubles(0, 0)}).id, "zor_core:argumentTooShort");
    EXPECT_EQ(zt::call(1, {a.scalar(0), bytes_of(a, {1, 2, 3, 4, 5, 6, 7, 8})}).id,
              "zor_core:wrongClass");
}

}  // namespace
