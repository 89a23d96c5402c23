// The engine's source-space and forward-solution writers (engine/
// zor_write_source_spaces.h, zor_write_forward.h) through its MEX gateway
// and the project's host, whose indices are 32-bit (the gateway copies
// them): a volume and a surface space as blocks, tag by tag (the
// selection, the neighbour lists stored 0-based, the interpolator and the
// distances' upper triangle row-compressed), a forward solution's file
// (its MEG and EEG rows in their own blocks, sources by rows), and a table
// of faulty values, each refused with its message and nothing left made
// (the sanitized build runs these too).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "zor_fiff_kinds.h"
#include "zor_test_util.h"

namespace {

namespace T = zor_kind::tag;
namespace B = zor_kind::block;

// ---- Values as the toolbox's readers give them -------------------------------

// Doubles of `rows` rows, given column-major.
mxArray *num(std::vector<double> v, mwSize rows = 1) {
    // The length must be a multiple of rows, as the division drops a remainder: nine values with 3
    // rows make a 3 x 3 matrix. Zero rows are caught before the division, and num({}) gives a 1 x
    // 0 matrix, the empty value of the cases below.
    const mwSize cols = rows == 0 ? 0 : static_cast<mwSize>(v.size()) / rows;
    mxArray *a = mxCreateDoubleMatrix(rows, cols, mxREAL);
    // An empty array may have no data pointer, so nothing is copied for it.
    if (!v.empty()) std::memcpy(mxGetPr(a), v.data(), v.size() * sizeof(double));
    return a;
}
mxArray *logicals(std::vector<bool> v) {
    const mwSize dims[2] = {1, static_cast<mwSize>(v.size())};
    mxArray *a = mxCreateLogicalArray(2, dims);
    // Copied one by one because std::vector<bool> packs its elements into bits and has no array of
    // bools to copy from.
    for (size_t i = 0; i < v.size(); ++i) mxGetLogicals(a)[i] = v[i];
    return a;
}
// The cell takes over the arrays put into it: they go when it is destroyed, so one array must not
// be given to two cells nor be destroyed by the caller.
mxArray *cells(std::vector<mxArray *> v) {
    const mwSize dims[2] = {1, static_cast<mwSize>(v.size())};
    mxArray *c = mxCreateCellArray(2, dims);
    for (size_t i = 0; i < v.size(); ++i) mxSetCell(c, static_cast<mwIndex>(i), v[i]);
    return c;
}
// An m x n sparse matrix of the entries (row, column, value), given by
// columns, rows ascending.
mxArray *sparse(mwSize m, mwSize n, std::vector<std::tuple<int, int, double>> e) {
    // Entry p of the list becomes stored element p without any sorting, which is why the entries
    // have to come in column order already; a wrong order would make a matrix whose column starts
    // do not fit its elements.
    mxArray *a = mxCreateSparse(m, n, static_cast<mwSize>(e.size()), mxREAL);
    mwIndex *ir = mxGetIr(a), *jc = mxGetJc(a);
    for (mwSize j = 0; j <= n; ++j) jc[j] = 0;
    for (size_t p = 0; p < e.size(); ++p) {
        ir[p] = std::get<0>(e[p]);
        mxGetPr(a)[p] = std::get<2>(e[p]);
        // Counts each entry one place behind its column, so that the running sum below turns the
        // counts into column starts. For the interpolator, with entries in columns 0, 0 and 2, the
        // counts 0 2 0 1 become 0 2 2 3: column 1 is empty, and the last number is the total.
        ++jc[std::get<1>(e[p]) + 1];
    }
    for (mwSize j = 0; j < n; ++j) jc[j + 1] += jc[j];
    return a;
}
// A 1 x n struct array of these fields, element by element.
mxArray *structs(std::vector<const char *> fields, std::vector<std::vector<mxArray *>> elems) {
    // Each element needs one value per field, in the order of fields. A null value leaves that
    // field unset, which reads as empty; the other values pass into the struct's ownership.
    const mwSize dims[2] = {1, static_cast<mwSize>(elems.size())};
    mxArray *s = mxCreateStructArray(2, dims, static_cast<int>(fields.size()), fields.data());
    for (size_t k = 0; k < elems.size(); ++k)
        for (size_t f = 0; f < fields.size(); ++f)
            if (elems[k][f]) mxSetField(s, static_cast<mwIndex>(k), fields[f], elems[k][f]);
    return s;
}
mxArray *record(std::vector<std::pair<const char *, mxArray *>> f) {
    std::vector<const char *> names;
    std::vector<mxArray *> values;
    for (auto &p : f) {
        names.push_back(p.first);
        values.push_back(p.second);
    }
    // One element, so the result is a 1 x 1 struct; the vectors of names and values are needed
    // only during this call.
    return structs(names, {values});
}
// A transform from -> to moving by (x, 0, 0), and its inverse.
mxArray *trans(double from, double to, double x) {
    // The matrix is given by columns, so the move stands in the last four numbers, x first.
    return record({{"from", num({from})}, {"to", num({to})},
                   {"trans", num({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1}, 4)}});
}
// Only the 4 x 4 matrix, without from and to. For a pure move the inverse is the move negated, so
// trans(2001, 5, .1) goes with moved(-.1).
mxArray *moved(double x) { return num({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 0, 1}, 4); }

// The value lists in spaces() are matched to these names by position alone, so a field added or
// moved here must be added or moved in both lists there.
const std::vector<const char *> kSpaceFields = {
    "type", "np", "coord_frame", "rr", "nn", "inuse", "nuse", "id", "subject_his_id", "ntri", "tris", "nearest",
    "nearest_dist", "dist", "dist_limit", "shape", "src_mri_t", "vox_mri_t", "mri_ras_t", "mri_width", "mri_height",
    "mri_depth", "interpolator", "neighbor_vert", "seg_name"};

// A volume of three points on a 3 x 1 x 1 grid in an MRI of 2 x 2 x 1
// voxels, and a surface of one triangle with distances; `change` sets one
// field of one space before the array is made.
mxArray *spaces(int change_space = -1, const char *field = nullptr, mxArray *value = nullptr) {
    // The parts have to agree with one another, or the writer refuses the volume for a reason the
    // test did not intend: nuse 2 is the number of true marks in inuse, the interpolator has 2 * 2
    // * 1 = 4 rows and 3 columns for the points, and there is one neighbour list per point.
    // Neighbours are numbered from 1, with 0 for none. The nulls are the fields only a surface
    // has.
    std::vector<mxArray *> vol = {
        mxCreateString("vol"), num({3}), num({5}), num({0, .1, .2, 0, 0, 0, .01, .01, .01}, 3),
        num({0, 0, 0, 0, 0, 0, 1, 1, 1}, 3), logicals({true, false, true}), num({2}), nullptr, nullptr, nullptr,
        nullptr, nullptr, nullptr, nullptr, nullptr, num({3, 1, 1}), trans(2001, 5, .1), trans(2002, 5, .2),
        trans(5, 2002, .3), num({2}), num({2}), num({1}),
        sparse(4, 3, {{0, 0, 0.5}, {1, 0, 0.25}, {3, 2, 1.0}}), cells({num({2, 0}), num({1, 3}), num({2})}),
        mxCreateString("seg")};
    // Here inuse is given as doubles where the volume has logicals, so both forms go through the
    // writer. The distances are symmetric, each pair of points entered twice, while the file keeps
    // one of the two. The list stops at dist_limit, the last field a surface has.
    std::vector<mxArray *> surf = {
        mxCreateString("surf"), num({3}), num({5}), num({0, 1, 0, 0, 0, 1, 0, 0, 0}, 3),
        num({0, 0, 0, 0, 0, 0, 1, 1, 1}, 3), num({1, 1, 0}), num({2}), num({101}), mxCreateString("sub"),
        num({1}), num({1, 2, 3}), num({1, 1, 3}), num({0, .1, 0}),
        sparse(3, 3, {{1, 0, .01}, {0, 1, .01}, {2, 1, .02}, {1, 2, .02}}), num({.05})};
    // Fills up with nulls to the volume's length, since structs() reads a value for each field of
    // every element.
    surf.resize(vol.size(), nullptr);
    std::vector<std::vector<mxArray *>> both = {vol, surf};
    // change_space counts from 0, though the messages count spaces from 1, and field must be one
    // of kSpaceFields for the value to be used.
    if (field) {
        for (size_t f = 0; f < kSpaceFields.size(); ++f)
            if (std::strcmp(kSpaceFields[f], field) == 0) {
                // The old value is not yet owned by a struct, so it has to be destroyed here;
                // otherwise nothing would free it after it is replaced.
                if (both[change_space][f]) mxDestroyArray(both[change_space][f]);
                both[change_space][f] = value;
            }
    }
    return structs(kSpaceFields, both);
}
// One cell element per space in the order of spaces(), each move the negative of the volume's .1,
// .2 and .3. The surface has no transforms and gets an empty element.
mxArray *space_inverses() {
    return cells({record({{"src_mri_t", moved(-.1)}, {"vox_mri_t", moved(-.2)}, {"mri_ras_t", moved(-.3)}}),
                  num({})});
}

// ---- The tags read back ------------------------------------------------------------

struct Tag {
    int32_t kind, type;
    std::vector<uint8_t> payload;
    // Joins four bytes, highest first. The top byte is made unsigned before the shift, because as
    // an int a value of 128 or more would be shifted into the sign bit. k counts words, not bytes,
    // and must lie within the payload.
    int32_t word(size_t k) const {
        return static_cast<int32_t>(static_cast<uint32_t>(payload[4 * k]) << 24 | payload[4 * k + 1] << 16 |
                                    payload[4 * k + 2] << 8 | payload[4 * k + 3]);
    }
    // Takes the bits of the word as a float; converting the integer's value would give a different
    // number.
    float real(size_t k) const {
        const uint32_t u = static_cast<uint32_t>(word(k));
        float f;
        std::memcpy(&f, &u, 4);
        return f;
    }
    // Payloads here often hold floats followed by int32 words; from is the number of leading words
    // to leave out, so only the integer part is compared.
    std::vector<int32_t> words(size_t from = 0) const {
        std::vector<int32_t> w;
        for (size_t k = from; k < payload.size() / 4; ++k) w.push_back(word(k));
        return w;
    }
};

// Reads the tags as one gapless run by their sizes; the fourth header word is not looked at.
std::vector<Tag> tags_of(const std::vector<uint8_t> &b, size_t at = 0) {
    std::vector<Tag> out;
    auto be = [&](size_t p) {
        return static_cast<int32_t>(static_cast<uint32_t>(b[p]) << 24 | b[p + 1] << 16 | b[p + 2] << 8 | b[p + 3]);
    };
    while (at + 16 <= b.size()) {
        Tag t{be(at), be(at + 4), {}};
        const size_t n = static_cast<size_t>(be(at + 8));
        // An oversized payload is reported as a failure and then ends the loop, since copying it
        // would read past the buffer. The function returns a value, so a fatal assertion cannot be
        // used here.
        EXPECT_LE(at + 16 + n, b.size());
        if (at + 16 + n > b.size()) break;
        t.payload.assign(b.begin() + static_cast<long>(at) + 16, b.begin() + static_cast<long>(at + 16 + n));
        out.push_back(std::move(t));
        at += 16 + n;
    }
    // The last tag must end exactly at the end of the bytes; a remainder too short for a header is
    // a failure as well.
    EXPECT_EQ(at, b.size());
    return out;
}

// The kinds of the tags, a block start or end as the block's kind, negated
// for an end.
std::vector<int32_t> kinds_of(const std::vector<Tag> &tags) {
    // The sign lets one flat list show the nesting: a block of kind 100 with one tag of kind 7 in
    // it reads 100, 7, -100.
    std::vector<int32_t> k;
    for (const Tag &t : tags) {
        if (t.kind == T::block_start) k.push_back(t.word(0));
        else if (t.kind == T::block_end) k.push_back(-t.word(0));
        else k.push_back(t.kind);
    }
    return k;
}
// nth counts only tags of the wanted kind, from 0, because the decrement is reached only when the
// kind matches. The result refers into tags, which must outlive it.
const Tag &find(const std::vector<Tag> &tags, int32_t kind, int nth = 0) {
    for (const Tag &t : tags)
        if (t.kind == kind && nth-- == 0) return t;
    // Static, so that the reference stays valid after a failed search has returned.
    static const Tag none{0, 0, {}};
    ADD_FAILURE() << "no tag of kind " << kind;
    return none;
}

std::vector<uint8_t> bytes_of(const mxArray *a) { return zt::values<uint8_t>(a); }

TEST(EngineWriteAnatomy, SourceSpaceBlocksTagByTag) {
    zt::Args a;
    auto s = [&](const char *t) -> const mxArray * { return a.own(mxCreateString(t)); };
    // The first text chooses the command; the second and fifth are the names that messages use for
    // the spaces and for their inverses, and the last is the file's name in those messages. No
    // file is written: the blocks come back as bytes.
    auto r = zorhost::call(zt::engine_entry(), 1,
                           {s("mne_blocks"), s("src"), a.own(spaces()), a.own(space_inverses()), s("src"), s("x.fif")});
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<Tag> tags = tags_of(bytes_of(r.out(0)));
    // The whole sequence for both spaces, volume first. Fields left null have no tag, so the
    // volume has no id and no triangles, and the surface no grid and no parent MRI block. Of the
    // volume's three transforms the first stands in the space itself and the other two inside the
    // MRI block.
    const std::vector<int32_t> want = {
        B::mne_source_space, T::mne_source_space_type, T::mne_coord_frame, T::mne_source_space_npoints,
        T::mne_source_space_points, T::mne_source_space_normals, T::mne_source_space_selection,
        T::mne_source_space_nuse, T::mne_source_space_nneighbors, T::mne_source_space_neighbors, T::coord_trans,
        T::mne_source_space_voxel_dims, B::mne_parent_mri_file, T::coord_trans, T::coord_trans,
        T::mne_source_space_interpolator, T::mri_width, T::mri_height, T::mri_depth, -B::mne_parent_mri_file,
        T::comment, -B::mne_source_space,
        B::mne_source_space, T::mne_source_space_type, T::mne_source_space_id, T::subj_his_id, T::mne_coord_frame,
        T::mne_source_space_npoints, T::mne_source_space_points, T::mne_source_space_normals,
        T::mne_source_space_selection, T::mne_source_space_nuse, T::mne_source_space_ntri,
        T::mne_source_space_triangles, T::mne_source_space_nearest, T::mne_source_space_nearest_dist,
        T::mne_source_space_dist, T::mne_source_space_dist_limit, -B::mne_source_space};
    // Asserted because the searches below pick tags by their count, which means something only if
    // the sequence is right.
    ASSERT_EQ(kinds_of(tags), want);
    EXPECT_EQ(find(tags, T::mne_source_space_selection).words(), (std::vector<int32_t>{1, 0, 1}));
    EXPECT_EQ(find(tags, T::mne_source_space_selection, 1).words(), (std::vector<int32_t>{1, 1, 0}));
    // The lists {2, 0}, {1, 3} and {2} are stored as their lengths and then all in one row, each
    // number less one, so the 0 for no neighbour becomes -1.
    EXPECT_EQ(find(tags, T::mne_source_space_nneighbors).words(), (std::vector<int32_t>{2, 2, 1}));
    EXPECT_EQ(find(tags, T::mne_source_space_neighbors).words(), (std::vector<int32_t>{1, -1, 0, 2, 1}));
    // Points by rows, then the trailer [3 np 2].
    const Tag &rr = find(tags, T::mne_source_space_points);
    // Nine coordinates and three trailer words. The second point is (.1, 0, .01), so its x is
    // float 3 and its z float 5; stored by columns, float 3 would be 0.
    EXPECT_EQ(rr.payload.size(), 4u * 12);
    EXPECT_EQ(rr.real(3), 0.1f);
    EXPECT_EQ(rr.real(5), 0.01f);
    EXPECT_EQ(rr.words(9), (std::vector<int32_t>{3, 3, 2}));
    // The interpolator by rows: values 0.5, 0.25, 1 in columns 0, 0, 2, row
    // starts 0 1 2 2 3, then nnz 3, 4 rows, 3 columns, 2.
    const Tag &in = find(tags, T::mne_source_space_interpolator);
    // The type carries both the row-compressed layout and the element type, which a reader needs
    // to find where the values end.
    EXPECT_EQ(in.type, zor_kind::type::matrix_rcs | zor_kind::type::float_);
    EXPECT_EQ(in.real(0), 0.5f);
    EXPECT_EQ(in.real(1), 0.25f);
    EXPECT_EQ(in.real(2), 1.0f);
    // Row 2 has no entry, so its start is repeated in the row starts; there is one more start than
    // there are rows.
    EXPECT_EQ(in.words(3), (std::vector<int32_t>{0, 0, 2, 0, 1, 2, 2, 3, 3, 4, 3, 2}));
    // The distances' upper triangle: (0, 1) and (1, 2).
    const Tag &d = find(tags, T::mne_source_space_dist);
    EXPECT_EQ(d.real(0), 0.01f);
    EXPECT_EQ(d.real(1), 0.02f);
    // After the two values come their columns 1 and 2, the row starts 0 1 2 2 (the last row is
    // empty), then 2 entries, 3 rows, 3 columns and 2 dimensions. The mirrored entries (1, 0) and
    // (2, 1) are gone.
    EXPECT_EQ(d.words(2), (std::vector<int32_t>{1, 2, 0, 1, 2, 2, 2, 3, 3, 2}));
    // Point numbers 1, 1, 3 become 0-based.
    EXPECT_EQ(find(tags, T::mne_source_space_nearest).words(), (std::vector<int32_t>{0, 0, 2}));
    const Tag &limit = find(tags, T::mne_source_space_dist_limit);
    EXPECT_EQ(limit.real(0), 0.05f);
    EXPECT_EQ(limit.word(1), 1);   // the trailer of a vector: [1 1]
    // A transform with the host's inverse: from, to, rotation, move, then
    // the inverse's.
    const Tag &t = find(tags, T::coord_trans);
    // Words 0 and 1 are the frames, followed by 9 floats of rotation and 3 of move, then the same
    // 12 for the inverse. The x of the move is thus at 2 + 9, and the inverse's 12 words later.
    EXPECT_EQ(t.word(0), 2001);
    EXPECT_EQ(t.real(2 + 9), 0.1f);
    EXPECT_EQ(t.real(2 + 12 + 9), -0.1f);
}

TEST(EngineWriteAnatomy, FaultySpacesAreRefusedAndNothingIsMade) {
    struct Case {
        int space;
        const char *field;
        // A function rather than an array, so that each bad value is made only when its case runs
        // and can be handed to the struct that will own it.
        mxArray *(*value)();
        const char *text;
    };
    // Each case spoils one field and leaves the rest valid. Note the two ranges of point numbers:
    // nearest takes 1..3 and refuses 0, while the neighbour lists take 0..3 because 0 means no
    // neighbour there. The inuse case has valid marks but three of them, against a nuse of 2, and
    // the transform case lacks its to.
    const Case cases[] = {
        {1, "type", [] { return mxCreateString("cortex"); }, "src(2).type must be 'surf', 'vol' or 'discrete'"},
        {0, "rr", [] { return num({0, 0, 0, 0, 0, 0}, 3); }, "src(1).rr must be a real 3 x 3 matrix"},
        {1, "tris", [] { return num({1, 2, 4}); }, "src(2).tris must be a 1 x 3 matrix of point numbers (1..3)"},
        {1, "nearest", [] { return num({1, 0, 3}); }, "src(2).nearest must hold a point number (1..3)"},
        {1, "dist", [] { return sparse(3, 2, {}); }, "src(2).dist must be a real 3 x 3 sparse matrix"},
        {1, "dist_limit", [] { return num({}); }, "src(2).dist_limit must be a number when src(2).dist is given"},
        {0, "inuse", [] { return logicals({true, true, true}); }, "src(1).nuse is 2 but src(1).inuse marks 3 points"},
        {0, "interpolator", [] { return num({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, 4); },
         "src(1).interpolator must be a real 4 x 3 sparse matrix"},
        {0, "neighbor_vert", [] { return cells({num({2}), num({})}); }, "src(1).neighbor_vert must be a cell of 3 lists"},
        {0, "neighbor_vert", [] { return cells({num({2}), mxCreateString("x"), num({1})}); },
         "src(1).neighbor_vert{2} must hold point numbers (0..3)"},
        {0, "neighbor_vert", [] { return cells({num({2}), num({}), num({4})}); },
         "src(1).neighbor_vert{3} must hold point numbers (0..3)"},
        {0, "vox_mri_t", [] { return record({{"from", num({1})}, {"trans", num({1})}}); },
         "src(1).vox_mri_t must be a transform"},
        {0, "shape", [] { return num({3, 1}); }, "src(1).shape must be the grid's three dimensions"},
        {0, "mri_depth", [] { return num({1.5}); }, "src(1).mri_depth must be a whole number"},
    };
    for (const Case &c : cases) {
        zt::Args a;
        auto s = [&](const char *t) -> const mxArray * { return a.own(mxCreateString(t)); };
        const std::vector<const mxArray *> args = {s("mne_blocks"), s("src"), a.own(spaces(c.space, c.field, c.value())),
                                                   a.own(space_inverses()), s("src"), s("x.fif")};
        // Counted after the arguments are made, so a difference after the call can only come from
        // arrays that the call itself made and left behind.
        const long before = zorhost::live_arrays();
        auto r = zorhost::call(zt::engine_entry(), 1, args);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.id, "zor:badArgument") << c.text;
        // Searched for rather than compared whole, since the message has the gateway's own prefix
        // in front, seen in the last check of this test.
        EXPECT_NE(r.message.find(std::string("x.fif: ") + c.text), std::string::npos) << r.message;
        EXPECT_EQ(zorhost::live_arrays(), before) << c.text;
    }
    // A volume without the host's inverses of its transforms.
    zt::Args a;
    // The inverses are named inv.src here, unlike in the other calls, so the message shows that
    // the writer blames the argument with the inverses and not the space, whose own fields are all
    // valid.
    auto r = zorhost::call(zt::engine_entry(), 1,
                           {a.own(mxCreateString("mne_blocks")), a.own(mxCreateString("src")), a.own(spaces()),
                            a.own(cells({})), a.own(mxCreateString("inv.src")), a.own(mxCreateString("x.fif"))});
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.message, "fiff_engine: x.fif: the inverse of inv.src(1).src_mri_t is missing");
}

// ---- A forward solution's file -------------------------------------------------------

// An info of channels of these kinds (MEG 1, EEG 2) named C0, C1, ...
mxArray *info_of(const std::vector<int> &kinds) {
    // The names are stored twice, in ch_names and in each channel's ch_name, and the two must
    // agree; logno and scanno count from 1.
    const mwSize n = static_cast<mwSize>(kinds.size());
    std::vector<mxArray *> names;
    const char *ch[] = {"ch_name", "logno", "kind", "range", "cal", "coil_type", "loc", "unit", "unit_mul", "scanno"};
    const mwSize dims[2] = {1, n};
    mxArray *chs = mxCreateStructArray(2, dims, 10, ch);
    for (mwSize k = 0; k < n; ++k) {
        const std::string name = "C" + std::to_string(k);
        names.push_back(mxCreateString(name.c_str()));
        mxSetField(chs, k, "ch_name", mxCreateString(name.c_str()));
        // These eight numbers follow the order of the names in f, not the order of the struct's
        // fields; loc is set apart because it is a vector of 12.
        const double v[] = {static_cast<double>(k + 1), static_cast<double>(kinds[k]), 1, 1, 1, 112, 0,
                            static_cast<double>(k + 1)};
        const char *f[] = {"logno", "kind", "range", "cal", "coil_type", "unit", "unit_mul", "scanno"};
        for (int j = 0; j < 8; ++j) mxSetField(chs, k, f[j], num({v[j]}));
        mxSetField(chs, k, "loc", num(std::vector<double>(12, 0.0)));
    }
    return record({{"nchan", num({static_cast<double>(n)})}, {"sfreq", num({1})}, {"ch_names", cells(names)},
                   {"chs", chs}, {"dev_head_t", trans(1, 4, .4)}});
}

// A file that cannot be opened gives no bytes, which the test then notices as an empty list of
// tags.
std::vector<uint8_t> file_bytes(const std::string &path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

TEST(EngineWriteAnatomy, ForwardSolutionRowsByKindSourcesByRows) {
    // Rows EEG, MEG, MEG of a free-orientation solution over the two spaces
    // (four points in use: 12 columns): the MEG block holds rows 2 and 3
    // (npoints before nchan), the EEG block row 1 (nchan first), each
    // column's rows together.
    zt::Args a;
    auto s = [&](const char *t) -> const mxArray * { return a.own(mxCreateString(t)); };
    mxArray *src_all = spaces();
    // Three rows, one per channel, and 4 points times 3 orientations = 12 columns.
    std::vector<double> sol(3 * 12);
    // All 36 values differ, and halves this small are exact as floats, so a value in the wrong
    // place cannot pass unnoticed. Row r of column c holds 3c + r + 0.5, both counted from 0.
    for (size_t i = 0; i < sol.size(); ++i) sol[i] = static_cast<double>(i) + 0.5;
    // A new array at each call, since the last check needs the same solution with other channel
    // kinds. Its src is left empty, as the spaces are passed to the gateway as an argument of
    // their own.
    auto forward = [&](const std::vector<int> &kinds) {
        return a.own(record({{"sol", num(sol, 3)},
                             {"ch_names", cells({mxCreateString("C0"), mxCreateString("C1"), mxCreateString("C2")})},
                             {"nsource", num({4})},
                             {"source_ori", mxCreateString("free")},
                             {"coord_frame", num({4})},
                             {"mri_head_t", trans(5, 4, .5)},
                             {"src", num({})},
                             {"info", info_of(kinds)}}));
    };
    const mxArray *fwd = forward({2, 1, 1}), *info = a.own(info_of({2, 1, 1}));
    // Each move is the negative of the one in the matching transform: .5 in mri_head_t of the
    // solution and .4 in dev_head_t of the info.
    const mxArray *inverses = a.own(record({{"mri_head_t", moved(-.5)}, {"meg_head_t", moved(-.4)},
                                            {"rcond", num({1})}, {"src", space_inverses()}}));
    const mxArray *id = a.own(record({{"version", num({65540})}, {"machid", num({1, 2})}, {"secs", num({0})},
                                      {"usecs", num({0})}}));
    // A writable array, since mkdtemp puts the name it chose in place of the X's.
    char folder[] = "/tmp/zor_fwd_testXXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/x-fwd.fif";
    const mxArray *head = a.bytes({}), *tail = a.bytes({});
    auto r = zorhost::call(zt::engine_entry(), 1,
                           {s("write"), s("forward"), s(file.c_str()), head, tail, a.scalar(-1), s(""), fwd, info,
                            a.own(src_all), inverses, id, s("sync"), a.scalar(0)});
    ASSERT_TRUE(r.ok) << r.message;
    const std::vector<Tag> tags = tags_of(file_bytes(file));
    // Removed as soon as the bytes are in memory, so failed checks further down leave no file
    // behind; the folder can be removed only once it is empty.
    std::remove(file.c_str());
    ::rmdir(folder);
    const std::vector<int32_t> k = kinds_of(tags);
    ASSERT_FALSE(k.empty());
    // Nothing was given as head or tail, so the forward block is the entire file.
    EXPECT_EQ(k.front(), B::mne);
    EXPECT_EQ(k.back(), -B::mne);
    // The solution blocks: MEG first.
    const Tag &meg = find(tags, T::mne_forward_solution), &eeg = find(tags, T::mne_forward_solution, 1);
    std::vector<float> want_meg, want_eeg;
    // In column 0 the EEG row has 0.5 and the MEG rows 1.5 and 2.5; in column 1 they are 3.5, then
    // 4.5 and 5.5. The inner loop runs over rows, which keeps the two MEG values of one column
    // side by side as in the file.
    for (int c = 0; c < 12; ++c) {
        want_eeg.push_back(static_cast<float>(sol[c * 3 + 0]));
        for (int row : {1, 2}) want_meg.push_back(static_cast<float>(sol[c * 3 + row]));
    }
    for (size_t i = 0; i < want_meg.size(); ++i) EXPECT_EQ(meg.real(i), want_meg[i]) << i;
    for (size_t i = 0; i < want_eeg.size(); ++i) EXPECT_EQ(eeg.real(i), want_eeg[i]) << i;
    // Behind the 2 * 12 = 24 floats: 2 channels as the fast dimension, 12 source columns, two
    // dimensions.
    EXPECT_EQ(meg.words(24), (std::vector<int32_t>{2, 12, 2}));
    // Only the names of the MEG rows, in the order of those rows, so C0 is not among them.
    EXPECT_EQ(find(tags, T::mne_col_names).payload, (std::vector<uint8_t>{'C', '1', ':', 'C', '2'}));
    EXPECT_EQ(find(tags, T::mne_included_methods).word(0), 1);
    EXPECT_EQ(find(tags, T::mne_included_methods, 1).word(0), 2);
    // nchan, npoints in the EEG block's order; npoints first in the MEG's.
    size_t at_meg = 0, at_eeg = 0;
    // Index 0 serves as "not yet found", which works because the first tag is the start of the
    // outer block and can never be one of these. The first match goes to at_meg and the later one
    // to at_eeg.
    for (size_t i = 0; i < tags.size(); ++i) {
        if (tags[i].kind == T::mne_included_methods) (at_meg == 0 ? at_meg : at_eeg) = i;
    }
    // The offsets are fixed places behind the methods tag, so a tag added between them in the
    // writer shifts these four checks.
    EXPECT_EQ(tags[at_meg + 3].kind, T::mne_source_space_npoints);
    EXPECT_EQ(tags[at_meg + 4].kind, T::nchan);
    EXPECT_EQ(tags[at_eeg + 3].kind, T::nchan);
    EXPECT_EQ(tags[at_eeg + 4].kind, T::mne_source_space_npoints);

    // A row of a channel that is neither: refused before the file is made.
    r = zorhost::call(zt::engine_entry(), 1,
                      {s("write"), s("forward"), s(file.c_str()), head, tail, a.scalar(-1), s(""), forward({2, 3, 1}),
                       a.own(info_of({2, 3, 1})), a.own(spaces()), inverses, id});
    // Kind 3 is given to C1 both in the solution's own info and in the separate one. The temporary
    // folder is already gone, so a writer that tried to create the file first would fail with
    // another message than the one expected here.
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.message.find("x-fwd.fif: fwd.sol has a row for C1, which is neither a MEG nor an EEG channel"),
              std::string::npos)
        << r.message;
}

}  // namespace
