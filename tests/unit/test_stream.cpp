// The file check (command 1) and the tag listing (command 7).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zor_fiff_stream.h"
#include "zor_test_util.h"

namespace {

using zt::FiffImage;

// Runs command 1 on the image with one output requested and returns its flag. The answer must be a
// single int32, so a result of another class or shape fails here and not in each caller.
int32_t check(zt::Args &a, const std::vector<uint8_t> &b) {
    auto r = zt::call(1, {a.scalar(1), a.bytes(b)});
    EXPECT_TRUE(r.ok) << r.message;
    EXPECT_EQ(mxGetClassID(r.out(0)), mxINT32_CLASS);
    EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{1, 1}));
    return zt::values<int32_t>(r.out(0))[0];
}

TEST(FileCheck, IdentificationHeader) {
    zt::Args a;
    // Four big-endian words: kind 100, type 31, size 20 and next 0.
    std::vector<uint8_t> good = {0, 0, 0, 0x64, 0, 0, 0, 0x1F, 0, 0, 0, 0x14, 0, 0, 0, 0};
    EXPECT_EQ(check(a, good), 1);
    auto bad_next = good;
    // Bytes 12 to 15 are the next word, which becomes -1. The other three words still match, so
    // next alone turns the answer to 0.
    for (int i = 12; i < 16; ++i) bad_next[i] = 0xFF;
    EXPECT_EQ(check(a, bad_next), 0);
    // The same four numbers with the low byte first. Read big-endian, the kind is 0x64000000 and
    // not 100.
    std::vector<uint8_t> little = {0x64, 0, 0, 0, 0x1F, 0, 0, 0, 0x14, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(check(a, little), 0);
    // Shorter than a header: not FIFF, and nothing past the image is read.
    EXPECT_EQ(check(a, std::vector<uint8_t>(good.begin(), good.begin() + 15)), 0);
    // An empty image is a 1 x 0 array and also answers 0, not an error.
    EXPECT_EQ(check(a, {}), 0);
    // 1.5 is command 2, not the file check.
    auto r = zt::call(1, {a.scalar(1.5), a.bytes(good)});
    // The output class tells the commands apart: the file check returns int32.
    EXPECT_EQ(mxGetClassID(r.out(0)), mxUINT32_CLASS);
}

TEST(Identifier, FourWordsToNativeOrder) {
    // Two words have the top bit set and the last has four different bytes, so a sign-extended or
    // misplaced byte shows up.
    const uint8_t w[16] = {0, 0, 0, 1, 0x80, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE, 1, 2, 3, 4};
    uint32_t out[4];
    zor_FIFFID(reinterpret_cast<const uint32_t *>(w), out);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 0x80000000u);
    EXPECT_EQ(out[2], 0xFFFFFFFEu);
    EXPECT_EQ(out[3], 0x01020304u);
}

// Holds one call's result. field(k) copies output k: 0 is kind, 1 type, 2 size and 3 next. k must
// be below the number of outputs the call returned.
struct Listing {
    zorhost::CallResult r;
    std::vector<int32_t> field(int k) const { return zt::values<int32_t>(r.out(k)); }
};

// Runs command 7. The length is passed apart from the bytes, so a test can give one that disagrees
// with the image.
Listing list(zt::Args &a, const std::vector<uint8_t> &b, double length, int nlhs = 4) {
    Listing l{zt::call(nlhs, {a.scalar(7), a.bytes(b), a.scalar(length)})};
    EXPECT_TRUE(l.r.ok) << l.r.message;
    return l;
}

TEST(TagListing, TwoTagsAndTheLengthRule) {
    zt::Args a;
    FiffImage f;
    f.file_id();
    // INT64_MIN asks for the payload's own length, here 8, so that next can be set to -1. The
    // image is 36 + 16 + 8 = 60 bytes.
    f.tag(101, 3, std::vector<uint8_t>(8, 1), INT64_MIN, -1);
    ASSERT_EQ(f.bytes.size(), 60u);

    Listing all = list(a, f.bytes, 60);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(mxGetClassID(all.r.out(k)), mxINT32_CLASS);
        EXPECT_EQ(zt::dims(all.r.out(k)), (std::vector<int64_t>{1, 10000}));
    }
    EXPECT_EQ(all.field(0)[0], 100);
    EXPECT_EQ(all.field(1)[0], 31);
    EXPECT_EQ(all.field(2)[0], 20);
    EXPECT_EQ(all.field(3)[0], 0);
    EXPECT_EQ(all.field(0)[1], 101);
    EXPECT_EQ(all.field(2)[1], 8);
    EXPECT_EQ(all.field(3)[1], -1);  // next is reported, not followed
    // Slots after the last tag hold 0, and the loop below counts tags by looking for the first
    // zero kind.
    EXPECT_EQ(all.field(0)[2], 0);

    struct Case {
        double length;
        int tags;
    };
    // 36.9 is taken as 36; lengths above the image are taken as its length.
    const Case cases[] = {{36, 1}, {36.9, 1}, {37, 2}, {1, 1}, {0, 0}, {-5, 0}, {1e12, 2},
                          {std::numeric_limits<double>::infinity(), 2}, {std::nan(""), 0}};
    // A tag is listed when it starts below the length. The tags start at 0 and 36, so 1 already
    // lists the first, 36 stops before the second and 37 includes it.
    for (const Case &c : cases) {
        Listing l = list(a, f.bytes, c.length);
        std::vector<int32_t> kind = l.field(0);
        int listed = 0;
        while (listed < 10000 && kind[listed] != 0) ++listed;
        EXPECT_EQ(listed, c.tags) << "length " << c.length;
    }
}

TEST(TagListing, WalkEndsOnHeadersOutsideTheImageAndOnBadSizes) {
    zt::Args a;
    // A second header cut short: only the complete one is listed.
    FiffImage cut;
    cut.file_id();
    // The image is now 42 bytes and the length is cut to that, so the ten missing header bytes are
    // what end the walk.
    cut.bytes.insert(cut.bytes.end(), {0, 0, 0, 7, 0, 0});
    EXPECT_EQ(list(a, cut.bytes, 1e9).field(0)[1], 0);

    // size -16 would not advance; size 0x7FFFFFF0 would leave the 32-bit range.
    for (int64_t size : {int64_t{-16}, int64_t{-100}, int64_t{0x7FFFFFF0}}) {
        FiffImage f;
        f.file_id();
        // This tag starts at 36, so the next position would be 52 + size: 36 again for -16, and
        // 2147483684 for 0x7FFFFFF0, above the int32 maximum.
        f.tag(55, 1, std::vector<uint8_t>(8, 0), size);
        // Sits at 60, where the real payload ends. It must not be listed, as the walk goes by the
        // stated size.
        f.tag(66, 1, {});
        Listing l = list(a, f.bytes, static_cast<double>(f.bytes.size()));
        // The tag with the bad size is itself listed, size unchanged; only the step past it is
        // refused.
        EXPECT_EQ(l.field(0)[1], 55) << size;
        EXPECT_EQ(l.field(2)[1], static_cast<int32_t>(size));
        EXPECT_EQ(l.field(0)[2], 0) << size;
    }
}

TEST(TagListing, MoreThanCapacityWidensTheRows) {
    zt::Args a;
    for (int tags : {10000, 10001, 12345}) {
        FiffImage f;
        // Kinds count up from 1, so no kind is 0 and an entry lost or shifted while the rows widen
        // is seen.
        for (int i = 0; i < tags; ++i) f.tag(i + 1, 0, {});
        Listing l = list(a, f.bytes, static_cast<double>(f.bytes.size()));
        int64_t want = tags > 10000 ? tags : 10000;
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(zt::dims(l.r.out(k)), (std::vector<int64_t>{1, want}));
        std::vector<int32_t> kind = l.field(0);
        for (int i = 0; i < tags; ++i) ASSERT_EQ(kind[i], i + 1) << "tags " << tags;
    }
}

TEST(TagListing, FewerRequestedOutputsGetFewerSlots) {
    zt::Args a;
    FiffImage f;
    f.file_id();
    for (int nlhs : {0, 1, 2, 4}) {
        Listing l = list(a, f.bytes, 36, nlhs);
        // A call that requests no outputs still returns one.
        ASSERT_EQ(l.r.outputs.size(), static_cast<size_t>(nlhs < 1 ? 1 : nlhs));
        EXPECT_EQ(l.field(0)[0], 100);
    }
    // Widening with a single slot also works.
    FiffImage many;
    for (int i = 0; i < 10002; ++i) many.tag(1, 0, {});
    Listing one = list(a, many.bytes, 1e9, 1);
    EXPECT_EQ(zt::dims(one.r.out(0)), (std::vector<int64_t>{1, 10002}));
}

TEST(TagListing, ArgumentErrors) {
    zt::Args a;
    EXPECT_EQ(zt::call(4, {a.scalar(7), a.bytes({1})}).id, "zor_core:missingArgument");
    EXPECT_EQ(zt::call(4, {a.scalar(7), a.bytes({1}), a.array(mxUINT8_CLASS, {1, 1})}).id,
              "zor_core:wrongClass");
    EXPECT_EQ(zt::call(4, {a.scalar(7), a.own(mxCreateDoubleMatrix(0, 0, mxREAL)), a.scalar(0)})
                  .ok,
              true);
}

}  // namespace
