// The engine's anatomy readers (zor_read_bem.cpp, zor_read_source_spaces.cpp,
// zor_anat.h) on small hand-made files: normals computed for a surface
// stored without them, distances made symmetric as the host adds sparse
// matrices, and hostile counts, indices and shapes, each refused with the
// words of the toolbox's readers (the sanitized suite runs these too).
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "zor_open.h"
#include "zor_readers.h"
#include "zor_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// These codes go into the type slot of the tags that `file` and `volume` write. A wrong code is
// itself test input: the last hostile case stores the space's type as kString and expects a
// refusal that quotes type 10.
constexpr int32_t kInt = 3, kFloat = 4, kString = 10;
// The low byte repeats the element code above, 4 for floats and 3 for ints, and the high bits mark
// a matrix. Errors print the whole code in decimal, so kDenseFloat appears as 1073741828 in an
// expected message below.
constexpr int32_t kDenseFloat = 0x40000004, kDenseInt = 0x40000003, kSparseCols = 0x40100004;

// The cast keeps the bit pattern, so negative values such as -4 or INT32_MIN reach the reader as
// the same signed number.
Bytes ints(const std::vector<int32_t> &v) {
    Bytes b;
    for (int32_t x : v) zt::FiffImage::put32(b, static_cast<uint32_t>(x));
    return b;
}
Bytes floats(const std::vector<float> &v) {
    Bytes b;
    for (float x : v) zt::FiffImage::putf(b, x);
    return b;
}
// A dense matrix payload: the values row by row, then the dimensions
// innermost first and their count.
Bytes matrix(const Bytes &values, std::vector<int32_t> dims) {
    Bytes b = values;
    const int32_t nd = static_cast<int32_t>(dims.size());
    // `dims` is given as rows, then columns, and written backwards: {4, 3} becomes 3, 4, then the
    // count 2. The index is signed so that the loop can end below zero. Nothing compares the
    // dimensions with the number of values, which is left to the caller.
    for (int k = nd - 1; k >= 0; --k) zt::FiffImage::put32(b, static_cast<uint32_t>(dims[static_cast<size_t>(k)]));
    zt::FiffImage::put32(b, static_cast<uint32_t>(nd));
    return b;
}
// A sparse matrix stored by columns: values, row indices, column pointers,
// then nnz, nrow, ncol, 2.
Bytes sparse_cols(const std::vector<float> &v, const std::vector<int32_t> &rows, const std::vector<int32_t> &ptr,
                  int32_t nrow, int32_t ncol) {
    // Only nnz is derived, from `v`; `rows` should be as long as `v`, and `ptr` should hold ncol +
    // 1 offsets. With ptr {0, 2, 3, 3, 5}, column 0 owns entries 0 and 1, column 1 owns entry 2,
    // column 2 is empty and column 3 owns entries 3 and 4.
    Bytes b = floats(v);
    for (const Bytes &part : {ints(rows), ints(ptr), ints({static_cast<int32_t>(v.size()), nrow, ncol, 2})})
        b.insert(b.end(), part.begin(), part.end());
    return b;
}

// One tag to be written, with its payload already encoded by the helpers above. Nothing ties
// `type` to the payload, which lets a case pair them wrongly on purpose.
struct Tag {
    int32_t kind, type;
    Bytes payload;
};
using Tags = std::vector<Tag>;

// A file: the id, then blocks nested as `kinds` lists them (outermost
// first) around the tags; *at gets each tag's byte position.
Bytes file(const std::vector<int32_t> &kinds, const Tags &tags, std::vector<int32_t> *at = nullptr) {
    zt::FiffImage im;
    im.file_id();
    for (int32_t k : kinds) im.tag(104, kInt, ints({k}));
    for (const Tag &t : tags) {
        const int32_t p = im.tag(t.kind, t.type, t.payload);
        // Only the content tags are recorded, not the block tags around them, so (*at)[i] is the
        // position of tags[i].
        if (at) at->push_back(p);
    }
    // Blocks close innermost first, the reverse of how they opened. The decrement inside the
    // condition lets an unsigned index count down through 0 without wrapping into the body.
    for (size_t k = kinds.size(); k-- > 0;) im.tag(105, kInt, ints({kinds[k]}));
    return im.bytes;
}

// Opens the bytes as if they were a file and runs the reader called `what`. The && stops at the
// first failure, so `err` describes either the opening or the reading. `what` must be a name that
// zor_FindReader knows, because its result is dereferenced at once. The last part of the path is
// what error messages start with.
bool load(const char *what, const Bytes &b, ZorLoad *out, ZorEngineError *err) {
    ZorOpenFile f;
    return zor_OpenBytes("/d/x.fif", reinterpret_cast<const char *>(b.data()), static_cast<int64_t>(b.size()), false,
                         INT32_MAX, &f, err) &&
           zor_LoadOpened(*zor_FindReader(what), f, out, err);
}

// Returns a reference into `s`, so `s` must outlive it. A missing field is recorded as a failure,
// and the static empty value then gives the caller something valid to refer to while the test goes
// on.
const ZorValue &field(const ZorValue &s, int64_t e, const char *name) {
    const ZorValue *v = s.get(e, name);
    EXPECT_NE(v, nullptr) << name;
    static const ZorValue none;
    return v ? *v : none;
}

std::vector<int64_t> shape(const ZorValue &v) { return std::vector<int64_t>(v.dims.begin(), v.dims.end()); }

// The corners of a tetrahedron (cm) and its four faces, wound outward.
const std::vector<float> kCorners = {0, 0, 0, 0.01f, 0, 0, 0, 0.01f, 0, 0, 0, 0.01f};
// Corner numbers are 1-based, three to a face. The first face, 1 3 2, lies in the plane z = 0, and
// its edges y and x give the cross product -z, which points out of the solid.
const std::vector<int32_t> kFaces = {1, 3, 2, 1, 2, 4, 1, 4, 3, 2, 3, 4};

// `np` is only the stated vertex count; the matrix keeps its four corners, so a caller can make
// the two disagree. The triangle count follows `faces`. The hostile cases replace tags by index,
// so this order matters: 0 vertex count, 1 triangle count, 2 vertices, 3 triangles.
Tags surface(int32_t np, const std::vector<int32_t> &faces) {
    return {{3103, kInt, ints({np})},
            {3104, kInt, ints({static_cast<int32_t>(faces.size() / 3)})},
            {3105, kDenseFloat, matrix(floats(kCorners), {4, 3})},
            {3106, kDenseInt, matrix(ints(faces), {static_cast<int32_t>(faces.size() / 3), 3})}};
}

TEST(EngineAnatomy, NormalsOfASurfaceStoredWithoutThem) {
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(load("bem", file({310, 311}, surface(4, kFaces)), &L, &err)) << err.message;
    const ZorValue &s = L.value;
    ASSERT_EQ(shape(s), (std::vector<int64_t>{1, 1}));
    // Defaults where the file holds nothing: id -1, conductivity 1, MRI frame.
    EXPECT_EQ(field(s, 0, "id").value(), -1);
    EXPECT_EQ(field(s, 0, "sigma").value(), 1);
    EXPECT_EQ(field(s, 0, "coord_frame").value(), 5);
    // The kind is checked as well, since a plain numeric 0 would also pass the value check on the
    // next line.
    EXPECT_EQ(field(s, 0, "normals_stored").kind, ZorValue::kLogical);
    EXPECT_EQ(field(s, 0, "normals_stored").value(), 0);
    const ZorValue &tris = field(s, 0, "tris");
    // The file stores faces row by row and the result runs down the columns: first corners 1 1 1
    // 2, then second corners 3 2 4 3, then third corners 2 4 3 4.
    ASSERT_EQ(shape(tris), (std::vector<int64_t>{4, 3}));
    EXPECT_EQ(tris.num, (std::vector<double>{1, 1, 1, 2, 3, 2, 4, 3, 2, 4, 3, 4}));   // column-major, 1-based
    // The corner at the origin sums three faces, of normals -x, -y and -z;
    // every corner's normal points away from the centre.
    const ZorValue &nn = field(s, 0, "nn"), &rr = field(s, 0, "rr");
    ASSERT_EQ(shape(nn), (std::vector<int64_t>{4, 3}));
    // The three unit normals sum to (-1, -1, -1), whose length is the square root of 3, so each
    // component becomes -1/sqrt(3) after scaling. Vertex 0 has its components at indices 0, 4 and
    // 8.
    const double third = -1 / std::sqrt(3.0);
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(nn.num[static_cast<size_t>(4 * c)], third, 1e-15);
    for (int v = 0; v < 4; ++v) {
        double len = 0, out = 0;
        for (int c = 0; c < 3; ++c) {
            const size_t k = static_cast<size_t>(4 * c + v);
            len += nn.num[k] * nn.num[k];
            // 0.0025 is the centre on each axis, the mean of 0, 0.01, 0 and 0. A positive dot
            // product with the offset from it means that the normal points outward.
            out += nn.num[k] * (rr.num[k] - 0.0025);
        }
        EXPECT_NEAR(len, 1, 1e-15) << v;
        EXPECT_GT(out, 0) << v;
    }
}

TEST(EngineAnatomy, DistancesAreTheStoredTriangleMadeSymmetric) {
    // Points 1, 2, 4 in use. Stored: (1,1) 0.5, (1,2) 0.25, (2,1) -0.25
    // (which cancels (1,2) in the sum, and is dropped), (1,4) 2, (3,4) 1.
    const Tags space = {{3518, kInt, ints({3})},
                        {3512, kInt, ints({4})},
                        {3506, kInt, ints({5})},
                        {3510, kDenseFloat, matrix(floats(kCorners), {4, 3})},
                        {3511, kDenseFloat, matrix(floats(std::vector<float>(12, 0.5f)), {4, 3})},
                        {3513, kInt, ints({1, 1, 0, 1})},
                        {3514, kInt, ints({3})},
                        {3599, kSparseCols, sparse_cols({0.5f, -0.25f, 0.25f, 2, 1}, {0, 1, 0, 0, 2}, {0, 2, 3, 3, 5}, 4, 4)},
                        {3600, kDenseFloat, matrix(floats({0.05f}), {1})}};
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(load("source_spaces", file({351}, space), &L, &err)) << err.message;
    const ZorValue &s = field(L.value, 0, "src");
    ASSERT_EQ(shape(s), (std::vector<int64_t>{1, 1}));
    // The selection 1 1 0 1 marks points 1, 2 and 4, and vertno gives them 1-based.
    EXPECT_EQ(field(s, 0, "vertno").num, (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(shape(field(s, 0, "inuse")), (std::vector<int64_t>{4, 1}));
    const ZorValue &d = field(s, 0, "dist");
    ASSERT_EQ(d.kind, ZorValue::kSparse);
    ASSERT_EQ(shape(d), (std::vector<int64_t>{4, 4}));
    // The expected matrix is the stored one plus its transpose. The diagonal 0.5 doubles to 1,
    // 0.25 and -0.25 cancel and leave no entry, and 2 and 1 each appear on both sides. By column:
    // rows 0 and 3 with 1 and 2; nothing; row 3 with 1; rows 0 and 2 with 2 and 1. Row indices
    // here are 0-based.
    EXPECT_EQ(d.jc, (std::vector<int64_t>{0, 2, 2, 3, 5}));
    EXPECT_EQ(d.ir, (std::vector<int64_t>{0, 3, 3, 0, 2}));
    EXPECT_EQ(d.num, (std::vector<double>{1, 2, 1, 2, 1}));
    // The limit was stored as a float, so the expected value is the float widened to double; the
    // literal 0.05 is a different double.
    EXPECT_EQ(field(s, 0, "dist_limit").num, (std::vector<double>{static_cast<double>(0.05f)}));
    // Parts the file does not hold are empty; the environment is ''.
    EXPECT_EQ(shape(field(s, 0, "nearest")), (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(shape(field(s, 0, "tris")), (std::vector<int64_t>{0, 3}));
    EXPECT_EQ(field(field(L.value, 0, "env"), 0, "working_dir").kind, ZorValue::kChar);
}

// A volume space (4 points) with its parent-MRI block; `more` adds to the
// space's own tags.
Bytes volume(const Tags &more, std::vector<int32_t> *at = nullptr) {
    // These five tags take indices 0 to 4 of `at`, so the first tag of `more` is index 5, the
    // number that some cases below give as their `tag`.
    Tags t = {{3518, kInt, ints({2})},
              {3512, kInt, ints({4})},
              {3506, kInt, ints({5})},
              {3510, kDenseFloat, matrix(floats(kCorners), {4, 3})},
              {3511, kDenseFloat, matrix(floats(kCorners), {4, 3})}};
    t.insert(t.end(), more.begin(), more.end());
    zt::FiffImage im;
    im.file_id();
    im.tag(104, kInt, ints({351}));
    for (const Tag &x : t) {
        const int32_t p = im.tag(x.kind, x.type, x.payload);
        if (at) at->push_back(p);
    }
    // This block sits inside the space's block but after its tags. `file` cannot build that, since
    // it puts every tag inside the innermost block. Its tags are not added to `at`.
    im.tag(104, kInt, ints({353}));
    im.tag(2010, kInt, ints({2}));
    im.tag(105, kInt, ints({353}));
    im.tag(105, kInt, ints({351}));
    return im.bytes;
}

TEST(EngineAnatomy, HostileCountsIndicesAndShapesAreNamedErrors) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<int32_t> at;
    struct Case {
        const char *what;
        std::function<Bytes(std::vector<int32_t> *)> make;
        // Must be a valid index even when the message names no position, because the loop below
        // checks and reads at[tag] for every case; such cases use 0.
        size_t tag;   // the tag whose position the message names
        // Used as a printf format with one int argument, so it may hold at most one %d, and a
        // literal percent sign would have to be doubled.
        const char *message;   // "%d" stands for that position
        bool bem = false;      // read as BEM surfaces, else as source spaces
    };
    // The tags are captured by value because the returned function runs later, in the loop, when
    // the argument is long gone.
    auto bem = [](Tags t) { return [t](std::vector<int32_t> *at) { return file({310, 311}, t, at); }; };
    // Takes the tags by value, so replacing tag `k` leaves the shared `tet` intact for the other
    // cases.
    auto with = [](Tags t, size_t k, Tag x) {
        t[k] = std::move(x);
        return t;
    };
    const Tags tet = surface(4, kFaces);
    const Case cases[] = {
        {"a count past any matrix", bem(with(tet, 0, {3103, kFloat, floats({1e30f})})), 2,
         "the vertex matrix at byte %d is [4 3], not 1e+30 x 3", true},
        {"a negative count", bem(with(tet, 0, {3103, kInt, ints({-4})})), 2, "the vertex matrix at byte %d is [4 3], not -4 x 3", true},
        {"a count that is not whole", bem(with(tet, 0, {3103, kFloat, floats({4.5f})})), 2,
         "the vertex matrix at byte %d is [4 3], not 4.5 x 3", true},
        {"a count that is NaN", bem(with(tet, 0, {3103, kFloat, floats({nan})})), 0,
         "the number of vertices tag at byte %d holds NaN", true},
        {"a count without a value", bem(with(tet, 0, {3103, kInt, {}})), 0,
         "the number of vertices tag at byte %d holds no value", true},
        {"a matrix of three dimensions", bem(with(tet, 2, {3105, kDenseFloat, matrix(floats(kCorners), {1, 4, 3})})), 2,
         "the vertex matrix at byte %d is [1 4 3], not 4 x 3", true},
        {"a corner past the int range", bem(surface(4, {1, 3, 2, 1, 2, 2147483647, 1, 4, 3, 2, 3, 4})), 0,
         "a triangle of surface -1 names a vertex outside 1..4", true},
        {"a corner below one", bem(surface(4, {1, 3, 2, 1, 2, INT32_MIN, 1, 4, 3, 2, 3, 4})), 0,
         "a triangle of surface -1 names a vertex outside 1..4", true},
        {"a corner that is not whole",
         bem(with(tet, 3, {3106, kDenseFloat, matrix(floats({1, 3, 2, 1, 2, 4, 1, 4, 3, 2, 3, 3.5f}), {4, 3})})), 0,
         "a triangle of surface -1 names a vertex outside 1..4", true},
        {"an open surface without normals", bem(surface(4, {1, 3, 2, 1, 2, 4, 2, 3, 4})), 0,
         "surface -1 has no stored normals and topological defects: 3 of 4 vertices are corners of fewer than three "
         "triangles", true},
        {"a type that is not whole", [](std::vector<int32_t> *at) { return file({351}, {{3518, kFloat, floats({2.5f})}}, at); },
         0, "the source space at byte 36 has an unknown type (2.5)"},
        {"a selection of other length", [](std::vector<int32_t> *at) { return volume({{3513, kInt, ints({1, 1})}, {3514, kInt, ints({2})}}, at); },
         0, "the source selection holds 2 entries for 4 points"},
        {"a nearest point past the points",
         [](std::vector<int32_t> *at) {
             // Three of the entries are within the 4 points, so the last alone causes the refusal.
             // It is the largest int32, where adding one in 32 bits would overflow.
             return volume({{3515, kInt, ints({0, 1, 2, 2147483647})}, {3516, kDenseFloat, matrix(floats({0, 0, 0, 0}), {4})}}, at);
         },
         0, "the nearest-point data of a source space do not fit its 4 points"},
        {"distances as a dense matrix",
         [](std::vector<int32_t> *at) {
             return volume({{3599, kDenseFloat, matrix(floats({1}), {1})}, {3600, kDenseFloat, matrix(floats({1}), {1})}}, at);
         },
         5, "the tag of kind 3599 at byte %d is not a sparse matrix (type 1073741828)"},
        {"distances of other dimensions",
         [](std::vector<int32_t> *at) {
             // The matrix is consistent in itself, with six column pointers for five columns, so
             // only its width disagrees with the 4 points.
             return volume({{3599, kSparseCols, sparse_cols({1}, {0}, {0, 1, 1, 1, 1, 1}, 4, 5)},
                            {3600, kDenseFloat, matrix(floats({1}), {1})}},
                           at);
         },
         0, "the distance matrix of a source space is 4 x 5 for 4 points"},
        {"neighbour counts past the lists",
         [](std::vector<int32_t> *at) {
             // The counts add up to 2147483648, one more than an int32 can hold, so the message
             // also shows that the sum is taken in a wider type. In the next case -1, 2, 1 and 1
             // add up to exactly the 3 entries present, so comparing the total alone would accept
             // it.
             return volume({{3594, kInt, ints({2147483647, 0, 0, 1})}, {3595, kInt, ints({1, 2, 3})}}, at);
         },
         0, "the neighbour lists of a volume source space hold 3 entries, not 2147483648"},
        {"a negative neighbour count",
         [](std::vector<int32_t> *at) { return volume({{3594, kInt, ints({-1, 2, 1, 1})}, {3595, kInt, ints({1, 2, 3})}}, at); },
         0, "the neighbour lists of a volume source space hold 3 entries, not 3"},
        {"a transform too short for its record",
         [](std::vector<int32_t> *at) { return volume({{222, 35, ints({1, 2, 3})}}, at); }, 5,
         "the coordinate transformation tag at byte %d holds 12 bytes, fewer than the 104 of its record"},
        {"no parent MRI block",
         [](std::vector<int32_t> *at) {
             // Built with `file` because `volume` always adds the parent block. With zero points
             // the matrices have no values but still carry their dimensions, 0 x 3.
             return file({351}, {{3518, kInt, ints({2})}, {3512, kInt, ints({0})}, {3506, kInt, ints({5})},
                                 {3510, kDenseFloat, matrix({}, {0, 3})}, {3511, kDenseFloat, matrix({}, {0, 3})}},
                         at);
         },
         0, "a volume source space lacks its parent MRI block"},
        {"text as a number",
         [](std::vector<int32_t> *at) { return file({351}, {{3518, kString, Bytes{'s', 'u', 'r', 'f'}}}, at); }, 0,
         "the tag of kind 3518 at byte %d has type 10, not a number"},
    };
    for (const Case &c : cases) {
        // The builders append to `at`, so positions left from the previous case would shift every
        // index.
        at.clear();
        const Bytes b = c.make(&at);
        ASSERT_LT(c.tag, at.size()) << c.what;
        char want[256];
        // Must come after `make`, which fills in the positions. When the message has no %d, the
        // extra argument is ignored.
        std::snprintf(want, sizeof want, c.message, at[c.tag]);
        ZorLoad L;
        ZorEngineError err;
        // An assertion rather than an expectation: if a hostile file loads, the whole test stops
        // here, since `err` would have nothing to compare.
        ASSERT_FALSE(load(c.bem ? "bem" : "source_spaces", b, &L, &err)) << c.what;
        EXPECT_EQ(err.id, "zor:badStructure") << c.what;
        EXPECT_EQ(err.message, std::string("x.fif: ") + want) << c.what;
    }
}

TEST(EngineAnatomy, VolumeGridPartsAsTheToolboxGivesThem) {
    // The counts 2, 0, 1, 0 add up to the three entries 1, -1, 3 and say how many belong to each
    // point in turn.
    Bytes b = volume({{3596, kInt, ints({2, 2, 1})}, {3594, kInt, ints({2, 0, 1, 0})}, {3595, kInt, ints({1, -1, 3})}});
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(load("source_spaces", b, &L, &err)) << err.message;
    const ZorValue &s = field(L.value, 0, "src");
    EXPECT_EQ(field(s, 0, "type").text, "vol");
    EXPECT_EQ(field(s, 0, "shape").num, (std::vector<double>{2, 2, 1}));
    // The width is the value 2 that `volume` writes in the parent block. No height is written
    // there, so that field comes back empty.
    EXPECT_EQ(field(s, 0, "mri_width").value(), 2);
    EXPECT_EQ(shape(field(s, 0, "mri_height")), (std::vector<int64_t>{0, 0}));
    // One list a point, 1-based, 0 for a neighbour outside the grid.
    const ZorValue &nv = field(s, 0, "neighbor_vert");
    ASSERT_EQ(nv.kind, ZorValue::kCell);
    ASSERT_EQ(shape(nv), (std::vector<int64_t>{4, 1}));
    // Point 1 takes the entries 1 and -1. Adding one makes them 2 and 0, which is how the outside
    // marker -1 becomes 0. Point 2 takes none and gets a 1 x 0 row, and point 3 takes the 3, which
    // becomes 4.
    EXPECT_EQ(nv.elems[0].num, (std::vector<double>{2, 0}));
    EXPECT_EQ(shape(nv.elems[1]), (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(nv.elems[2].value(), 4);
    EXPECT_EQ(shape(field(s, 0, "interpolator")), (std::vector<int64_t>{0, 0}));
}

}  // namespace
