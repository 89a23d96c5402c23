// The engine's streamed writing (engine/zor_write_stream.h) against the tag
// kernel (fiff/zor_fiff_tags.h): the same bytes for the same tags, past the
// stream's 64 KB buffer and the float matrix's 4 MB slices, with values at
// the conversions' limits (halves, saturation, NaN, a float's overflow);
// a counting stream sizes exactly what a writing one puts.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "zor_fiff_kinds.h"
#include "zor_fiff_tags.h"
#include "zor_write_stream.h"

namespace {

namespace ty = zor_kind::type;

std::vector<uint8_t> kernel(int64_t kind, int64_t type, const std::vector<double> &v) {
    const int64_t n = static_cast<int64_t>(v.size());
    int64_t bad = 0;
    const char *why = "";
    const int64_t size = zor_TagsSize(&kind, &type, &n, 1, v.data(), n, &bad, &why);
    EXPECT_GT(size, 0) << why;
    std::vector<uint8_t> out(static_cast<size_t>(size > 0 ? size : 0));
    if (size > 0) zor_TagsWrite(&kind, &type, &n, 1, v.data(), out.data());
    return out;
}

// A column-major rows x cols array whose values come round to the limits.
std::vector<double> values(int64_t n) {
    const double special[] = {0.5, -0.5, 2.5, -2.5, 3e9, -3e9, std::numeric_limits<double>::quiet_NaN(), 1e40,
                              -1e40, 1.0 / 3, 65535.5};
    std::vector<double> v(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i) v[static_cast<size_t>(i)] = i % 13 < 11 ? special[i % 13] : i * 0.25 - 7;
    return v;
}

struct Collect {
    std::vector<uint8_t> bytes;
    ZorByteSink sink() {
        return [this](const uint8_t *p, int64_t n) {
            bytes.insert(bytes.end(), p, p + n);
            return true;
        };
    }
};

TEST(EngineWriteStream, TagsAsTheKernelMakesThem) {
    const int64_t rows = 7001, cols = 3;   // 84 KB of values: past the buffer
    const std::vector<double> m = values(rows * cols);
    for (bool ints : {false, true}) {
        const int32_t type = ty::matrix | (ints ? ty::int_ : ty::float_);
        std::vector<double> with_trailer = m;
        with_trailer.insert(with_trailer.end(), {static_cast<double>(cols), static_cast<double>(rows), 2});
        std::vector<uint8_t> want = kernel(3501, type, with_trailer);
        const std::vector<uint8_t> plain = kernel(3502, ints ? ty::int_ : ty::float_, m);
        want.insert(want.end(), plain.begin(), plain.end());
        auto put = [&](ZorTagStream *s) {
            s->header(3501, type, 4 * rows * cols + 12);
            s->matrix(m.data(), rows, cols, ints);
            s->header(3502, ints ? ty::int_ : ty::float_, 4 * rows * cols);
            if (ints) s->ints(m.data(), rows * cols);
            else s->floats(m.data(), rows * cols);
        };
        Collect got;
        const ZorByteSink sink = got.sink();
        ZorTagStream out(&sink), count;
        put(&out);
        put(&count);
        ASSERT_TRUE(out.flush());
        EXPECT_EQ(got.bytes, want) << (ints ? "ints" : "floats");
        EXPECT_EQ(count.size(), static_cast<int64_t>(want.size()));
        EXPECT_EQ(out.size(), count.size());
    }
}

TEST(EngineWriteStream, FilePartsInOrderAndSized) {
    // Tags, the float payload of rows {4, 0} of a double matrix and of every
    // row of a single one (2^20 + 9 values: two slices), a made part, more
    // tags; written they are, in order, what the kernel makes of the same.
    ZorTagList head, tail;
    head.add_int(100, 7);
    head.add_text(101, "spaces");
    tail.add_int(102, -1);
    const int64_t nrow = 5, ncol = 3;
    const std::vector<double> d = values(nrow * ncol);
    std::vector<float> f(static_cast<size_t>(1 << 20) + 9);
    for (size_t i = 0; i < f.size(); ++i) f[i] = static_cast<float>(i) * 0.5f - 3.f;
    const std::vector<double> small = {1, 2.5, -3};
    ZorFileParts parts;
    parts.add_tags(head, "x.fif");
    parts.add_floats(d.data(), nullptr, nrow, ncol, {4, 0});
    parts.add_floats(nullptr, f.data(), 1, static_cast<int64_t>(f.size()), {0});
    parts.add_made([&](ZorTagStream *s) {
        s->header(103, ty::float_, 12);
        s->floats(small.data(), 3);
    });
    parts.add_tags(tail, "x.fif");

    std::vector<uint8_t> want = head.bytes("x.fif");
    std::vector<double> picked;   // M([5 1], :) in column order
    for (int64_t c = 0; c < ncol; ++c)
        for (int64_t r : {4, 0}) picked.push_back(d[static_cast<size_t>(c * nrow + r)]);
    picked.insert(picked.end(), f.begin(), f.end());
    std::vector<uint8_t> floats = kernel(1, ty::float_, picked);
    want.insert(want.end(), floats.begin() + 16, floats.end());   // the payload alone
    for (const std::vector<uint8_t> &b : {kernel(103, ty::float_, small), tail.bytes("x.fif")})
        want.insert(want.end(), b.begin(), b.end());
    Collect got;
    ASSERT_TRUE(parts.write(got.sink()));
    EXPECT_EQ(got.bytes, want);
    EXPECT_EQ(parts.size(), static_cast<int64_t>(want.size()));
    // A sink that refuses ends the writing.
    int calls = 0;
    EXPECT_FALSE(parts.write([&](const uint8_t *, int64_t) { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
}

}  // namespace
