// The covariance and projector readers of the engine's registry
// (engine/zor_read_cov.cpp, zor_read_proj.cpp) on small hand-made files:
// which covariance block is read, the full matrix made from its stored
// triangle to the last bit, the parts a file may leave out, the faults of
// hostile files as named errors, and the projectors of files cut short.
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "zor_fiff_kinds.h"
#include "zor_open.h"
#include "zor_readers.h"
#include "zor_test_util.h"

namespace {

using namespace zor_kind;
using Bytes = std::vector<uint8_t>;
using zt::FiffImage;

// A payload of this type holds the floats first and the matrix's dimensions and their count as
// int32 words behind them, which is why the matrix tags below are built as cat(floats, ints).
constexpr int32_t kDenseFloat = type::matrix | type::float_;

Bytes doubles(std::initializer_list<double> v) {
    Bytes b;
    for (double x : v) {
        uint64_t u;
        std::memcpy(&u, &x, 8);
        // The high word goes first, as the file's byte order is big-endian on any host.
        FiffImage::put32(b, static_cast<uint32_t>(u >> 32));
        FiffImage::put32(b, static_cast<uint32_t>(u));
    }
    return b;
}
Bytes floats(std::initializer_list<float> v) {
    Bytes b;
    for (float x : v) FiffImage::putf(b, x);
    return b;
}
// The cast to unsigned keeps the two's complement bits, so negative values can be written too.
Bytes ints(std::initializer_list<int32_t> v) {
    Bytes b;
    for (int32_t x : v) FiffImage::put32(b, static_cast<uint32_t>(x));
    return b;
}
// Takes a by value and grows that copy, so temporaries can be joined; used to put a matrix's
// trailer behind its values.
Bytes cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Reader `what` on the image b, named x.fif.
bool load(const char *what, const Bytes &b, ZorLoad *out, ZorEngineError *err) {
    const ZorReaderEntry *r = zor_FindReader(what);
    EXPECT_NE(r, nullptr) << what;
    ZorOpenFile f;
    // The path is only a name for the in-memory image, and its last part is what the error
    // messages start with ("x.fif: "). The reader runs only when the open succeeded, so a false
    // result may come from either step, with err telling which fault it was.
    return zor_OpenBytes("/d/x.fif", reinterpret_cast<const char *>(b.data()), static_cast<int64_t>(b.size()), false,
                         INT32_MAX, &f, err) &&
           zor_LoadOpened(*r, f, out, err);
}

// The byte position of the first tag of `kind` in the image.
long long pos_of(const Bytes &b, int32_t kind) {
    // Walks the tags one behind the other: each has a 16-byte header (kind at 0, type at 4,
    // payload size at 8) and then its payload, so a tag holding one int32 moves p by 20. Nested
    // blocks need no care, since their starts and ends are tags as well. The loop stops when less
    // than a header is left, and a kind that never came gives -1.
    for (size_t p = 0; p + 16 <= b.size();) {
        auto be = [&](size_t at) { return static_cast<int32_t>(b[at] << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3]); };
        if (be(p) == kind) return static_cast<long long>(p);
        p += 16 + static_cast<size_t>(be(p + 8));
    }
    return -1;
}

std::vector<int64_t> dims(const ZorValue &v) { return {v.dims.begin(), v.dims.end()}; }

// A 3 x 3 noise covariance with every part the reader takes; `edit` may
// write the block's tags otherwise (it is given the image and the tag kind
// about to be written, and answers true when it wrote that tag itself).
using Edit = std::function<bool(FiffImage &, int32_t)>;
// Every tag passed through put can be replaced or dropped by edit; the bad channels and the
// projector at the end are written in all variants. The tags' order is part of the fixture: the
// projector block lies inside the covariance block and the covariance's end is the last tag, and
// the tests that cut the file count back from there.
Bytes full_cov(const Edit &edit = nullptr) {
    FiffImage im;
    im.file_id();
    im.start(block::mne_cov);
    auto put = [&](int32_t kind, std::function<void()> dflt) {
        // An empty std::function tests as false and is not called, so full_cov() without an
        // argument writes all the defaults. When edit answers true the default is skipped, even if
        // edit wrote nothing.
        if (!(edit && edit(im, kind))) dflt();
    };
    put(tag::mne_cov_kind, [&] { im.i32(tag::mne_cov_kind, 1); });
    put(tag::mne_cov_dim, [&] { im.i32(tag::mne_cov_dim, 3); });
    put(tag::mne_cov_nfree, [&] { im.i32(tag::mne_cov_nfree, 7); });
    put(tag::mne_row_names, [&] { im.str(tag::mne_row_names, "A:B:C"); });
    // The lower triangle row by row: (0,0); (1,0) (1,1); (2,0) (2,1) (2,2).
    put(tag::mne_cov, [&] { im.tag(tag::mne_cov, type::double_, doubles({1, 2, -0.0, 4, 5, 6})); });
    put(tag::mne_cov_eigenvalues, [&] { im.tag(tag::mne_cov_eigenvalues, type::double_, doubles({0.5, 1, 2})); });
    put(tag::mne_cov_eigenvectors, [&] {
        // The trailer names the fastest running dimension first: 3 columns, 2 rows, then the count
        // of dimensions, 2. The stored rows are therefore 1 2 3 and 4 5 6.
        im.tag(tag::mne_cov_eigenvectors, kDenseFloat, cat(floats({1, 2, 3, 4, 5, 6}), ints({3, 2, 2})));   // 2 x 3
    });
    put(tag::mne_cov_method, [&] { im.str(tag::mne_cov_method, "empirical"); });
    put(tag::mne_cov_score, [&] { im.tag(tag::mne_cov_score, type::double_, doubles({-12.5})); });
    im.start(block::mne_bad_channels);
    im.str(tag::mne_ch_name_list, "B");
    im.end(block::mne_bad_channels);
    // Two channels, one vector, two dimensions; channel B is left out, so the projector's names
    // are a subset of the covariance's.
    im.projector("ssp", "A:C", cat(floats({0.5f, -0.5f}), ints({2, 1, 2})));
    im.end(block::mne_cov);
    return im.bytes;
}

TEST(EngineReadCov, FullCovarianceAndItsParts) {
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(load("cov", full_cov(), &L, &err)) << err.message;
    const ZorValue &c = L.value;
    // Compares the order of the fields as well as their names.
    EXPECT_EQ(c.fields, (std::vector<std::string>{"data", "names", "nfree", "bads", "projs", "is_diag", "dim", "eig",
                                                  "eigvec", "method", "loglik"}));
    const ZorValue &d = *c.get(0, "data");
    EXPECT_EQ(dims(d), (std::vector<int64_t>{3, 3}));
    // Column-major: the stored rows (1), (2, -0), (4, 5, 6) are mirrored to the columns 1 2 4, 2 0
    // 5 and 4 5 6. The comparison takes -0 and 0 as equal, so the sign of the middle element,
    // index 1 + 1 * 3 = 4, needs a check of its own.
    EXPECT_EQ(d.num, (std::vector<double>{1, 2, 4, 2, 0, 5, 4, 5, 6}));
    // The host adds the triangle's transpose: a -0 stored comes out +0.
    EXPECT_FALSE(std::signbit(d.num[4]));
    const ZorValue &names = *c.get(0, "names");
    // Asserted, not expected, because the next line indexes the third element.
    ASSERT_EQ(dims(names), (std::vector<int64_t>{1, 3}));
    EXPECT_EQ(names.elems[2].text, "C");
    EXPECT_EQ(c.get(0, "nfree")->value(), 7);
    EXPECT_EQ(c.get(0, "bads")->elems.size(), 1u);
    EXPECT_EQ(c.get(0, "bads")->elems[0].text, "B");
    const ZorValue &p = *c.get(0, "projs");
    ASSERT_EQ(dims(p), (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(p.get(0, "data")->num, (std::vector<double>{0.5, -0.5}));
    EXPECT_EQ(c.get(0, "is_diag")->kind, ZorValue::kLogical);
    EXPECT_EQ(c.get(0, "is_diag")->value(), 0);
    EXPECT_EQ(c.get(0, "dim")->value(), 3);
    EXPECT_EQ(c.get(0, "eig")->num, (std::vector<double>{0.5, 1, 2}));
    // The vectors in their stored shape, one a row.
    const ZorValue &ev = *c.get(0, "eigvec");
    EXPECT_EQ(dims(ev), (std::vector<int64_t>{2, 3}));
    // The stored rows 1 2 3 and 4 5 6 read down the columns. Three eigenvalues with only two
    // vectors are accepted, so the reader does not demand equal counts.
    EXPECT_EQ(ev.num, (std::vector<double>{1, 4, 2, 5, 3, 6}));
    EXPECT_EQ(c.get(0, "method")->text, "empirical");
    EXPECT_EQ(c.get(0, "loglik")->value(), -12.5);
    EXPECT_TRUE(L.warnings.empty());
}

TEST(EngineReadCov, DiagonalCovarianceWithoutItsOptionalParts) {
    // Stored after a data covariance (kind 2) and a block without a kind,
    // which are passed over.
    FiffImage im;
    im.file_id();
    im.start(block::mne_cov);
    im.i32(tag::mne_cov_kind, 2);
    im.i32(tag::mne_cov_dim, 1);
    // Each of the three blocks has a diagonal of its own (9, 8 and 0.25), so a value from a block
    // that should be passed over would show in data.
    im.tag(tag::mne_cov_diag, type::float_, floats({9}));
    im.end(block::mne_cov);
    im.start(block::mne_cov);
    im.i32(tag::mne_cov_dim, 1);
    im.tag(tag::mne_cov_diag, type::float_, floats({8}));
    im.end(block::mne_cov);
    im.start(block::mne_cov);
    im.i32(tag::mne_cov_kind, 1);
    im.i32(tag::mne_cov_dim, 2);
    im.tag(tag::mne_cov_diag, type::float_, floats({0.25f, -0.0f}));
    im.tag(tag::mne_cov_eigenvalues, type::double_, doubles({1, 2}));   // without its vectors: not read
    im.end(block::mne_cov);
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(load("cov", im.bytes, &L, &err)) << err.message;
    const ZorValue &c = L.value;
    const ZorValue &d = *c.get(0, "data");
    // Only the first and last elements of the 2 x 2 matrix come from the file. This comparison
    // cannot tell -0 from 0, hence the sign check on element 3; unlike the triangle above, no
    // transpose is added that would turn it into +0.
    EXPECT_EQ(d.num, (std::vector<double>{0.25, 0, 0, 0}));
    EXPECT_TRUE(std::signbit(d.num[3]));   // the diagonal is placed as stored
    EXPECT_EQ(c.get(0, "is_diag")->value(), 1);
    // Absent names and bad channels are 1 x 0 cells, while absent projectors are 0 x 0; callers
    // that test the shape see the difference.
    EXPECT_EQ(dims(*c.get(0, "names")), (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(c.get(0, "names")->kind, ZorValue::kCell);
    // A missing count of degrees of freedom is given as -1, not as an empty value.
    EXPECT_EQ(c.get(0, "nfree")->value(), -1);
    EXPECT_EQ(dims(*c.get(0, "bads")), (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(dims(*c.get(0, "projs")), (std::vector<int64_t>{0, 0}));
    // The eigenvalues are in the file, yet eig is empty: the two parts of the decomposition are
    // given together or not at all.
    for (const char *none : {"eig", "eigvec", "loglik", "method"}) {
        EXPECT_EQ(dims(*c.get(0, none)), (std::vector<int64_t>{0, 0})) << none;
    }
    // The missing method keeps the char type, so it is an empty text rather than an empty matrix
    // of numbers.
    EXPECT_EQ(c.get(0, "method")->kind, ZorValue::kChar);
}

TEST(EngineReadCov, BrokenCovariancesAreNamedErrors) {
    // Each case rewrites one tag of full_cov (or leaves it out).
    auto with = [](int32_t kind, std::function<void(FiffImage &)> write) {
        // The inner function holds copies of kind and write. It answers false for the other kinds,
        // which then get their defaults, so each case differs from the good file in one tag.
        return full_cov([=](FiffImage &im, int32_t k) {
            if (k != kind) return false;
            write(im);
            return true;
        });
    };
    // Writes nothing but still counts as having written the tag, which keeps the default out.
    auto without = [&](int32_t kind) { return with(kind, [](FiffImage &) {}); };
    // The files whose message names a byte position are built ahead of the table, since the
    // expected text is made from the position in that very file.
    const Bytes half_dim = with(tag::mne_cov_dim, [](FiffImage &im) {
        im.tag(tag::mne_cov_dim, type::double_, doubles({2.5}));
    });
    const Bytes negative = with(tag::mne_cov_dim, [](FiffImage &im) { im.i32(tag::mne_cov_dim, -1); });
    // Six values are the right number for a 3 x 3 triangle, so it is the matrix type alone that
    // gets this tag refused.
    const Bytes as_matrix = with(tag::mne_cov, [](FiffImage &im) {
        im.tag(tag::mne_cov, kDenseFloat, cat(floats({1, 2, 3, 4, 5, 6}), ints({6, 1})));
    });
    // Again six elements, but characters: the element type is refused before the count could
    // matter.
    const Bytes as_text = with(tag::mne_cov, [](FiffImage &im) { im.str(tag::mne_cov, "abcdef"); });
    // The trailer says 1 x 1 x 2 and three dimensions, which agrees with the two values, so only
    // the number of dimensions is wrong.
    const Bytes three_d = with(tag::mne_cov_eigenvectors, [](FiffImage &im) {
        im.tag(tag::mne_cov_eigenvectors, kDenseFloat, cat(floats({1, 2}), ints({1, 1, 2, 3})));
    });
    // The tag is present with a payload of no bytes, which must be told apart from a missing kind:
    // the first is a broken structure, the second a block that is passed over.
    const Bytes empty_kind = with(tag::mne_cov_kind, [](FiffImage &im) { im.tag(tag::mne_cov_kind, type::int_, {}); });
    const Bytes full = full_cov();
    auto at = [](const Bytes &b, int32_t kind) { return std::to_string(pos_of(b, kind)); };
    // The messages stand here without the file name, which the loop below puts in front. In the
    // last case the four bytes cut off are the whole payload of the closing block end; that tag
    // takes 16 + 4 bytes, so it starts 20 before the full file's end and its header is still
    // complete.
    const struct {
        const char *what;
        Bytes file;
        const char *id;
        std::string message;
    } bad[] = {
        {"a data covariance only", with(tag::mne_cov_kind, [](FiffImage &im) { im.i32(tag::mne_cov_kind, 2); }),
         "zor:wrongKind", "the file holds a covariance matrix, not a noise covariance"},
        {"no kind", without(tag::mne_cov_kind), "zor:wrongKind",
         "the file holds a covariance matrix, not a noise covariance"},
        {"an empty kind", empty_kind, "zor:badStructure",
         "the covariance kind tag at byte " + at(empty_kind, tag::mne_cov_kind) + " holds no value"},
        {"no dimension", without(tag::mne_cov_dim), "zor:badStructure", "the covariance has no dimension"},
        {"half a dimension", half_dim, "zor:badStructure",
         "the covariance dimension tag at byte " + at(half_dim, tag::mne_cov_dim) + " holds 2.5, not a count"},
        {"a negative dimension", negative, "zor:badStructure",
         "the covariance dimension tag at byte " + at(negative, tag::mne_cov_dim) + " holds -1, not a count"},
        {"names for another dimension",
         with(tag::mne_row_names, [](FiffImage &im) { im.str(tag::mne_row_names, "A:B"); }), "zor:badStructure",
         "the covariance has 2 names for dimension 3"},
        {"a triangle short of a value",
         with(tag::mne_cov, [](FiffImage &im) { im.tag(tag::mne_cov, type::double_, doubles({1, 2, 3, 4, 5})); }),
         "zor:badStructure", "the covariance holds 5 values, not the lower triangle of 3 x 3"},
        {"a diagonal of another length",
         with(tag::mne_cov, [](FiffImage &im) { im.tag(tag::mne_cov_diag, type::float_, floats({1})); }),
         "zor:badStructure", "the diagonal covariance holds 1 values for dimension 3"},
        {"values as a matrix", as_matrix, "zor:badStructure",
         "the covariance at byte " + at(as_matrix, tag::mne_cov) + " is stored as a matrix (type " +
             std::to_string(kDenseFloat) + "), which is not read"},
        {"values as text", as_text, "zor:badStructure",
         "the tag of kind 3532 at byte " + at(as_text, tag::mne_cov) + " has type 10, not a number"},
        {"no matrix", without(tag::mne_cov), "zor:badStructure", "the covariance block holds no matrix"},
        {"eigenvectors in three dimensions", three_d, "zor:badStructure",
         "the covariance's eigenvectors at byte " + at(three_d, tag::mne_cov_eigenvectors) +
             " are not a 2-D matrix"},
        {"cut short", Bytes(full.begin(), full.end() - 4), "zor:truncated",
         "the file ends inside the tag of kind 105 at byte " + std::to_string(full.size() - 20) +
             " (0 of 4 payload bytes present, 4 bytes missing)"},
    };
    // Both the id and the full text are compared, so a change of wording in the reader has to be
    // made here too. The error is new for each case and cannot carry over from the one before.
    for (const auto &c : bad) {
        ZorLoad X;
        ZorEngineError err;
        ASSERT_FALSE(load("cov", c.file, &X, &err)) << c.what;
        EXPECT_EQ(err.id, c.id) << c.what;
        EXPECT_EQ(err.message, "x.fif: " + c.message) << c.what;
    }
}

TEST(EngineReadProj, ProjectorsOfAnyFileAndOfFilesCutShort) {
    // The first projector block counts, wherever it lies (here inside a
    // covariance block).
    const Bytes b = full_cov();
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(load("proj", b, &L, &err)) << err.message;
    ASSERT_EQ(dims(L.value), (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(L.value.get(0, "desc")->text, "ssp");
    EXPECT_EQ(L.value.get(0, "col_names")->elems[1].text, "C");
    EXPECT_TRUE(L.warnings.empty());
    // Cut after the projector block: the projectors and a warning.
    ZorLoad W;
    // The missing byte belongs to the end tag of the covariance block. The projector block was
    // closed before it, so the reader can give a result, with the loss told in a warning instead
    // of an error.
    ASSERT_TRUE(load("proj", Bytes(b.begin(), b.end() - 1), &W, &err)) << err.message;
    EXPECT_EQ(W.value.get(0, "data")->num, L.value.get(0, "data")->num);
    // Exactly one warning, asserted since its parts are read next.
    ASSERT_EQ(W.warnings.size(), 1u);
    EXPECT_EQ(W.warnings[0].first, "zor:truncated");
    EXPECT_NE(W.warnings[0].second.find("): its projectors are whole"), std::string::npos) << W.warnings[0].second;
    // A file without projectors has none; cut short, it is an error, as is
    // a cut that leaves the projector block open.
    FiffImage none;
    none.file_id();
    none.start(block::mne_events);
    none.i32(tag::mne_event_list, 0);
    none.end(block::mne_events);
    ZorLoad N;
    // An intact file without projectors succeeds with a 0 x 0 struct, so callers can take its size
    // without asking first whether there were any.
    ASSERT_TRUE(load("proj", none.bytes, &N, &err)) << err.message;
    EXPECT_EQ(N.value.kind, ZorValue::kStruct);
    EXPECT_EQ(dims(N.value), (std::vector<int64_t>{0, 0}));
    // The vectors' tag holds 20 bytes; the item's end tag follows.
    const long long item_end = pos_of(b, tag::proj_item_vectors) + 36 + 20;
    // item_end is past the vectors' tag (16 + 20 = 36 bytes) and the item's end tag (another 20).
    // Ten bytes more cut the following 16-byte header in two, so the item is complete but its
    // block is never closed. In the first case the lost byte leaves open whether projectors would
    // have followed.
    const struct {
        const char *what;
        Bytes file;
    } cut[] = {{"no projectors", Bytes(none.bytes.begin(), none.bytes.end() - 1)},
               {"the block left open", Bytes(b.begin(), b.begin() + item_end + 10)}};
    for (const auto &c : cut) {
        ZorLoad X;
        ASSERT_FALSE(load("proj", c.file, &X, &err)) << c.what;
        EXPECT_EQ(err.id, "zor:truncated") << c.what;
    }
}

}  // namespace
