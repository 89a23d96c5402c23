// The engine's call layer (engine/zor_call.h): what no real host shows from
// the Octave suite. Through a gateway of plain C++ values, a host that runs
// out of memory part-way through a call's outputs and a host whose arrays
// hold only 100 elements; through the MEX gateway and the project's host,
// which passes exactly max(nlhs, 1) output slots in a heap block of that
// length, that every operation fills each slot it is given and no other
// (an operation with no output none).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "zor_call.h"
#include "zor_test_util.h"

namespace {

// ---- A gateway over plain C++ values ---------------------------------------

class FakeArg final : public ZorArg {
   public:
    ZorClass c = ZorClass::kDouble;
    std::vector<int64_t> d{0, 0};
    std::vector<double> num;
    std::vector<uint8_t> u8;
    std::string s;

    ZorClass cls() const override { return c; }
    bool complex() const override { return false; }
    bool sparse() const override { return false; }
    int ndims() const override { return static_cast<int>(d.size()); }
    int64_t dim(int k) const override { return k < ndims() ? d[static_cast<size_t>(k)] : 1; }
    int64_t numel() const override {
        int64_t n = 1;
        for (int64_t x : d) n *= x;
        return n;
    }
    const void *data() const override {
        if (c == ZorClass::kUint8) return u8.empty() ? nullptr : u8.data();
        return num.empty() ? nullptr : num.data();
    }
    std::string chars() const override { return s; }
    const ZorArg *field(const char *, int64_t) const override { return nullptr; }
    bool has_field(const char *) const override { return false; }
    const ZorArg *cell(int64_t) const override { return nullptr; }
    bool numeric() const override { return c == ZorClass::kDouble || c == ZorClass::kSingle || c == ZorClass::kUint8; }
    std::vector<double> values() const override { return c == ZorClass::kDouble ? num : std::vector<double>(); }
};

FakeArg num(std::vector<double> v, int64_t rows = 1) {
    FakeArg a;
    a.d = {rows, static_cast<int64_t>(v.size()) / rows};
    a.num = std::move(v);
    return a;
}
FakeArg str(const std::string &s) {
    FakeArg a;
    a.c = ZorClass::kChar;
    a.d = {1, static_cast<int64_t>(s.size())};
    a.s = s;
    return a;
}
FakeArg bytes(const std::vector<uint8_t> &b) {
    FakeArg a;
    a.c = ZorClass::kUint8;
    a.d = {1, static_cast<int64_t>(b.size())};
    a.u8 = b;
    return a;
}

class FakeArgs final : public ZorArgs {
   public:
    explicit FakeArgs(std::vector<FakeArg> v, bool with_product = false)
        : v_(std::move(v)), with_product_(with_product) {}
    int count() const override { return static_cast<int>(v_.size()); }
    const ZorArg &at(int k) const override { return v_[static_cast<size_t>(k)]; }
    // A host with a product gives C = A(r0 .. r0 + nr - 1, :) * B in the plain
    // order of its sums (inner index ascending); each call is counted.
    bool product(const ZorArg &A, int64_t r0, int64_t nr, const double *B, int64_t n, double *C) const override {
        if (!with_product_) return false;
        ++products;
        const int64_t m = A.dim(0), k = A.dim(1);
        const double *a = static_cast<const double *>(A.data());
        for (int64_t j = 0; j < n; ++j)
            for (int64_t i = 0; i < nr; ++i) {
                double sum = 0;
                for (int64_t q = 0; q < k; ++q) sum += a[q * m + r0 + i] * B[j * k + q];
                C[j * nr + i] = sum;
            }
        return true;
    }
    mutable int products = 0;

   private:
    std::vector<FakeArg> v_;
    bool with_product_;
};

// Outputs held as vectors; arrays hold at most `limit` elements, and make
// number `fail_at` (0-based) fails as a host that runs out of memory.
class FakeOutputs final : public ZorOutputs {
   public:
    FakeOutputs(int nargout, int64_t limit, int fail_at = -1)
        : ZorOutputs(nargout), limit_(limit), fail_at_(fail_at), d_(static_cast<size_t>(slots())),
          b_(static_cast<size_t>(slots())), f_(static_cast<size_t>(slots())), full_(static_cast<size_t>(slots()), false) {}
    int64_t max_elements() const override { return limit_; }
    bool filled(int k) const override { return full_[static_cast<size_t>(k)]; }
    void discard() override { full_.assign(full_.size(), false); }
    const double *doubles_of(int k) const { return d_[static_cast<size_t>(k)].data(); }
    int made = 0;

   protected:
    double *make_doubles(int k, const int64_t *dims, int nd) override { return array(d_, k, dims, nd); }
    uint8_t *make_bytes(int k, int64_t rows, int64_t cols) override {
        made_one(k);
        b_[static_cast<size_t>(k)].assign(static_cast<size_t>(rows * cols), 0);
        return b_[static_cast<size_t>(k)].data();
    }
    float *make_singles(int k, const int64_t *dims, int nd) override { return array(f_, k, dims, nd); }
    void make_value(int k, const ZorValue &) override { made_one(k); }

   private:
    // Slot k's array of dims, zeros, held in slots[k].
    template <typename T>
    T *array(std::vector<std::vector<T>> &slots, int k, const int64_t *dims, int nd) {
        int64_t n = 1;
        for (int j = 0; j < nd; ++j) n *= dims[j];
        made_one(k);
        slots[static_cast<size_t>(k)].assign(static_cast<size_t>(n), T(0));
        return slots[static_cast<size_t>(k)].data();
    }
    void made_one(int k) {
        if (made++ == fail_at_) throw std::bad_alloc();
        full_[static_cast<size_t>(k)] = true;
    }
    int64_t limit_;
    int fail_at_;
    std::vector<std::vector<double>> d_;
    std::vector<std::vector<uint8_t>> b_;
    std::vector<std::vector<float>> f_;
    std::vector<bool> full_;
};

// A small FIFF file: the file id, a block, two data buffers.
std::vector<uint8_t> small_fiff() {
    zt::FiffImage img;
    img.file_id();
    img.tag(104, 3, {0, 0, 0, 102});
    img.tag(300, 4, std::vector<uint8_t>(40, 1));
    img.tag(300, 4, std::vector<uint8_t>(40, 2));
    img.tag(105, 3, {0, 0, 0, 102});
    return img.bytes;
}

TEST(EngineCall, OutOfMemoryAtAnyOutputLeavesNoneAndIsOneError) {
    // The scan's nine outputs, the host refusing the first, the fifth, the
    // last; and an encode that replaces its buffers by an empty B.
    const std::vector<uint8_t> file = small_fiff();
    for (int fail_at : {0, 4, 8}) {
        FakeArgs args({str("scan"), str("x.fif"), num({1024}), bytes(file)});
        FakeOutputs out(9, 1 << 20, fail_at);
        ZorCallError err;
        EXPECT_FALSE(zor_Call(args, out, &err)) << fail_at;
        EXPECT_EQ(err.id, "zor:outOfMemory");
        EXPECT_EQ(err.message, "fiff_engine: out of memory");
        EXPECT_EQ(out.made, fail_at + 1);
        for (int k = 0; k < 9; ++k) EXPECT_FALSE(out.filled(k)) << fail_at << " " << k;
    }
    FakeArgs enc({str("encode"), num({1, 1e9}), num({1}), num({2}), num({2})});
    FakeOutputs out(2, 1 << 20, 1);
    ZorCallError err;
    EXPECT_FALSE(zor_Call(enc, out, &err));
    EXPECT_EQ(err.id, "zor:outOfMemory");
    EXPECT_FALSE(out.filled(0));
}

// An .stc file's bytes: tmin 0 and tstep 1 ms, vertices 0 .. nv - 1, nt
// time points of zeros.
std::vector<uint8_t> stc_bytes(uint32_t nv, uint32_t nt) {
    std::vector<uint8_t> b;
    auto word = [&b](uint32_t w) {
        for (int shift = 24; shift >= 0; shift -= 8) b.push_back(static_cast<uint8_t>(w >> shift));
    };
    word(0);
    word(0x3f800000);
    word(nv);
    for (uint32_t v = 0; v < nv; ++v) word(v);
    word(nt);
    b.resize(b.size() + 4 * static_cast<size_t>(nv) * nt, 0);
    return b;
}

TEST(EngineCall, ResultsPastTheHostsLimitAreRefusedBeforeAnyOutput) {
    // Arrays of at most 100 elements. A range past the file is the file's
    // fault first; a count the file holds but the host cannot is one error,
    // the same for every operation, before any output is made.
    std::vector<uint8_t> file(400);
    for (size_t i = 0; i < file.size(); ++i) file[i] = static_cast<uint8_t>(i);
    auto read = [&](std::vector<double> picks, double stop) {
        std::vector<FakeArg> v = {str("read"), num({0}), num({50}), num({50}), num({0}), num({4}), num({4}),
                                  num({1}), num({1}), num(std::move(picks))};
        v.push_back(num(std::vector<double>(v.back().num.size(), 1.0)));
        for (FakeArg a : {num({0}), num({stop}), str("x.fif"), bytes(file)}) v.push_back(a);
        return v;
    };
    struct Case {
        std::vector<FakeArg> args;
        const char *id;
        std::string message;
    };
    const std::string past = ": the result would have ";
    const std::vector<Case> cases = {
        {{str("bytes"), str("x.fif"), num({0}), num({100}), bytes(file)}, "", ""},
        {{str("bytes"), str("x.fif"), num({0}), num({101}), bytes(file)}, "zor:outOfMemory",
         "fiff_engine: x.fif" + past + "101 elements, more than the host allows"},
        {{str("bytes"), str("x.fif"), num({0}), num({401}), bytes(file)}, "zor:truncated", "fiff_engine: x.fif: "},
        {{str("epochs"), str("x.fif"), num({0}), num({2}), num({5}), num({10}), num({4}), num({1, 1}), bytes(file)},
         "", ""},
        {{str("epochs"), str("x.fif"), num({0}), num({2}), num({5}), num({11}), num({4}), num({1, 1}), bytes(file)},
         "zor:truncated", "fiff_engine: x.fif: "},
        {{str("epochs"), str("x.fif"), num({0}), num({1}), num({10}), num({11}), num({2}), num({1}), bytes(file)},
         "zor:outOfMemory", "fiff_engine: x.fif" + past + "110 elements, more than the host allows"},
        {read({1, 1}, 50), "", ""},
        {read({1, 1, 1}, 50), "zor:outOfMemory", "fiff_engine: x.fif" + past + "150 elements, more than the host allows"},
        {{str("encode"), num(std::vector<double>(30, 1.0)), num({1}), num({5}), num({30})}, "zor:outOfMemory",
         "fiff_engine: encode" + past + "256 elements, more than the host allows"},
        {{str("encode_epochs"), num(std::vector<double>(26, 1.0), 2), num({1}), num({1}), num({1, 1}), num({4})},
         "zor:outOfMemory", "fiff_engine: encode_epochs" + past + "104 elements, more than the host allows"},
        {{str("encode_epochs"), num(std::vector<double>(24, 1.0), 2), num({1}), num({1}), num({1, 1}), num({5})},
         "zor:outOfMemory", "fiff_engine: encode_epochs" + past + "192 elements, more than the host allows"},
        {{str("encode_epochs"), num(std::vector<double>(24, 1.0), 2), num({1}), num({1}), num({1, 1}), num({4})},
         "", ""},
    };
    for (const Case &c : cases) {
        FakeArgs args(c.args);
        FakeOutputs out(1, 100);
        ZorCallError err;
        const bool ok = zor_Call(args, out, &err);
        const std::string what = c.args[0].s + " " + c.message;
        EXPECT_EQ(ok, *c.id == 0) << what << ": " << err.message;
        if (ok) continue;
        EXPECT_EQ(err.id, c.id) << err.message;
        EXPECT_EQ(err.message.substr(0, c.message.size()), c.message) << err.message;
        EXPECT_EQ(out.made, 0) << what;
    }
    // Source estimates: more values, or more time points (of no vertices),
    // than the host's arrays hold.
    const zt::TempDir dir;
    for (const auto &e : std::vector<std::pair<std::vector<uint32_t>, std::string>>{
             {{3, 4}, ""}, {{11, 10}, "110"}, {{0, 200}, "200"}, {{0, 100}, ""}}) {
        const std::string file = dir.put("e-vl.stc", stc_bytes(e.first[0], e.first[1]));
        FakeArgs args({str("stc"), str(file)});
        FakeOutputs out(5, 100);
        ZorCallError err;
        EXPECT_EQ(zor_Call(args, out, &err), e.second.empty()) << e.second << ": " << err.message;
        if (e.second.empty()) continue;
        EXPECT_EQ(err.message, "fiff_engine: e-vl.stc" + past + e.second + " elements, more than the host allows");
        EXPECT_EQ(out.made, 0);
    }
    // A scan with more tags than the host's arrays hold.
    zt::FiffImage many;
    for (int k = 0; k < 101; ++k) many.tag(101, 3, {0, 0, 0, 1});
    FakeArgs args({str("scan"), str("x.fif"), num({0}), bytes(many.bytes)});
    FakeOutputs out(1, 100);
    ZorCallError err;
    EXPECT_FALSE(zor_Call(args, out, &err));
    EXPECT_EQ(err.message, "fiff_engine: x.fif" + past + "101 elements, more than the host allows");
}

TEST(EngineCall, InverseEstimatesInPiecesOfTheHostsProduct) {
    // A kernel of 2310 rows (770 free sources: four pieces of rows, the last
    // of two sources) over 1700 samples (three blocks), rows 2, 0 and 3 of
    // the data picked: each estimate is exactly the host's sums combined and
    // weighted, whatever piece it was made in. Plain rows are only weighted.
    // A host that gives no product makes the call fail before the estimate
    // is handed out.
    const int64_t rows = 2310, nchan = 3, nt = 1700, nsrc = rows / 3;
    std::vector<double> k(static_cast<size_t>(rows * nchan)), x(static_cast<size_t>(4 * nt)), w(static_cast<size_t>(nsrc));
    for (size_t i = 0; i < k.size(); ++i) k[i] = std::sin(0.37 * static_cast<double>(i));
    for (size_t i = 0; i < x.size(); ++i) x[i] = std::cos(0.11 * static_cast<double>(i)) * 1e-12;
    for (size_t i = 0; i < w.size(); ++i) w[i] = 1.0 + static_cast<double>(i) / 7.0;
    const int pick[3] = {2, 0, 3};
    auto sum = [&](int64_t r, int64_t t) {
        double v = 0;
        for (int q = 0; q < nchan; ++q) v += k[static_cast<size_t>(q * rows + r)] * x[static_cast<size_t>(t * 4 + pick[q])];
        return v;
    };
    FakeArg data = num(x, 4);
    for (bool combine : {true, false}) {
        FakeArgs args({str("inverse"), num(k, rows), combine ? num(w) : num({}), num({combine ? 1.0 : 0.0}), data,
                       num({3, 1, 4}), num({})},
                      true);
        FakeOutputs out(1, int64_t{1} << 40);
        ZorCallError err;
        ASSERT_TRUE(zor_Call(args, out, &err)) << err.message;
        EXPECT_EQ(args.products, 12);
        const double *got = out.doubles_of(0);
        const int64_t nout = combine ? nsrc : rows;
        int64_t wrong = 0;
        for (int64_t t = 0; t < nt; ++t)
            for (int64_t i = 0; i < nout; ++i) {
                double e;
                if (combine) {
                    const double a = sum(3 * i, t), b = sum(3 * i + 1, t), c = sum(3 * i + 2, t);
                    e = std::sqrt((a * a + b * b) + c * c) * w[static_cast<size_t>(i)];
                } else {
                    e = sum(i, t);
                }
                wrong += got[t * nout + i] != e;
            }
        EXPECT_EQ(wrong, 0) << (combine ? "combined" : "plain");
    }
    FakeArgs none({str("inverse"), num(k, rows), num({}), num({1}), data, num({3, 1, 4}), num({})});
    FakeOutputs out(1, int64_t{1} << 40);
    ZorCallError err;
    EXPECT_FALSE(zor_Call(none, out, &err));
    EXPECT_EQ(err.id, "zor:internal");
    EXPECT_EQ(err.message, "fiff_engine: the host's matrix product failed");
    EXPECT_FALSE(out.filled(0));
}

// ---- The output slots, through the MEX gateway -------------------------------

// A file of these bytes under a fresh name, removed at the end.
struct Written {
    std::string path;
    explicit Written(const std::vector<uint8_t> &b) {
        char name[] = "/tmp/zor_call_testXXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0) throw std::runtime_error("mkstemp");
        path = name;
        const bool whole = ::write(fd, b.data(), b.size()) == static_cast<ssize_t>(b.size());
        ::close(fd);
        if (!whole) throw std::runtime_error("write");
    }
    ~Written() {
        std::remove(path.c_str());
        std::remove((path + ".link").c_str());
        std::remove((path + ".saved").c_str());
    }
};

TEST(EngineGateway, FillsEverySlotItIsGivenAndNoOther) {
    zt::Args a;
    auto s = [&](const char *t) -> const mxArray * { return a.own(mxCreateString(t)); };
    const std::vector<uint8_t> file = small_fiff();
    const Written disk(file);
    const mxArray *mem = a.bytes(file);
    // file_open's struct of a file with no tags.
    const char *fields[] = {"file", "len", "kind", "type", "size", "fpos", "bpos", "B", "mem", "cut", "tail"};
    const mwSize one[2] = {1, 1};
    mxArray *f = a.own(mxCreateStructArray(2, one, 11, fields));
    mxSetField(f, 0, "file", mxCreateString("x.fif"));
    for (const char *zero : {"len", "cut", "tail"}) mxSetField(f, 0, zero, mxCreateDoubleMatrix(1, 1, mxREAL));
    for (const char *row : {"kind", "type", "size", "fpos", "bpos"}) mxSetField(f, 0, row, mxCreateDoubleMatrix(1, 0, mxREAL));
    mxSetField(f, 0, "B", mxCreateNumericMatrix(1, 0, mxUINT8_CLASS, mxREAL));
    mxSetField(f, 0, "mem", mxCreateDoubleMatrix(0, 0, mxREAL));
    const double pos = 16 + 20 + 16 + 4 + 16;   // the first buffer's payload
    std::vector<const mxArray *> read = {s("read")};
    for (double v : {0.0, 10.0, 10.0, pos, 4.0, 4.0, 1.0}) read.push_back(a.scalar(v));
    for (const mxArray *v : std::initializer_list<const mxArray *>{a.scalar(1), a.row({1, 1}), a.row({1, 2}), a.scalar(0), a.scalar(10), s("x.fif"), mem})
        read.push_back(v);
    const mxArray *samples = a.doubles(2, 3, {1, 2, 3, 4, 5, 6});
    const zt::TempDir dir;
    const std::string label = "#c\n2\n4 1 2 3 0.5\n1 0 0 0 1\n";
    const std::string stc = dir.put("e-vl.stc", stc_bytes(3, 2)),
                      lab = dir.put("e-lh.label", std::vector<uint8_t>(label.begin(), label.end()));
    struct Case {
        std::vector<const mxArray *> args;
        int max_out;
    };
    const std::vector<Case> cases = {
        {{s("scan"), s("x.fif"), a.scalar(1024), mem}, 9},
        {{s("bytes"), s("x.fif"), a.scalar(3), a.scalar(9), mem}, 1},
        {read, 1},
        {{s("epochs"), s("x.fif"), a.scalar(pos), a.scalar(2), a.scalar(5), a.scalar(1), a.scalar(4), a.row({1, 1}), mem},
         1},
        {{s("encode"), samples, a.row({1, 1}), a.scalar(4), a.scalar(2)}, 2},
        {{s("encode_epochs"), samples, a.scalar(1), a.scalar(1), a.row({1, 1}), a.scalar(5)}, 1},
        {{s("tree"), f}, 2},
        {{s("info"), f, s("bads"), a.scalar(0)}, 1},
        {{s("info"), f, s("projs"), a.scalar(0)}, 1},
        {{s("kinds")}, 1},
        {{s("open"), s(disk.path.c_str()), a.scalar(1)}, 1},
        {{s("check"), s("missing"), f}, 1},
        {{s("link"), s("/no/such/file.fif"), s((disk.path + ".link").c_str())}, 1},
        {{s("sync"), s(disk.path.c_str())}, 0},
        {{s("save"), s((disk.path + ".saved").c_str()), mem, a.scalar(1), a.scalar(0), a.scalar(-1), s("")}, 1},
        {{s("inverse"), a.doubles(3, 2, {1, 2, 3, 4, 5, 6}), a.row({}), a.scalar(1), samples, a.row({}), a.row({})}, 1},
        {{s("stc"), s(stc.c_str())}, 5},
        {{s("label"), s(lab.c_str()), s("subject"), s("x")}, 1},
    };
    for (const Case &c : cases) {
        for (int nlhs = 0; nlhs <= c.max_out + 1; ++nlhs) {
            const long before = zorhost::live_arrays();
            auto r = zorhost::call(zt::engine_entry(), nlhs, c.args);
            const std::string label = std::to_string(&c - cases.data()) + " with " + std::to_string(nlhs);
            if (nlhs > c.max_out) {
                EXPECT_FALSE(r.ok) << label;
                EXPECT_EQ(r.id, "zor:badArgument") << label;
                EXPECT_NE(r.message.find(c.max_out > 0 ? " gives at most " : " gives no output"), std::string::npos)
                    << r.message;
                EXPECT_EQ(zorhost::live_arrays(), before) << label;
                continue;
            }
            ASSERT_TRUE(r.ok) << label << ": " << r.message;
            ASSERT_EQ(r.outputs.size(), static_cast<size_t>(nlhs < 1 ? 1 : nlhs)) << label;
            // Every slot holds an output; an operation that gives none leaves
            // the one slot of nlhs 0 empty.
            for (size_t k = 0; k < r.outputs.size(); ++k)
                EXPECT_EQ(r.out(k) != nullptr, c.max_out > 0) << label << " slot " << k;
        }
    }
}

// ---- The info writers' measurement info, through the MEX gateway -------------

mxArray *new_scalar(double v) {
    mxArray *m = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(m) = v;
    return m;
}

// An info of two channels named a and b as zor_read_info gives it (the
// fields the writers need), its channel k's location k, k + 1, ...; the
// second channel's location of loc_b values, the first channel's record
// named record_a when that is given.
mxArray *two_channel_info(zt::Args &a, const char *name_a, const char *name_b, mwSize loc_b = 12,
                          const char *record_a = nullptr) {
    const mwSize one[2] = {1, 1}, two[2] = {1, 2};
    const char *fields[] = {"nchan", "sfreq", "ch_names", "chs"};
    mxArray *info = a.own(mxCreateStructArray(2, one, 4, fields));
    mxSetField(info, 0, "nchan", new_scalar(2));
    mxSetField(info, 0, "sfreq", new_scalar(1000));
    mxArray *names = mxCreateCellArray(2, two);
    mxSetCell(names, 0, mxCreateString(name_a));
    mxSetCell(names, 1, mxCreateString(name_b));
    mxSetField(info, 0, "ch_names", names);
    const char *ch[] = {"ch_name", "logno", "kind", "range", "cal", "coil_type", "loc", "unit", "unit_mul", "scanno"};
    mxArray *chs = mxCreateStructArray(2, two, 10, ch);
    for (mwIndex k = 0; k < 2; ++k) {
        mxSetField(chs, k, "ch_name", mxCreateString(k == 0 ? (record_a ? record_a : name_a) : name_b));
        const double v[] = {static_cast<double>(k + 1), 1, 2.5, 0.5, 3012, 112, -15, static_cast<double>(k + 1)};
        const char *num[] = {"logno", "kind", "range", "cal", "coil_type", "unit", "unit_mul", "scanno"};
        for (int j = 0; j < 8; ++j) mxSetField(chs, k, num[j], new_scalar(v[j]));
        const mwSize nloc = k == 0 ? 12 : loc_b;
        mxArray *loc = mxCreateDoubleMatrix(1, nloc, mxREAL);
        for (mwSize j = 0; j < nloc; ++j) mxGetPr(loc)[j] = static_cast<double>(k + j);
        mxSetField(chs, k, "loc", loc);
    }
    mxSetField(info, 0, "chs", chs);
    return info;
}

uint32_t be32(const std::vector<uint8_t> &b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | static_cast<uint32_t>(b[at + 1]) << 16 |
           static_cast<uint32_t>(b[at + 2]) << 8 | b[at + 3];
}

TEST(EngineInfoWrite, BlockOfTwoChannelsAndItsRefusals) {
    zt::Args a;
    auto s = [&](const char *t) -> const mxArray * { return a.own(mxCreateString(t)); };
    const mwSize one[2] = {1, 1};
    const char *inv_fields[] = {"dev_head_t", "ctf_head_t", "dev_ctf_t", "hpi"};
    const mxArray *inverses = a.own(mxCreateStructArray(2, one, 4, inv_fields));
    {
        // The block: start, nchan, sfreq, lowpass, highpass, two channel
        // records, end; float data type, ranges 1.
        auto r = zorhost::call(zt::engine_entry(), 1,
                               {s("info_write"), s("meas"), two_channel_info(a, "MEG 0111", "EEG 001"), s("x.fif"),
                                a.scalar(4), a.scalar(1), inverses});
        ASSERT_TRUE(r.ok) << r.message;
        const std::vector<uint8_t> b = zt::values<uint8_t>(r.out(0));
        ASSERT_EQ(b.size(), 7u * 20 + 2 * 112);
        EXPECT_EQ(be32(b, 0), 104u);     // block start
        EXPECT_EQ(be32(b, 16), 101u);    // of the measurement info
        EXPECT_EQ(be32(b, 20), 200u);    // nchan
        EXPECT_EQ(be32(b, 36), 2u);
        EXPECT_EQ(be32(b, 76), 0x43FA0000u);   // lowpass sfreq / 2 = 500 as a float
        EXPECT_EQ(be32(b, 100), 202u);   // the data pack
        EXPECT_EQ(be32(b, 116), 4u);
        for (size_t k = 0; k < 2; ++k) {
            const size_t at = 120 + 112 * k;
            EXPECT_EQ(be32(b, at), 203u);
            EXPECT_EQ(be32(b, at + 4), 30u);
            EXPECT_EQ(be32(b, at + 8), 96u);
            EXPECT_EQ(be32(b, at + 16), k + 1);          // scan number
            EXPECT_EQ(be32(b, at + 28), 0x3F800000u);    // range reset to 1
            EXPECT_EQ(be32(b, at + 40), k == 0 ? 0u : 0x3F800000u);   // loc(1)
        }
        EXPECT_EQ(std::string(b.begin() + 120 + 16 + 80, b.begin() + 120 + 16 + 88), "MEG 0111");
        EXPECT_EQ(be32(b, b.size() - 20), 105u);
    }
    {
        // Names alike once cut to 15 characters: stored cut and made unique,
        // each channel again in an extended block with its whole name.
        auto r = zorhost::call(zt::engine_entry(), 1,
                               {s("info_write"), s("chs"), two_channel_info(a, "ABCDEFGHIJKLMNOP1", "ABCDEFGHIJKLMNOP2"),
                                s("x.fif")});
        ASSERT_TRUE(r.ok) << r.message;
        const std::vector<uint8_t> b = zt::values<uint8_t>(r.out(0));
        const std::string text(b.begin(), b.end());
        EXPECT_NE(text.find("ABCDEFGHIJKLM-0"), std::string::npos);
        EXPECT_NE(text.find("ABCDEFGHIJKLM-1"), std::string::npos);
        EXPECT_NE(text.find("ABCDEFGHIJKLMNOP2"), std::string::npos);
        EXPECT_GT(b.size(), 2u * 112 + 2 * 40);
    }
    {
        // A location of 11 values, a channel named otherwise than the list:
        // refused, and nothing made.
        const std::vector<const mxArray *> check = {s("info_write"), s("check"), two_channel_info(a, "A", "B", 11),
                                                    s("/d/x.fif")};
        long before = zorhost::live_arrays();
        auto r = zorhost::call(zt::engine_entry(), 1, check);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.id, "zor:badArgument");
        EXPECT_EQ(r.message, "fiff_engine: x.fif: info.chs(2).loc must hold 12 numbers");
        EXPECT_EQ(zorhost::live_arrays(), before);
        const std::vector<const mxArray *> meas = {s("info_write"), s("meas"), two_channel_info(a, "A", "B", 12, "C"),
                                                   s("x.fif"), a.scalar(4), a.scalar(1), inverses};
        before = zorhost::live_arrays();
        r = zorhost::call(zt::engine_entry(), 1, meas);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.message, "fiff_engine: x.fif: info.chs(1).ch_name differs from info.ch_names{1}");
        EXPECT_EQ(zorhost::live_arrays(), before);
    }
}

}  // namespace
