// The engine's forward-solution reader (engine/zor_read_forward.cpp, with
// the source spaces of zor_anat.h) on small forward files built here:
// the solution's layout and its MEG and EEG parts joined, what is left to
// the host (a transform to invert, the source spaces to move, a solution
// left in the file), and hostile files refused in the host's own words;
// and the named matrices of zor_mne_parts.h as the inverse reader takes
// them, in the file's precision, from memory or read from the file straight
// into place.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "zor_fiff_kinds.h"
#include "zor_info_kinds.h"
#include "zor_mne_parts.h"
#include "zor_open.h"
#include "zor_readers.h"
#include "zor_test_util.h"

namespace {

using namespace zor_kind;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kChInfoStruct = 30;
constexpr int32_t kDenseFloat = type::matrix | type::float_;

Bytes ints(std::initializer_list<int32_t> v) {
    Bytes b;
    for (int32_t x : v) zt::FiffImage::put32(b, static_cast<uint32_t>(x));
    return b;
}

// One part of a forward solution: its method (1 MEG, 2 EEG), channels
// and the stored matrix (source components x channels, value
// base + 10 * component + channel), and a gradient of `grad_cols`
// columns (none for 0).
struct PartSpec {
    int32_t method;
    std::vector<std::string> chans;
    float base;
    int32_t grad_cols = 0;
    int32_t grad_trailer_dims = 2;   // 1: stored as one dimension, which is no solution matrix
    int32_t sol_trailer_dims = 2;
};

// The forward of the tests: one discrete source space of three points (x
// summing below zero, points 1 and 3 in use) in MRI coordinates, free
// orientation in head coordinates, an MRI-to-head transform, two channel
// records (one bad channel of the file, one that is not), and the parts.
struct FwdSpec {
    std::vector<PartSpec> parts = {{1, {"MEG 1", "MEG 2"}, 100}, {2, {"EEG 1"}, 200}};
    int32_t mri_from = coord::mri, mri_to = coord::head;
    int32_t src_frame = coord::mri, fwd_frame = coord::head;
    int32_t ori = 2;              // free
    float nsource = 2;            // stored as a float when not whole
    int32_t ncomp = 6;            // stored source components of each part
};

struct Image : zt::FiffImage {
    void start(int32_t b) { tag(tag::block_start, type::int_, ints({b})); }
    void end(int32_t b) { tag(tag::block_end, type::int_, ints({b})); }
    void i32(int32_t kind, int32_t v) { tag(kind, type::int_, ints({v})); }
    void str(int32_t kind, const std::string &s) { tag(kind, type::string, Bytes(s.begin(), s.end())); }
    void floats(int32_t kind, int32_t type, const std::vector<float> &v, const Bytes &trailer) {
        Bytes b;
        for (float x : v) putf(b, x);
        b.insert(b.end(), trailer.begin(), trailer.end());
        tag(kind, type, b);
    }
    void trans(int32_t from, int32_t to) {
        Bytes r = ints({from, to});
        for (float x : {1.f, 0.f, 0.f, 0.f, 1.f, 0.f, 0.f, 0.f, 1.f, 0.01f, 0.02f, 0.03f}) putf(r, x);
        for (int k = 0; k < 12; ++k) putf(r, 0);
        tag(tag::coord_trans, type::coord_trans_struct, r);
    }
    void channel(const std::string &name, int32_t kind, int32_t scanno) {
        Bytes r = ints({scanno, scanno, kind});
        for (float x : {1.f, 1.f}) putf(r, x);
        put32(r, 3012);
        for (int k = 0; k < 12; ++k) putf(r, 0);
        put32(r, 112);
        put32(r, 0);
        Bytes nm(16, 0);
        std::memcpy(nm.data(), name.data(), std::min<size_t>(name.size(), 15));
        r.insert(r.end(), nm.begin(), nm.end());
        tag(tag::ch_info, kChInfoStruct, r);
    }
    // A named matrix of rows x cols floats, stored by rows, value(r, c).
    void named(int32_t kind, int32_t rows, int32_t cols, const std::string &col_names,
               const std::function<float(int32_t, int32_t)> &value, int32_t trailer_dims = 2) {
        start(block::mne_named_matrix);
        i32(tag::mne_nrow, rows);
        i32(tag::mne_ncol, cols);
        str(tag::mne_col_names, col_names);
        std::vector<float> v;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) v.push_back(value(r, c));
        floats(kind, kDenseFloat, v, trailer_dims == 2 ? ints({cols, rows, 2}) : ints({rows * cols, 1}));
        end(block::mne_named_matrix);
    }
};

std::string joined(const std::vector<std::string> &names) {
    std::string s;
    for (const std::string &n : names) s += (s.empty() ? "" : ":") + n;
    return s;
}

Bytes forward_file(const FwdSpec &o) {
    Image f;
    f.file_id();
    f.start(block::mne_parent_mri_file);
    f.str(tag::mne_file_name, "mri.fif");
    f.trans(o.mri_from, o.mri_to);
    f.end(block::mne_parent_mri_file);
    f.start(block::mne_parent_meas_file);
    f.channel("MEG 1", ch::meg, 1);
    f.channel("EEG 1", ch::eeg, 2);
    f.trans(coord::device, coord::head);
    f.start(block::mne_bad_channels);
    f.str(tag::mne_ch_name_list, "EEG 1:XYZ 9");
    f.end(block::mne_bad_channels);
    f.end(block::mne_parent_meas_file);
    f.start(block::mne_source_space);
    f.i32(tag::mne_source_space_type, 3);
    f.i32(tag::mne_source_space_npoints, 3);
    f.i32(tag::mne_coord_frame, o.src_frame);
    f.floats(tag::mne_source_space_points, kDenseFloat, {-0.5f, 0, 0, 0.25f, 1, 0, 0, 0, 1}, ints({3, 3, 2}));
    f.floats(tag::mne_source_space_normals, kDenseFloat, {0, 0, 1, 0, 0, 1, 0, 0, 1}, ints({3, 3, 2}));
    f.i32(tag::mne_source_space_nuse, 2);
    f.tag(tag::mne_source_space_selection, type::int_, ints({1, 0, 1}));
    f.end(block::mne_source_space);
    for (const PartSpec &p : o.parts) {
        f.start(block::mne_forward_solution);
        f.i32(tag::mne_included_methods, p.method);
        f.i32(tag::mne_source_orientation, o.ori);
        f.i32(tag::mne_coord_frame, o.fwd_frame);
        const int32_t whole = static_cast<int32_t>(o.nsource);
        if (o.nsource == whole) f.i32(tag::mne_source_space_npoints, whole);
        else f.floats(tag::mne_source_space_npoints, type::float_, {o.nsource}, {});
        f.i32(tag::nchan, static_cast<int32_t>(p.chans.size()));
        const float base = p.base;
        f.named(tag::mne_forward_solution, o.ncomp, static_cast<int32_t>(p.chans.size()), joined(p.chans),
                [base](int32_t r, int32_t c) { return base + 10.f * static_cast<float>(r) + static_cast<float>(c); },
                p.sol_trailer_dims);
        if (p.grad_cols > 0)
            f.named(tag::mne_forward_solution_grad, p.grad_cols, static_cast<int32_t>(p.chans.size()), "",
                    [base](int32_t r, int32_t c) { return -base - static_cast<float>(r + c); }, p.grad_trailer_dims);
        f.end(block::mne_forward_solution);
    }
    return f.bytes;
}

bool load(const Bytes &b, ZorLoad *out, ZorEngineError *err) {
    ZorOpenFile f;
    return zor_OpenBytes("/d/x-fwd.fif", reinterpret_cast<const char *>(b.data()), static_cast<int64_t>(b.size()),
                         true, INT32_MAX, &f, err) &&
           zor_LoadOpened(*zor_FindReader("forward"), f, out, err);
}

std::vector<int64_t> dims(const ZorValue &v) { return std::vector<int64_t>(v.dims.begin(), v.dims.end()); }
const ZorValue &field(const ZorValue &s, const char *name, int64_t e = 0) {
    const ZorValue *v = s.get(e, name);
    EXPECT_NE(v, nullptr) << name;
    static const ZorValue none;
    return v ? *v : none;
}
std::vector<std::string> texts(const ZorValue &cell) {
    std::vector<std::string> out;
    for (const ZorValue &e : cell.elems) out.push_back(e.text);
    return out;
}

// The bytes b written as `name` in a folder of its own, both removed at
// the end of the test; path is empty when they cannot be written.
struct TempFile {
    std::string dir, path;
    TempFile(const Bytes &b, const char *name) {
        char tmpl[] = "/tmp/zor_unit_XXXXXX";
        if (!mkdtemp(tmpl)) return;
        dir = tmpl;
        file = dir + "/" + name;
        FILE *fp = std::fopen(file.c_str(), "wb");
        if (!fp) return;
        const bool whole = std::fwrite(b.data(), 1, b.size(), fp) == b.size();
        if (std::fclose(fp) == 0 && whole) path = file;
    }
    ~TempFile() {
        if (dir.empty()) return;
        std::remove(file.c_str());
        rmdir(dir.c_str());
    }

   private:
    std::string file;
};

TEST(EngineForward, PartsJoinedMegFirstAndTheRestLeftToTheHost) {
    FwdSpec o;
    o.parts[0].grad_cols = 18;   // 9 * nsource
    o.parts[1].grad_cols = 18;
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(load(forward_file(o), &L, &err)) << err.message;
    const ZorValue &v = L.value, &fwd = field(v, "fwd");
    // The stored rows are source components: here they are the columns,
    // the MEG channels' rows before the EEG's, column by column.
    const ZorValue &sol = field(fwd, "sol");
    ASSERT_EQ(dims(sol), (std::vector<int64_t>{3, 6}));
    for (int64_t c = 0; c < 6; ++c) {
        EXPECT_EQ(sol.num[static_cast<size_t>(3 * c)], 100 + 10 * c);
        EXPECT_EQ(sol.num[static_cast<size_t>(3 * c + 1)], 101 + 10 * c);
        EXPECT_EQ(sol.num[static_cast<size_t>(3 * c + 2)], 200 + 10 * c);
    }
    const ZorValue &grad = field(fwd, "sol_grad");
    ASSERT_EQ(dims(grad), (std::vector<int64_t>{3, 18}));
    EXPECT_EQ(grad.num[3 * 17 + 2], -200 - 17);
    EXPECT_EQ(texts(field(fwd, "ch_names")), (std::vector<std::string>{"MEG 1", "MEG 2", "EEG 1"}));
    EXPECT_EQ(field(fwd, "nchan").value(), 3);
    EXPECT_EQ(field(fwd, "source_ori").text, "free");
    EXPECT_EQ(field(fwd, "surf_ori").kind, ZorValue::kLogical);
    // The host moves the space (MRI to head), gathers the sources in use and
    // reads nothing more; the stored frame and the hemisphere by its x sum.
    EXPECT_FALSE(field(v, "turn").value());
    EXPECT_EQ(field(v, "move").num, (std::vector<double>{1}));
    EXPECT_EQ(field(v, "sol").numel(), 0);
    EXPECT_EQ(field(v, "grad").numel(), 0);
    EXPECT_TRUE(field(fwd, "source_rr").is_empty());
    const ZorValue &src = field(fwd, "src");
    EXPECT_EQ(field(src, "id").value(), 101);
    EXPECT_EQ(field(src, "coord_frame").value(), coord::mri);
    EXPECT_EQ(field(src, "vertno").num, (std::vector<double>{1, 3}));
    const ZorValue &info = field(fwd, "info");
    EXPECT_EQ(texts(field(info, "bads")), (std::vector<std::string>{"EEG 1"}));   // XYZ 9 is no channel
    EXPECT_EQ(field(field(info, "dev_head_t"), "from").value(), coord::device);
    EXPECT_TRUE(field(info, "ctf_head_t").is_empty());
    EXPECT_EQ(field(info, "mri_file").text, "mri.fif");
    EXPECT_TRUE(field(info, "mri_id").is_empty());

    // Stored from head to MRI: given as stored, for the host to invert.
    FwdSpec t;
    t.mri_from = coord::head;
    t.mri_to = coord::mri;
    t.src_frame = coord::head;
    t.fwd_frame = coord::mri;
    ZorLoad T;
    ASSERT_TRUE(load(forward_file(t), &T, &err)) << err.message;
    EXPECT_TRUE(field(T.value, "turn").value());
    EXPECT_EQ(field(T.value, "move").num, (std::vector<double>{-1}));
    EXPECT_EQ(field(field(field(T.value, "fwd"), "mri_head_t"), "from").value(), coord::head);

    // A gradient that cannot be read counts as absent, in both parts.
    FwdSpec g;
    g.parts[0].grad_cols = 18;
    g.parts[0].grad_trailer_dims = 1;
    ZorLoad G;
    ASSERT_TRUE(load(forward_file(g), &G, &err)) << err.message;
    EXPECT_TRUE(field(field(G.value, "fwd"), "sol_grad").is_empty());
}

TEST(EngineForward, HostileFilesAreRefusedInTheHostsWords) {
    auto with = [](std::function<void(FwdSpec &)> change) {
        FwdSpec o;
        change(o);
        return forward_file(o);
    };
    const struct {
        const char *what;
        Bytes file;
        const char *id, *message;
    } bad[] = {   // the messages in full, but where they name a byte
        // A count that is not whole reads as the host prints it for %d.
        {"a fractional count", with([](FwdSpec &o) { o.nsource = 2.5f; }), "zor:badStructure",
         "x-fwd.fif: the forward solution is 2 x 6 for 2 channels and 2.5 sources"},
        {"gradients of other widths", with([](FwdSpec &o) {
             o.parts[0].grad_cols = 6;
             o.parts[1].grad_cols = 18;
         }),
         "zor:badStructure", "x-fwd.fif: the MEG and EEG forward gradients do not match"},
        {"one gradient", with([](FwdSpec &o) { o.parts[1].grad_cols = 6; }), "zor:badStructure",
         "x-fwd.fif: only one of the MEG and EEG forward solutions has a gradient"},
        {"a solution of no values", with([](FwdSpec &o) { o.ncomp = 0; }), "zor:badStructure",
         "x-fwd.fif: a forward solution block lacks its solution matrix"},
        {"a space in device coordinates", with([](FwdSpec &o) { o.src_frame = coord::device; }), "zor:badStructure",
         "x-fwd.fif: a source space in frame 1 cannot be moved into frame 4"},
        {"a transform between other frames", with([](FwdSpec &o) { o.mri_to = coord::device; }), "zor:badStructure",
         "x-fwd.fif: the parent MRI transform goes from frame 5 to 1, not between MRI and head"},
        {"no MEG or EEG part", with([](FwdSpec &o) { o.parts[0].method = o.parts[1].method = 3; }),
         "zor:badStructure", "x-fwd.fif: the file holds neither a MEG nor an EEG forward solution"},
        {"a solution of one dimension", with([](FwdSpec &o) { o.parts[1].sol_trailer_dims = 1; }),
         "zor:badStructure", " has 1 dimensions"},
        {"no forward block", with([](FwdSpec &o) { o.parts.clear(); }), "zor:wrongKind",
         "x-fwd.fif: no forward solution: the file holds source spaces, not a forward solution"},
    };
    for (const auto &c : bad) {
        ZorLoad X;
        ZorEngineError err;
        ASSERT_FALSE(load(c.file, &X, &err)) << c.what;
        EXPECT_EQ(err.id, c.id) << c.what;
        EXPECT_NE(err.message.find(c.message), std::string::npos) << c.what << ": " << err.message;
    }
}

TEST(EngineForward, SolutionsLeftInTheFileAreForTheHostToRead) {
    // A MEG solution of more than 4 MB (a million channels of one fixed
    // source) stays in the file; the EEG part is decoded beside it.
    FwdSpec o;
    o.ori = 1;
    o.nsource = 2;
    o.ncomp = 2;
    o.parts[0].chans.assign(524289, "M");
    const Bytes b = forward_file(o);
    TempFile file(b, "big-fwd.fif");
    ASSERT_FALSE(file.path.empty());
    const std::string &path = file.path;
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(zor_Load("forward", path, INT32_MAX, &L, &err)) << err.message;
    const ZorValue &fwd = field(L.value, "fwd"), &parts = field(L.value, "sol");
    EXPECT_TRUE(field(fwd, "sol").is_empty());
    EXPECT_EQ(field(fwd, "nchan").value(), 524290);
    ASSERT_EQ(dims(parts), (std::vector<int64_t>{1, 2}));
    EXPECT_TRUE(field(parts, "M", 0).is_empty());
    EXPECT_EQ(field(parts, "rows", 0).value(), 524289);
    EXPECT_EQ(field(parts, "cols", 0).value(), 2);
    EXPECT_EQ(field(parts, "precision", 0).text, "float32");
    EXPECT_EQ(field(parts, "kind", 0).value(), tag::mne_forward_solution);
    // The payload's first value, at the position given.
    const int64_t pos = static_cast<int64_t>(field(parts, "pos", 0).value());
    ASSERT_EQ(pos, static_cast<int64_t>(field(parts, "fpos", 0).value()) + 16);
    float first;
    uint32_t u = 0;
    for (int k = 0; k < 4; ++k) u = u << 8 | b[static_cast<size_t>(pos + k)];
    std::memcpy(&first, &u, 4);
    EXPECT_EQ(first, 100.f);
    const ZorValue &eeg = field(parts, "M", 1);
    ASSERT_EQ(dims(eeg), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(eeg.num, (std::vector<double>{200, 210}));
    EXPECT_EQ(field(L.value, "file").text, path);
}

// A file of two named matrices: floats of any bits (rows x cols, stored
// by rows, element k of the payload bits(k)) and doubles (2 x 3, value
// 10 * r + c).
uint32_t bits(int64_t k) { return static_cast<uint32_t>(k) * 2654435761u ^ 0x7fc00001u; }
Bytes named_file(int32_t rows, int32_t cols) {
    Image f;
    f.file_id();
    f.start(block::mne_named_matrix);
    Bytes b;
    for (int64_t k = 0; k < int64_t(rows) * cols; ++k) zt::FiffImage::put32(b, bits(k));
    Bytes t = ints({cols, rows, 2});
    b.insert(b.end(), t.begin(), t.end());
    f.tag(tag::mne_inverse_leads, kDenseFloat, b);
    f.end(block::mne_named_matrix);
    f.start(block::mne_named_matrix);
    Bytes d;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const double x = 10.0 * r + c;
            uint64_t u;
            std::memcpy(&u, &x, 8);
            zt::FiffImage::put32(d, static_cast<uint32_t>(u >> 32));
            zt::FiffImage::put32(d, static_cast<uint32_t>(u));
        }
    t = ints({3, 2, 2});
    d.insert(d.end(), t.begin(), t.end());
    f.tag(tag::mne_inverse_fields, type::matrix | type::double_, d);
    f.end(block::mne_named_matrix);
    return f.bytes;
}

uint32_t bits_of(const float *p, int64_t k) {
    uint32_t u;
    std::memcpy(&u, p + k, 4);
    return u;
}

TEST(EngineMneParts, NamedMatricesInTheFilesPrecisionFromMemoryOrTheFile) {
    // 7 x 150001 floats: more than 4 MB, left in the file when opened lean,
    // and read in slices of which the last is partial.
    const int32_t rows = 7, cols = 150001;
    const Bytes b = named_file(rows, cols);
    TempFile file(b, "big-inv.fif");
    ASSERT_FALSE(file.path.empty());
    const std::string &path = file.path;
    for (int lean = 0; lean < 2; ++lean) {
        ZorOpenFile f;
        ZorEngineError err;
        ASSERT_TRUE(lean ? zor_OpenPath(path, true, INT32_MAX, &f, &err)
                         : zor_OpenBytes(path, reinterpret_cast<const char *>(b.data()),
                                         static_cast<int64_t>(b.size()), false, INT32_MAX, &f, &err))
            << err.message;
        zor_decode::Reader R(f.table, f.tree);
        zor_mne::Trailers T(R);
        const std::vector<int64_t> blocks = R.blocks({block::mne_named_matrix});
        ASSERT_EQ(blocks.size(), 2u);
        const zor_mne::Matrix m = zor_mne::named(R, T, blocks[0], tag::mne_inverse_leads);
        EXPECT_EQ(m.in_file, lean == 1);
        // Turned: the host's cols x rows in the payload's order, bit for
        // bit (NaN payloads too); as stored: element (r, c) at r + c * rows.
        const ZorValue turned = zor_mne::named_data(R, T, m, true);
        ASSERT_EQ(turned.kind, ZorValue::kSingle);
        ASSERT_EQ(dims(turned), (std::vector<int64_t>{cols, rows}));
        ASSERT_EQ(turned.flt->size(), static_cast<size_t>(rows) * cols);
        int64_t wrong = 0;
        for (int64_t k = 0; k < int64_t(rows) * cols; ++k) wrong += bits_of(turned.flt->data(), k) != bits(k);
        EXPECT_EQ(wrong, 0) << "lean " << lean;
        const ZorValue stored = zor_mne::named_data(R, T, m, false);
        ASSERT_EQ(stored.kind, ZorValue::kSingle);
        ASSERT_EQ(dims(stored), (std::vector<int64_t>{rows, cols}));
        wrong = 0;
        for (int64_t r = 0; r < rows; ++r)
            for (int64_t c = 0; c < cols; ++c) wrong += bits_of(stored.flt->data(), r + c * rows) != bits(r * cols + c);
        EXPECT_EQ(wrong, 0) << "lean " << lean;
        // Stored as doubles: doubles, in either shape.
        const zor_mne::Matrix d = zor_mne::named(R, T, blocks[1], tag::mne_inverse_fields);
        const ZorValue dt = zor_mne::named_data(R, T, d, true), ds = zor_mne::named_data(R, T, d, false);
        ASSERT_EQ(dt.kind, ZorValue::kDouble);
        EXPECT_EQ(dims(dt), (std::vector<int64_t>{3, 2}));
        EXPECT_EQ(dt.num, (std::vector<double>{0, 1, 2, 10, 11, 12}));
        EXPECT_EQ(dims(ds), (std::vector<int64_t>{2, 3}));
        EXPECT_EQ(ds.num, (std::vector<double>{0, 10, 1, 11, 2, 12}));
    }
    // A file cut short after it was opened: the read from it fails as a
    // file cut short, naming it.
    {
        ZorOpenFile f;
        ZorEngineError err;
        ASSERT_TRUE(zor_OpenPath(path, true, INT32_MAX, &f, &err)) << err.message;
        zor_decode::Reader R(f.table, f.tree);
        zor_mne::Trailers T(R);
        const zor_mne::Matrix m = zor_mne::named(R, T, R.blocks({block::mne_named_matrix})[0], tag::mne_inverse_leads);
        ASSERT_EQ(truncate(path.c_str(), static_cast<off_t>(b.size() / 2)), 0);
        try {
            zor_mne::named_data(R, T, m, true);
            ADD_FAILURE() << "a read past the end of the file succeeded";
        } catch (const zor_decode::Thrown &t) {
            EXPECT_EQ(t.e.id, "zor:truncated");
            EXPECT_NE(t.e.message.find("big-inv.fif: the file ends inside the tag of kind"), std::string::npos)
                << t.e.message;
        }
    }
}

}  // namespace
