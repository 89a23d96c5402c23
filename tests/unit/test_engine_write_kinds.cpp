// The annotation, fiducial, BEM and BEM-solution writers of the engine
// (engine/zor_write_kinds.h) through the MEX gateway and the project's
// host, where the sanitizers see them: a solution matrix large enough to be
// encoded on several threads, of doubles, singles and another class, and a
// packed one, stored as numpy stores the array; values that must be
// refused before anything is written; and the tag list's filled tags
// (engine/zor_write_small.h) that carry them.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zor_call.h"
#include "zor_test_util.h"
#include "zor_write_small.h"

namespace {

namespace K = zor_kind;

uint32_t be32(const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}
uint32_t float_bits(float f) {
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

std::vector<uint8_t> file_bytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The byte position of the first tag of `kind` in a file of whole tags, or
// the file's size.
size_t find_tag(const std::vector<uint8_t> &b, uint32_t kind) {
    size_t at = 0;
    while (at + 16 <= b.size() && be32(b, at) != kind) at += 16 + be32(b, at + 8);
    return at + 16 <= b.size() ? at : b.size();
}

using zt::Folder;

mxArray *structs(mwSize m, mwSize n, std::vector<const char *> fields) {
    const mwSize d[2] = {m, n};
    return mxCreateStructArray(2, d, static_cast<int>(fields.size()), fields.data());
}
mxArray *cells(mwSize m, mwSize n) {
    const mwSize d[2] = {m, n};
    return mxCreateCellArray(2, d);
}

class Writes : public ::testing::Test {
   protected:
    zt::Args a;
    const mxArray *s(const char *t) { return a.own(mxCreateString(t)); }
    mxArray *num(mxClassID cls, mwSize m, mwSize n, const std::vector<double> &v) {
        mxArray *x = mxCreateNumericMatrix(m, n, cls, mxREAL);
        for (size_t i = 0; i < v.size(); ++i) {
            switch (cls) {
                case mxDOUBLE_CLASS: static_cast<double *>(mxGetData(x))[i] = v[i]; break;
                case mxSINGLE_CLASS: static_cast<float *>(mxGetData(x))[i] = static_cast<float>(v[i]); break;
                case mxINT16_CLASS: static_cast<int16_t *>(mxGetData(x))[i] = static_cast<int16_t>(v[i]); break;
                default: static_cast<int32_t *>(mxGetData(x))[i] = static_cast<int32_t>(v[i]); break;
            }
        }
        return x;
    }
    // One surface of np vertices (finite positions), one triangle, and the
    // field `extra` where given (set by the caller).
    mxArray *surface(mwSize np, const char *extra = nullptr, std::vector<double> tris = {1, 2, 3}) {
        std::vector<const char *> f = {"id", "sigma", "coord_frame", "rr", "tris"};
        if (extra) f.push_back(extra);
        mxArray *st = structs(1, 1, f);
        mxSetField(st, 0, "id", num(mxDOUBLE_CLASS, 1, 1, {1}));
        mxSetField(st, 0, "sigma", num(mxDOUBLE_CLASS, 1, 1, {0.3}));
        mxSetField(st, 0, "coord_frame", num(mxDOUBLE_CLASS, 1, 1, {5}));
        std::vector<double> rr(3 * np);
        for (size_t i = 0; i < rr.size(); ++i) rr[i] = 0.001 * static_cast<double>(i % 97);
        mxSetField(st, 0, "rr", num(mxDOUBLE_CLASS, np, 3, rr));
        mxSetField(st, 0, "tris", num(mxINT32_CLASS, 1, 3, tris));
        return st;
    }
    mxArray *solution(mxArray *surfs, mxArray *S, const char *solver) {
        mxArray *b = a.own(structs(1, 1, {"surfs", "solution", "solver"}));
        mxSetField(b, 0, "surfs", surfs);
        mxSetField(b, 0, "solution", S);
        mxSetField(b, 0, "solver", mxCreateString(solver));
        return b;
    }
    // The call that writes `values` with the writer `what` as `file`.
    std::vector<const mxArray *> write_call(const char *what, const std::string &file,
                                            std::vector<const mxArray *> values) {
        std::vector<const mxArray *> args = {s("write"), s(what), s(file.c_str()), a.bytes({}), a.bytes({}),
                                             a.scalar(-1), s("")};
        args.insert(args.end(), values.begin(), values.end());
        args.push_back(s("sync"));
        args.push_back(a.scalar(0));
        return args;
    }
    zorhost::CallResult write(const char *what, const std::string &file, std::vector<const mxArray *> values) {
        return zorhost::call(zt::engine_entry(), 1, write_call(what, file, values));
    }
    // A refused write: its message, with no array of the call's left alive.
    std::string refused(const char *what, const std::string &file, const mxArray *value) {
        const std::vector<const mxArray *> args = write_call(what, file, {value});
        const long before = zorhost::live_arrays();
        std::string message;
        {
            auto r = zorhost::call(zt::engine_entry(), 1, args);
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.id, "zor:badArgument") << r.message;
            message = r.message;
        }
        EXPECT_EQ(zorhost::live_arrays(), before) << message;
        return message;
    }
};

TEST_F(Writes, SolutionStoredRowMajorAsFloats) {
    Folder dir;
    // 1200 x 1200 values: encoded on several threads.
    const mwSize n = 1200;
    std::vector<double> v(n * n);
    for (size_t i = 0; i < v.size(); ++i) v[i] = std::sin(0.001 * static_cast<double>(i)) * 1e-3 + static_cast<double>(i % 7);
    struct Case {
        const char *file;
        mxClassID cls;
    };
    const Case cases[] = {{"/a-bem-sol.fif", mxDOUBLE_CLASS}, {"/b-bem-sol.fif", mxSINGLE_CLASS},
                          {"/c-bem-sol.fif", mxINT16_CLASS}};
    for (const Case &c : cases) {
        {
            auto r = write("bem_solution", dir.path + c.file,
                           {solution(surface(n), num(c.cls, n, n, v), "mne")});
            ASSERT_TRUE(r.ok) << c.file << ": " << r.message;
        }
        const std::vector<uint8_t> b = file_bytes(dir.path + c.file);
        const size_t at = find_tag(b, K::tag::bem_pot_solution);
        ASSERT_LT(at, b.size()) << c.file;
        EXPECT_EQ(be32(b, at + 4), static_cast<uint32_t>(K::type::matrix | K::type::float_));
        ASSERT_EQ(be32(b, at + 8), 4 * n * n + 12);
        ASSERT_LE(at + 16 + 4 * n * n + 12, b.size());
        int wrong = 0;
        for (mwSize i = 0; i < n; ++i)
            for (mwSize j = 0; j < n; ++j) {
                const double x = v[j * n + i];   // row i, column j of the host's matrix
                const float want = c.cls == mxDOUBLE_CLASS ? static_cast<float>(x)
                                   : c.cls == mxSINGLE_CLASS ? static_cast<float>(x)
                                                             : static_cast<float>(static_cast<int16_t>(x));
                wrong += be32(b, at + 16 + 4 * (i * n + j)) != float_bits(want);
            }
        EXPECT_EQ(wrong, 0) << c.file;
        const size_t trailer = at + 16 + 4 * n * n;
        EXPECT_EQ(be32(b, trailer), n);
        EXPECT_EQ(be32(b, trailer + 4), n);
        EXPECT_EQ(be32(b, trailer + 8), 2u);
    }
    // A packed solution (OpenMEEG's): its values in the host's order, then
    // the length and 1.
    const mwSize np = 4, packed = np * (np + 1) / 2;
    std::vector<double> p(packed);
    for (size_t i = 0; i < p.size(); ++i) p[i] = 0.5 + static_cast<double>(i);
    {
        auto r = write("bem_solution", dir.path + "/d-bem-sol.fif",
                       {solution(surface(np), num(mxDOUBLE_CLASS, packed, 1, p), "openmeeg")});
        ASSERT_TRUE(r.ok) << r.message;
    }
    const std::vector<uint8_t> b = file_bytes(dir.path + "/d-bem-sol.fif");
    const size_t at = find_tag(b, K::tag::bem_pot_solution);
    ASSERT_LT(at + 16 + 4 * packed + 8, b.size() + 1);
    ASSERT_EQ(be32(b, at + 8), 4 * packed + 8);
    for (mwSize i = 0; i < packed; ++i)
        EXPECT_EQ(be32(b, at + 16 + 4 * i), float_bits(static_cast<float>(p[i]))) << i;
    EXPECT_EQ(be32(b, at + 16 + 4 * packed), packed);
    EXPECT_EQ(be32(b, at + 20 + 4 * packed), 1u);
    // The description names the solver.
    const size_t d = find_tag(b, K::tag::comment);
    ASSERT_LT(d, b.size());
    EXPECT_EQ(std::string(b.begin() + static_cast<long>(d) + 16, b.begin() + static_cast<long>(d) + 16 + be32(b, d + 8)),
              "{\"solver\": \"openmeeg\"}");
}

TEST_F(Writes, RefusedBeforeAByteIsWritten) {
    Folder dir;
    const std::string file = dir.path + "/x.fif";
    auto cell = [&](std::vector<mxArray *> e) {
        mxArray *c = cells(1, e.size());
        for (size_t k = 0; k < e.size(); ++k) mxSetCell(c, k, e[k]);
        return c;
    };
    auto annotations = [&](mxArray *onset, mxArray *duration, mxArray *description, mxArray *names) {
        std::vector<const char *> f = {"onset", "duration", "description"};
        if (names) f.push_back("ch_names");
        mxArray *st = a.own(structs(1, 1, f));
        mxSetField(st, 0, "onset", onset);
        mxSetField(st, 0, "duration", duration);
        mxSetField(st, 0, "description", description);
        if (names) mxSetField(st, 0, "ch_names", names);
        return st;
    };
    // A cell element never set (a null cell), a name cell holding a number,
    // more names than annotations.
    mxArray *holes = cells(1, 2);
    mxSetCell(holes, 0, mxCreateString("a"));
    const mxArray *bad_ann[] = {
        annotations(num(mxDOUBLE_CLASS, 1, 2, {1, 2}), num(mxDOUBLE_CLASS, 1, 2, {0, 0}), holes, nullptr),
        annotations(num(mxDOUBLE_CLASS, 1, 1, {1}), num(mxDOUBLE_CLASS, 1, 1, {0}), cell({mxCreateString("a")}),
                    cell({cell({num(mxDOUBLE_CLASS, 1, 1, {3})})})),
        annotations(num(mxDOUBLE_CLASS, 1, 1, {1}), num(mxDOUBLE_CLASS, 1, 1, {NAN}), cell({mxCreateString("a")}),
                    nullptr),
        annotations(num(mxDOUBLE_CLASS, 0, 0, {}), cells(0, 0), cells(0, 0), nullptr),
    };
    for (const mxArray *x : bad_ann) {
        const std::string m = refused("annotations", file, x);
        EXPECT_EQ(m.rfind("fiff_engine: x.fif: annotations.", 0), 0u) << m;
    }
    // An empty struct array of surfaces, a triangle past the vertices, a
    // vertex count of two values, normals of a surface of other rows.
    mxArray *none = structs(0, 1, {});
    mxArray *past = surface(3, nullptr, {1, 2, 4});
    mxArray *two = surface(3, "np");
    mxSetField(two, 0, "np", num(mxDOUBLE_CLASS, 1, 2, {3, 3}));
    mxArray *nn = surface(3, "nn");
    mxSetField(nn, 0, "nn", num(mxSINGLE_CLASS, 2, 3, {1, 0, 0, 1, 0, 0}));
    struct Case {
        const mxArray *surfs;
        const char *says;
    };
    const Case bad_bem[] = {{a.own(none), "surfs must be a struct array of surfaces with id, sigma, coord_frame, rr and tris"},
                            {a.own(past), "surfs(1).tris must be an n x 3 matrix of vertex numbers in 1..3"},
                            {a.own(two), "surfs(1).np is 3, but rr has 3 rows"},
                            {a.own(nn), "surfs(1).nn must be [] or a 3 x 3 matrix of finite normals"}};
    for (const Case &c : bad_bem) EXPECT_EQ(refused("bem", file, c.surfs), std::string("fiff_engine: x.fif: ") + c.says);
    // A solution one row short, one of another class.
    const Case bad_sol[] = {
        {solution(surface(3), num(mxDOUBLE_CLASS, 2, 3, {1, 2, 3, 4, 5, 6}), "mne"),
         "bem.solution must be a real matrix of 3 x 3 for these surfaces"},
        {solution(surface(3), cells(3, 3), "mne"),
         "bem.solution must be a real matrix of 3 x 3 for these surfaces"}};
    for (const Case &c : bad_sol)
        EXPECT_EQ(refused("bem_solution", file, c.surfs), std::string("fiff_engine: x.fif: ") + c.says);
    EXPECT_NE(access(file.c_str(), F_OK), 0) << "a refused value left a file";
}

TEST(TagList, FilledTagsAmongPlainOnesAndRefusedWhenTooLarge) {
    int fills = 0;
    ZorTagList t;
    t.start(K::block::bem);
    t.add_filled(K::tag::bem_pot_solution, K::type::float_, 8, [&fills](uint8_t *out) {
        ++fills;
        for (int k = 0; k < 8; ++k) out[k] = static_cast<uint8_t>(0xA0 + k);
    });
    ZorTagList inner;
    inner.add_text(K::tag::comment, "ab");
    inner.add_filled(K::tag::bem_approx, K::type::int_, 4, [&fills](uint8_t *out) {
        ++fills;
        std::memset(out, 7, 4);
    });
    t.append(inner);
    t.end(K::block::bem);
    const uint8_t head[3] = {1, 2, 3}, tail[2] = {9, 9};
    const std::vector<uint8_t> b = t.bytes("x.fif", head, 3, tail, 2);
    // head, start (20), filled (16 + 8), text (16 + 2), filled (16 + 4),
    // end (20), tail
    ASSERT_EQ(b.size(), 3u + 20 + 24 + 18 + 20 + 20 + 2);
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 3), std::vector<uint8_t>({1, 2, 3}));
    EXPECT_EQ(be32(b, 3), static_cast<uint32_t>(K::tag::block_start));
    EXPECT_EQ(be32(b, 23), static_cast<uint32_t>(K::tag::bem_pot_solution));
    EXPECT_EQ(be32(b, 31), 8u);
    EXPECT_EQ(b[39], 0xA0);
    EXPECT_EQ(b[46], 0xA7);
    EXPECT_EQ(be32(b, 47), static_cast<uint32_t>(K::tag::comment));
    EXPECT_EQ(std::string(b.begin() + 63, b.begin() + 65), "ab");
    EXPECT_EQ(be32(b, 65), static_cast<uint32_t>(K::tag::bem_approx));
    EXPECT_EQ(be32(b, 81), 0x07070707u);
    EXPECT_EQ(be32(b, 85), static_cast<uint32_t>(K::tag::block_end));
    EXPECT_EQ(b[105], 9);
    EXPECT_EQ(b[106], 9);
    EXPECT_EQ(fills, 2);
    // A payload past a tag's int32 size is refused before anything is made.
    ZorTagList big;
    big.add_int(K::tag::bem_approx, 2);
    big.add_filled(K::tag::bem_pot_solution, K::type::float_, int64_t(1) << 31, [&fills](uint8_t *) { ++fills; });
    try {
        big.bytes("x.fif");
        ADD_FAILURE() << "a 2 GB payload was encoded";
    } catch (const ZorCallError &e) {
        EXPECT_EQ(e.id, "zor:badArgument");
        EXPECT_NE(e.message.find("x.fif: a value of tag kind 3110 cannot be written"), std::string::npos) << e.message;
    }
    EXPECT_EQ(fills, 2);
}

}  // namespace
