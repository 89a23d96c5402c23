// Channel records (commands 6 and 8), unit scales (9), digitized points (15)
// and the coordinate transformation (21).
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "zor_fiff_records.h"
#include "zor_test_util.h"

namespace {

using zt::FiffImage;
// Builds small tagged byte images in memory, runs numbered module commands on them through
// zt::call and compares outputs, shapes and error ids with values worked out by hand. The payload
// helpers write only the data of a tag; f.tag puts it behind a 16-byte header and returns the
// tag's position. Commands 8, 15 and 21 take the whole image and such positions as doubles,
// command 6 takes the bare record bytes, and command 9 works on plain numbers. A refused call is
// seen through the id and message of its result.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// A channel-information payload (96 bytes, as FIFF stores it: the module
// reads the first 88) with distinct values in every field.
std::vector<uint8_t> channel_payload(int32_t scan, int32_t kind, int32_t coil, uint8_t name0) {
    std::vector<uint8_t> b;
    FiffImage::put32(b, static_cast<uint32_t>(scan));
    FiffImage::put32(b, static_cast<uint32_t>(scan + 100));  // LogNo
    FiffImage::put32(b, static_cast<uint32_t>(kind));
    FiffImage::putf(b, 0.5f);                                // range
    FiffImage::putf(b, 3.25e-13f);                           // cal
    FiffImage::put32(b, static_cast<uint32_t>(coil));
    // Quarters from -1.0 to 1.75 are exact in single precision, so the tests can compare them with
    // ==.
    for (int j = 0; j < 12; ++j) FiffImage::putf(b, 0.25f * j - 1.0f);
    FiffImage::put32(b, 112);                                // unit (T)
    FiffImage::put32(b, static_cast<uint32_t>(-15));         // unit multiplier
    // Covers awkward name bytes: a zero before the end, which would cut a C string short, and
    // 0x80, which changes sign between int8 and uint8.
    const uint8_t name[8] = {name0, 'E', 'G', ' ', '0', '1', 0, 0x80};
    b.insert(b.end(), name, name + 8);
    b.insert(b.end(), {'9', '9', 0, 0, 0, 0, 0, 0});          // bytes 88..95: never read
    return b;
}

// Decodes the same record by both routes. Command 6 gets 88 bytes cut from the image, command 8
// finds them itself from p1; the second record, with other values, shows that columns follow the
// order of the list.
TEST(ChannelRecord, OneRecordAndListedRecordsAgree) {
    zt::Args a;
    FiffImage f;
    f.file_id();
    int32_t p1 = f.tag(203, 30, channel_payload(7, 1, 3012, 0xC4));
    int32_t p2 = f.tag(203, 30, channel_payload(-3, 2, 1, 'M'));

    // Skips the 16-byte tag header and takes exactly the 88 bytes that command 6 needs, leaving
    // out the payload's last 8.
    std::vector<uint8_t> rec(f.bytes.begin() + p1 + 16, f.bytes.begin() + p1 + 16 + 88);
    auto one = zt::call(8, {a.scalar(6), a.bytes(rec)});
    ASSERT_TRUE(one.ok) << one.message;
    auto all = zt::call(8, {a.scalar(8), a.bytes(f.bytes), a.row({double(p1), double(p2)})});
    ASSERT_TRUE(all.ok) << all.message;

    // These are the classes of command 8. Command 6 differs in the last output alone, where the
    // name is uint8 instead of int8.
    const mxClassID cls[8] = {mxINT32_CLASS, mxINT32_CLASS,  mxINT32_CLASS, mxSINGLE_CLASS,
                              mxINT32_CLASS, mxSINGLE_CLASS, mxINT32_CLASS, mxINT8_CLASS};
    // Values per record in each output: range and cal share output 3, the twelve floats are output
    // 5, unit and multiplier share output 6, and the name is output 7.
    const int64_t rows[8] = {1, 1, 1, 2, 1, 12, 2, 8};
    for (int k = 0; k < 8; ++k) {
        EXPECT_EQ(zt::dims(one.out(k)), (std::vector<int64_t>{rows[k], 1})) << k;
        EXPECT_EQ(zt::dims(all.out(k)), (std::vector<int64_t>{rows[k], 2})) << k;
        EXPECT_EQ(mxGetClassID(all.out(k)), cls[k]) << k;
        EXPECT_EQ(mxGetClassID(one.out(k)), k == 7 ? mxUINT8_CLASS : cls[k]) << k;
        // Column 1 of command 8 holds the same bytes as command 6.
        size_t bytes = static_cast<size_t>(rows[k]) * mxGetElementSize(one.out(k));
        // Arrays are stored column by column, so the first rows[k] elements of the command 8
        // output are its column 1. Comparing raw bytes also works for the name, whose class
        // differs between the two commands.
        EXPECT_EQ(std::memcmp(mxGetData(one.out(k)), mxGetData(all.out(k)), bytes), 0) << k;
    }
    EXPECT_EQ(zt::values<int32_t>(all.out(0)), (std::vector<int32_t>{7, -3}));
    // scan + 100 for scans 7 and -3, which shows that this field is read from its own place and
    // not copied from output 0.
    EXPECT_EQ(zt::values<int32_t>(all.out(1)), (std::vector<int32_t>{107, 97}));
    EXPECT_EQ(zt::values<int32_t>(all.out(2)), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(zt::values<float>(all.out(3)), (std::vector<float>{0.5f, 3.25e-13f, 0.5f, 3.25e-13f}));
    EXPECT_EQ(zt::values<int32_t>(all.out(4)), (std::vector<int32_t>{3012, 1}));
    std::vector<float> pos = zt::values<float>(all.out(5));
    EXPECT_EQ(pos[0], -1.0f);
    EXPECT_EQ(pos[11], 1.75f);
    // Element 12 is the first float of the second record, since each column holds 12.
    EXPECT_EQ(pos[12], -1.0f);
    EXPECT_EQ(zt::values<int32_t>(all.out(6)), (std::vector<int32_t>{112, -15, 112, -15}));
    // Name bytes: 0xC4 is 196 as uint8 and -60 as int8; zeros copied too.
    EXPECT_EQ(zt::values<uint8_t>(one.out(7)),
              (std::vector<uint8_t>{196, 'E', 'G', ' ', '0', '1', 0, 0x80}));
    std::vector<int8_t> names = zt::values<int8_t>(all.out(7));
    // 196 - 256 = -60, and for 0x80 128 - 256 = -128; index 8 starts the second record's name.
    EXPECT_EQ(names[0], -60);
    EXPECT_EQ(names[7], -128);
    EXPECT_EQ(names[8], 'M');
}

TEST(ChannelRecord, ListShapesAndTruncatedPositions) {
    zt::Args a;
    FiffImage f;
    f.bytes.assign(99, 0);  // a record at 99.7 is read from byte 115
    // The two tags start at 99 and 99 + 112 = 211. Scans 5 and 6 tell which of them was decoded.
    f.tag(203, 30, channel_payload(5, 1, 3024, 'X'));
    f.tag(203, 30, channel_payload(6, 1, 3024, 'Y'));
    // 99.7 + 16 = 115.7 is cut to 115, the same byte as for position 99. Rounding up would start
    // one byte late and garble each field.
    auto r = zt::call(8, {a.scalar(8), a.bytes(f.bytes), a.scalar(99.7)});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(zt::values<int32_t>(r.out(0)), (std::vector<int32_t>{5}));

    // A column list has one column: only its first position is decoded.
    auto col = zt::call(8, {a.scalar(8), a.bytes(f.bytes), a.doubles(2, 1, {99, 99 + 112})});
    ASSERT_TRUE(col.ok) << col.message;
    EXPECT_EQ(zt::values<int32_t>(col.out(0)), (std::vector<int32_t>{5}));

    // An empty list: eight arrays with no columns.
    auto none = zt::call(8, {a.scalar(8), a.bytes(f.bytes), a.doubles(1, 0)});
    ASSERT_TRUE(none.ok) << none.message;
    const int64_t rows[8] = {1, 1, 1, 2, 1, 12, 2, 8};
    for (int k = 0; k < 8; ++k) EXPECT_EQ(zt::dims(none.out(k)), (std::vector<int64_t>{rows[k], 0}));
}

// The number of outputs follows nlhs, but with 0 requested one is still produced, the value MATLAB
// can show as ans. Writing past the slots given would overrun the output array, so both commands
// must stop at the requested count.
TEST(ChannelRecord, FewerRequestedOutputsGetFewerSlots) {
    zt::Args a;
    FiffImage f;
    int32_t p = f.tag(203, 30, channel_payload(9, 2, 0, 'E'));
    // Runs to the end of the image, so command 6 gets 96 bytes here: an argument longer than 88 is
    // accepted.
    std::vector<uint8_t> rec(f.bytes.begin() + 16, f.bytes.end());
    for (int nlhs : {0, 1, 3, 8}) {
        size_t slots = nlhs < 1 ? 1 : nlhs;
        auto one = zt::call(nlhs, {a.scalar(6), a.bytes(rec)});
        auto all = zt::call(nlhs, {a.scalar(8), a.bytes(f.bytes), a.scalar(p)});
        ASSERT_TRUE(one.ok && all.ok) << one.message << all.message;
        ASSERT_EQ(one.outputs.size(), slots);
        ASSERT_EQ(all.outputs.size(), slots);
        for (size_t k = 0; k < slots; ++k) ASSERT_NE(all.out(k), nullptr);
        EXPECT_EQ(zt::values<int32_t>(one.out(0))[0], 9);
        EXPECT_EQ(zt::values<int32_t>(all.out(0))[0], 9);
        // The third output exists only from nlhs = 3 on; reading it for 0 or 1 would go past the
        // slots.
        if (nlhs >= 3) EXPECT_EQ(zt::values<int32_t>(all.out(2))[0], 2);
    }
}

TEST(ChannelRecord, RecordsOutsideTheImageAndBadPositionsAreRefused) {
    zt::Args a;
    FiffImage f;
    f.tag(203, 30, channel_payload(1, 1, 3012, 'M'));
    // 16 header bytes and 87 of the record make 103 bytes, one fewer than the 104 that a record at
    // position 0 needs.
    std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.begin() + 16 + 87);
    struct Case {
        const mxArray *list;
        const char *id;
    };
    // Two kinds of refusal are kept apart: a position that is negative, not finite or at 2^31 is
    // invalid in itself, while a valid one may still point outside this image. In the list {0,
    // 112} the first record is whole, yet the second position makes the whole call fail.
    const Case cases[] = {
        {a.scalar(25), "zor_core:outsideImage"},          // record runs 1 byte past the end
        {a.row({0, 112}), "zor_core:outsideImage"},
        {a.scalar(-1), "zor_core:invalidPosition"},
        {a.scalar(kNaN), "zor_core:invalidPosition"},
        {a.scalar(kInf), "zor_core:invalidPosition"},
        {a.scalar(2147483648.0), "zor_core:invalidPosition"},
        {a.doubles(0, 3), "zor_core:argumentTooShort"},   // three columns, no entries
        {a.array(mxINT32_CLASS, {1, 1}), "zor_core:wrongClass"},
    };
    for (const Case &c : cases) {
        auto r = zt::call(8, {a.scalar(8), a.bytes(f.bytes), c.list});
        EXPECT_EQ(r.id, c.id) << r.message;
    }
    auto r = zt::call(8, {a.scalar(8), a.bytes(cut), a.scalar(0)});
    EXPECT_EQ(r.id, "zor_core:outsideImage");
    // The message must name the command, the image size and the position, so that a user can find
    // the bad entry in a long list.
    EXPECT_NE(r.message.find("zor_core(8)"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("103-byte image"), std::string::npos) << r.message;
    EXPECT_NE(r.message.find("position 0"), std::string::npos) << r.message;
    // Command 6 needs 88 bytes from the start of its argument.
    std::vector<uint8_t> rec(f.bytes.begin() + 16, f.bytes.begin() + 16 + 87);
    EXPECT_EQ(zt::call(8, {a.scalar(6), a.bytes(rec)}).id, "zor_core:argumentTooShort");
    EXPECT_EQ(zt::call(8, {a.scalar(6)}).id, "zor_core:missingArgument");
}

TEST(UnitScale, KindAndCoilTable) {
    struct Case {
        double kind, coil, scale;
    };
    // Kind 2 gives 1e6 whatever the coil, and kinds other than 1 and 2 give 1. For kind 1 the rows
    // probe both edges of the coil ranges 3011..3014 and 3021..3024, and unmatched coils give 0.
    // Fractions are cut toward zero first: 3020.9 counts as 3020 and gives 0, -0.5 counts as kind
    // 0 and gives 1. NaN and infinities match no entry.
    const Case cases[] = {
        {1, 3011, 1e13}, {1, 3014, 1e13}, {1, 3021, 1e15}, {1, 3024, 1e15}, {1, 2, 1e13},
        {1, 3010, 0},    {1, 3015, 0},    {1, 3020, 0},    {1, 3025, 0},    {1, 1, 0},
        {2, 3012, 1e6},  {2, -7, 1e6},    {0, 3012, 1},    {3, 3012, 1},    {1.9, 3012.7, 1e13},
        {-0.5, 3012, 1}, {2.99, 0, 1e6},  {1, 3020.9, 0},  {1, 2.5, 1e13},  {kNaN, 3012, 1},
        {1, kNaN, 0},    {kInf, 3012, 1}, {1, kInf, 0},    {1, -kInf, 0},
    };
    zt::Args a;
    std::vector<double> kc;
    for (const Case &c : cases) {
        kc.push_back(c.kind);
        kc.push_back(c.coil);
    }
    const auto n = static_cast<int32_t>(std::size(cases));
    // One column per case: kc alternates kind and coil, which is the column-by-column order of a 2
    // x n array, so it can be copied in one go.
    mxArray *in = a.doubles(2, n);
    std::memcpy(mxGetPr(in), kc.data(), kc.size() * sizeof(double));
    auto r = zt::call(1, {a.scalar(9), in});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{1, n}));
    std::vector<double> s = zt::values<double>(r.out(0));
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(s[i], cases[i].scale) << "kind " << cases[i].kind << " coil " << cases[i].coil;

    // No columns in gives no columns out, with the single row kept.
    auto empty = zt::call(1, {a.scalar(9), a.doubles(2, 0)});
    EXPECT_EQ(zt::dims(empty.out(0)), (std::vector<int64_t>{1, 0}));
    // A single row holds only half the values its columns would need.
    EXPECT_EQ(zt::call(1, {a.scalar(9), a.doubles(1, 3, {1, 3012, 2})}).id,
              "zor_core:argumentTooShort");
}

// Writes the 20 payload bytes of one point: two integers, then three floats. The integers are
// unsigned here so that a test can set the raw bits.
std::vector<uint8_t> point(uint32_t kind, uint32_t ident, float x, float y, float z) {
    std::vector<uint8_t> b;
    FiffImage::put32(b, kind);
    FiffImage::put32(b, ident);
    FiffImage::putf(b, x);
    FiffImage::putf(b, y);
    FiffImage::putf(b, z);
    return b;
}

TEST(DigitizedPoints, Columns) {
    zt::Args a;
    FiffImage f;
    f.file_id();
    int32_t p1 = f.tag(213, 33, point(1, 2, 1.0f, 2.0f, -3.0f));
    // Payload bytes as FIFF stores them: 00 00 00 01, 00 00 00 02, 3F 80 00 00, ...
    EXPECT_EQ(f.bytes[p1 + 16 + 8], 0x3F);
    // The kind 0xFFFFFFFF must come back as -1, since the field is read as a signed integer. 0.1f
    // and 1e-30f have no exact binary form, so they show that floats are widened without further
    // rounding.
    int32_t p2 = f.tag(213, 33, point(0xFFFFFFFFu, 7, 0.1f, 0, 1e-30f));
    // p2 + 0.9 is cut back to p2, so a fractional position still finds the second tag.
    auto r = zt::call(1, {a.scalar(15), a.bytes(f.bytes), a.row({double(p1), p2 + 0.9})});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{5, 2}));
    EXPECT_EQ(zt::values<double>(r.out(0)),
              (std::vector<double>{1, 2, 1, 2, -3, -1, 7, double(0.1f), 0, double(1e-30f)}));

    // The count comes from the number of columns, so this 2 x 1 list yields one point and its
    // second entry is not decoded.
    auto col = zt::call(1, {a.scalar(15), a.bytes(f.bytes), a.doubles(2, 1, {double(p2), 0})});
    EXPECT_EQ(zt::values<double>(col.out(0))[0], -1);
    EXPECT_EQ(zt::dims(col.out(0)), (std::vector<int64_t>{5, 1}));
    auto none = zt::call(1, {a.scalar(15), a.bytes(f.bytes), a.doubles(1, 0)});
    EXPECT_EQ(zt::dims(none.out(0)), (std::vector<int64_t>{5, 0}));

    // The record of the last tag must be whole: one byte short is refused.
    std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.end() - 1);
    EXPECT_EQ(zt::call(1, {a.scalar(15), a.bytes(cut), a.scalar(p2)}).id, "zor_core:outsideImage");
    // Cutting -0.5 toward zero would give the valid position 0, so the sign has to be tested
    // before the fraction is dropped.
    EXPECT_EQ(zt::call(1, {a.scalar(15), a.bytes(f.bytes), a.scalar(-0.5)}).id,
              "zor_core:invalidPosition");
}

// Writes two integers and 24 consecutive floats, 104 bytes in all. The rising values make a
// swapped or skipped element show up in the output.
std::vector<uint8_t> transform(int32_t from, int32_t to, float first) {
    std::vector<uint8_t> b;
    FiffImage::put32(b, static_cast<uint32_t>(from));
    FiffImage::put32(b, static_cast<uint32_t>(to));
    for (int k = 0; k < 24; ++k) FiffImage::putf(b, first + k);
    return b;
}

TEST(CoordinateTransform, TagAndMatrices) {
    zt::Args a;
    FiffImage f;
    f.file_id();
    int32_t p = f.tag(222, 35, transform(1, 4, 1.0f));
    int32_t p2 = f.tag(222, 35, transform(5, 6, 100.0f));
    // Two positions go in, but the outputs describe the first tag only: neither 5 and 6 nor the
    // values from 100 on appear.
    auto r = zt::call(2, {a.scalar(21), a.bytes(f.bytes), a.row({double(p), double(p2)})});
    ASSERT_TRUE(r.ok) << r.message;
    EXPECT_EQ(zt::dims(r.out(0)), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(zt::dims(r.out(1)), (std::vector<int64_t>{3, 8}));
    EXPECT_EQ(zt::values<double>(r.out(0)), (std::vector<double>{1, 4}));
    std::vector<double> m = zt::values<double>(r.out(1));
    for (int k = 0; k < 24; ++k) EXPECT_EQ(m[k], k + 1.0);  // column 1 is 1 2 3, column 8 22 23 24

    // Identity rotations and zero translations.
    FiffImage id;
    std::vector<uint8_t> b;
    FiffImage::put32(b, 1);
    FiffImage::put32(b, 4);
    // Each half is a 3 x 3 matrix of nine floats followed by a translation of three. k % 4 == 0
    // picks 0, 4 and 8, the diagonal.
    for (int half = 0; half < 2; ++half) {
        for (int k = 0; k < 9; ++k) FiffImage::putf(b, k % 4 == 0 ? 1.0f : 0.0f);
        for (int k = 0; k < 3; ++k) FiffImage::putf(b, 0.0f);
    }
    id.tag(222, 35, b);
    auto ri = zt::call(2, {a.scalar(21), a.bytes(id.bytes), a.scalar(0)});
    std::vector<double> mi = zt::values<double>(ri.out(1));
    for (int k = 0; k < 24; ++k) {
        // The second half starts 12 elements later, so its diagonal is at 12, 16 and 20.
        bool one = k == 0 || k == 4 || k == 8 || k == 12 || k == 16 || k == 20;
        EXPECT_EQ(mi[k], one ? 1.0 : 0.0) << k;
    }
}

TEST(CoordinateTransform, FractionalPositionOneOutputAndErrors) {
    zt::Args a;
    // 99.7: offsets in double arithmetic, so the integers at 115 and 119 and
    // the floats from 123 on.
    FiffImage f;
    f.bytes.assign(99, 0);
    f.tag(222, 35, transform(-2, 3, 0.5f));
    // With one output requested only the pair of integers is returned, and the matrices get no
    // slot.
    auto r = zt::call(1, {a.scalar(21), a.bytes(f.bytes), a.scalar(99.7)});
    ASSERT_TRUE(r.ok) << r.message;
    ASSERT_EQ(r.outputs.size(), 1u);
    EXPECT_EQ(zt::values<double>(r.out(0)), (std::vector<double>{-2, 3}));
    auto r2 = zt::call(2, {a.scalar(21), a.bytes(f.bytes), a.scalar(99.7)});
    // The last float, 0.5 + 23, occupies bytes 215..218, the final four of the 219-byte image: a
    // whole record may end exactly at the image's end.
    EXPECT_EQ(zt::values<double>(r2.out(1))[23], 23.5);

    std::vector<uint8_t> cut(f.bytes.begin(), f.bytes.end() - 1);
    struct Case {
        const mxArray *img, *pos;
        const char *id;
    };
    // The record needs 16 + 104 bytes after its position: 99 + 120 = 219 fails on the cut image of
    // 218 bytes, and position 100 needs 220 of 219. An empty list is an error here, unlike in
    // commands 8 and 15. 2147483647 is a valid position but lies outside the image; adding the
    // offsets in 32-bit integers would overflow before that could be seen.
    const Case cases[] = {
        {a.bytes(cut), a.scalar(99), "zor_core:outsideImage"},
        {a.bytes(f.bytes), a.scalar(100), "zor_core:outsideImage"},
        {a.bytes(f.bytes), a.doubles(1, 0), "zor_core:emptyList"},
        {a.bytes(f.bytes), a.scalar(-1), "zor_core:invalidPosition"},
        {a.bytes(f.bytes), a.scalar(kNaN), "zor_core:invalidPosition"},
        {a.bytes(f.bytes), a.scalar(2147483647.0), "zor_core:outsideImage"},
    };
    for (const Case &c : cases) EXPECT_EQ(zt::call(2, {a.scalar(21), c.img, c.pos}).id, c.id);
}

}  // namespace
