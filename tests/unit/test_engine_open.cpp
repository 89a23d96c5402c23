// The engine's one-call open (engine/zor_open.h), the words of its checks
// (zor_checks.h) and the whole-file readers of its registry
// (zor_readers.h): gzip streams whole, in members and broken, files and
// names that cannot be opened, the keep rule, and the readers' values,
// warnings and errors on small hand-made files.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "zor_checks.h"
#include "zor_open.h"
#include "zor_readers.h"
#include "zor_test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ints(std::initializer_list<int32_t> v) {
    Bytes b;
    for (int32_t x : v) zt::FiffImage::put32(b, static_cast<uint32_t>(x));
    return b;
}
Bytes floats(std::initializer_list<float> v) {
    Bytes b;
    for (float x : v) zt::FiffImage::putf(b, x);
    return b;
}

// One gzip member of `plain`, as gzip writes it.
Bytes gzip(const Bytes &plain) {
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    EXPECT_EQ(deflateInit2(&zs, 6, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
    Bytes out(deflateBound(&zs, plain.size()) + 64);
    zs.next_in = const_cast<Bytef *>(plain.data());
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

Bytes cat(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

bool gunzip(const Bytes &gz, int64_t max_bytes, std::vector<char> *out, ZorEngineError *err) {
    return zor_OpenGunzip("/d/x.fif.gz", reinterpret_cast<const char *>(gz.data()), static_cast<int64_t>(gz.size()),
                          max_bytes, out, err);
}

bool open_bytes(const Bytes &b, ZorOpenFile *f, ZorEngineError *err, bool lean = false) {
    return zor_OpenBytes("/d/x.fif", reinterpret_cast<const char *>(b.data()), static_cast<int64_t>(b.size()), lean,
                         INT32_MAX, f, err);
}

using zt::TempDir;

// A small file: the id, a measurement-info block holding a transformation,
// and an event block.
Bytes small_file() {
    zt::FiffImage im;
    im.file_id();
    im.tag(104, 3, ints({101}));
    Bytes tr = ints({1, 4});
    for (float x : {1.f, 0.f, 0.f, 0.f, 0.5f, -0.5f, 0.f, 0.25f, 2.f, 0.01f, -0.02f, 0.03f}) zt::FiffImage::putf(tr, x);
    for (int k = 0; k < 12; ++k) zt::FiffImage::putf(tr, 0.f);   // the inverse, unread
    im.tag(222, 35, tr);
    im.tag(105, 3, ints({101}));
    im.tag(104, 3, ints({361}));
    im.tag(3561, 3, ints({10, 0, 1, 20, 1, 2}));
    im.tag(105, 3, ints({361}));
    return im.bytes;
}

// ---- gzip ---------------------------------------------------------------------

TEST(EngineOpenGunzip, MembersAndTrailingBytesAsGzipReadsThem) {
    Bytes a(100000), b(777);
    for (size_t k = 0; k < a.size(); ++k) a[k] = static_cast<uint8_t>((k * 7919) >> 5);
    for (size_t k = 0; k < b.size(); ++k) b[k] = static_cast<uint8_t>(k);
    const struct {
        const char *what;
        Bytes gz, want;
    } cases[] = {{"one member", gzip(a), a},
                 {"two members", cat(gzip(a), gzip(b)), cat(a, b)},
                 {"zeros after the member", cat(gzip(b), Bytes(100, 0)), b},
                 {"an empty member", gzip({}), {}}};
    for (const auto &c : cases) {
        std::vector<char> out;
        ZorEngineError err;
        ASSERT_TRUE(gunzip(c.gz, INT32_MAX, &out, &err)) << c.what << ": " << err.message;
        EXPECT_EQ(Bytes(out.begin(), out.end()), c.want) << c.what;
    }
}

TEST(EngineOpenGunzip, StreamsCutShortOrBrokenAreNamedErrors) {
    Bytes plain(3000);
    for (size_t k = 0; k < plain.size(); ++k) plain[k] = static_cast<uint8_t>(k % 251);
    const Bytes gz = gzip(plain);
    const std::string head = "x.fif.gz: the gzip stream cannot be decompressed (";
    // Every cut of the stream, down to its magic alone.
    for (size_t n = 2; n < gz.size(); ++n) {
        std::vector<char> out(5, 'x');
        ZorEngineError err;
        ASSERT_FALSE(gunzip(Bytes(gz.begin(), gz.begin() + n), INT32_MAX, &out, &err)) << n;
        EXPECT_EQ(err.id, "zor:truncated") << n;
        EXPECT_EQ(err.message.rfind(head, 0), 0u) << err.message;
        EXPECT_TRUE(out.empty());
    }
    const struct {
        size_t at;
        const char *why;
    } flips[] = {{gz.size() - 6, "incorrect data check)"},   // the stored CRC
                 {gz.size() - 2, "incorrect length check)"},  // the stored size
                 {2, "unknown compression method)"}};
    for (const auto &f : flips) {
        Bytes bad = gz;
        bad[f.at] ^= 0x5a;
        std::vector<char> out;
        ZorEngineError err;
        ASSERT_FALSE(gunzip(bad, INT32_MAX, &out, &err));
        EXPECT_EQ(err.id, "zor:truncated");
        EXPECT_EQ(err.message, head + f.why);
    }
}

TEST(EngineOpenGunzip, OutputPastTheHostsLimitIsRefused) {
    const Bytes plain(70000, 0);   // deflates to little: a small bomb
    const Bytes gz = gzip(plain);
    std::vector<char> out;
    ZorEngineError err;
    EXPECT_TRUE(gunzip(gz, 70000, &out, &err)) << err.message;
    EXPECT_EQ(out.size(), 70000u);
    ASSERT_FALSE(gunzip(gz, 69999, &out, &err));
    EXPECT_EQ(err.id, "zor:outOfMemory");
    EXPECT_EQ(err.message,
              "x.fif.gz: the decompressed file would be larger than the 69999 bytes an array of the host may hold");
    EXPECT_TRUE(out.empty());
    // A trailer that claims 4 GB asks for no more than the stream can give.
    Bytes liar = gz;
    for (size_t k = liar.size() - 4; k < liar.size(); ++k) liar[k] = 0xff;
    ASSERT_FALSE(gunzip(liar, INT32_MAX, &out, &err));
    EXPECT_EQ(err.message, "x.fif.gz: the gzip stream cannot be decompressed (incorrect length check)");
}

// ---- Opening files -------------------------------------------------------------

TEST(EngineOpenPath, PlainAndGzippedFilesGiveOneTable) {
    TempDir dir;
    const Bytes b = small_file();
    const std::string plain = dir.put("a.fif", b), packed = dir.put("a.fif.gz", gzip(b));
    ZorOpenFile f, g;
    ZorEngineError err;
    ASSERT_TRUE(zor_OpenPath(plain, false, INT32_MAX, &f, &err)) << err.message;
    ASSERT_TRUE(zor_OpenPath(packed, false, INT32_MAX, &g, &err)) << err.message;
    EXPECT_EQ(f.table.file, plain);
    EXPECT_EQ(g.table.file, packed);
    EXPECT_FALSE(f.gzipped);
    EXPECT_TRUE(g.gzipped);
    EXPECT_EQ(Bytes(g.mem.begin(), g.mem.end()), b);
    for (const ZorOpenFile *x : {&f, &g}) {
        EXPECT_EQ(x->table.len, static_cast<int64_t>(b.size()));
        EXPECT_EQ(x->table.kind, (std::vector<int32_t>{100, 104, 222, 105, 104, 3561, 105}));
        EXPECT_EQ(x->table.fpos[2], 56);
        EXPECT_EQ(Bytes(x->kept.begin(), x->kept.end()), b);   // every tag of a small file is kept
        EXPECT_EQ(x->tree.kind, (std::vector<int32_t>{101, 361}));
        EXPECT_EQ(x->cut, 0);
        EXPECT_EQ(x->tail, 0);
    }
    // The host's struct: the fields in file_open's order, mem only when gzipped.
    const ZorValue v = zor_OpenTakeValue(&f), w = zor_OpenTakeValue(&g);
    EXPECT_EQ(v.fields, (std::vector<std::string>{"file", "len", "mem", "B", "kind", "type", "size", "next", "fpos",
                                                  "bpos", "cut", "tail", "blk", "owner"}));
    EXPECT_TRUE(v.get(0, "mem")->is_empty() && v.get(0, "mem")->kind == ZorValue::kDouble);
    EXPECT_EQ(w.get(0, "mem")->kind, ZorValue::kUint8);
    EXPECT_EQ(w.get(0, "mem")->bytes.size(), b.size());
    EXPECT_EQ(v.get(0, "B")->bytes.size(), b.size());
    EXPECT_EQ(v.get(0, "owner")->num, (std::vector<double>{0, 1, 1, 1, 2, 2, 2}));
}

TEST(EngineOpenPath, NamesBecomeFullPaths) {
    const struct {
        const char *name, *cwd, *want;
    } cases[] = {{"x.fif", "/w", "/w/x.fif"},        {"a//b.fif", "/w/", "/w/a/b.fif"},
                 {"./x.fif", "/", "/./x.fif"},        {"/abs//x.fif", "/w", "/abs//x.fif"},
                 {"\\\\host\\x.fif", "/w", "\\\\host\\x.fif"}, {"C:x.fif", "/w", "C:x.fif"}};
    for (const auto &c : cases) EXPECT_EQ(zor_OpenFullPath(c.name, c.cwd), c.want) << c.name;
    TempDir dir;
    dir.put("r.fif", small_file());
    char here[4096];
    ASSERT_NE(getcwd(here, sizeof here), nullptr);
    ASSERT_EQ(chdir(dir.path().c_str()), 0);
    ZorOpenFile f;
    ZorEngineError err;
    const bool ok = zor_OpenPath("r.fif", false, INT32_MAX, &f, &err);
    char there[4096];
    ASSERT_NE(getcwd(there, sizeof there), nullptr);
    ASSERT_EQ(chdir(here), 0);
    ASSERT_TRUE(ok) << err.message;
    EXPECT_EQ(f.table.file, std::string(there) + "/r.fif");
}

TEST(EngineOpenPath, FilesThatCannotBeOpenedAreNamedErrors) {
    TempDir dir;
    const Bytes b = small_file();
    const std::string d = dir.path();
    ASSERT_EQ(mkfifo((d + "/pipe.fif").c_str(), 0600), 0);
    dir.put("text.fif", Bytes(40, 'a'));
    dir.put("short.fif", Bytes(b.begin(), b.begin() + 15));
    dir.put("empty.fif", {});
    dir.put("text.fif.gz", gzip(Bytes(40, 'a')));
    const Bytes gz = gzip(b);
    dir.put("cut.fif.gz", Bytes(gz.begin(), gz.begin() + 10));   // the member's header alone
    const std::string label = d.substr(d.rfind('/') + 1);
    const struct {
        std::string name, id, message;
    } cases[] = {
        {"", "zor:badArgument", "the file name must be a non-empty character row"},
        {std::string("a\0b", 3), "zor:badArgument", "the file name holds a NUL character"},
        {d + "/nope.fif", "zor:fileNotFound", "nope.fif: no such file (" + d + "/nope.fif)"},
        {d, "zor:fileNotFound", label + ": no such file (" + d + ")"},
        {d + "/pipe.fif", "zor:fileNotFound", "pipe.fif: no such file (" + d + "/pipe.fif)"},
        {d + "/text.fif", "zor:notFiff", "text.fif: not a FIFF file: it does not start with a file-identification tag"},
        {d + "/short.fif", "zor:notFiff", "short.fif: not a FIFF file: it does not start with a file-identification tag"},
        {d + "/empty.fif", "zor:notFiff", "empty.fif: not a FIFF file: it does not start with a file-identification tag"},
        {d + "/text.fif.gz", "zor:notFiff", "text.fif.gz: not a FIFF file: it does not start with a file-identification tag"},
        {d + "/cut.fif.gz", "zor:truncated", "cut.fif.gz: the gzip stream cannot be decompressed (it ends before its last "
                                              "block, after 0 bytes of output)"},
    };
    for (const auto &c : cases) {
        ZorOpenFile f;
        ZorEngineError err;
        ASSERT_FALSE(zor_OpenPath(c.name, false, INT32_MAX, &f, &err)) << c.name;
        EXPECT_EQ(err.id, c.id) << c.name;
        EXPECT_EQ(err.message, c.message);
    }
}

TEST(EngineOpenPath, LargeTagsStayOnDiskWhenLean) {
    zt::FiffImage im;
    im.file_id();
    im.tag(3533, 4, Bytes(ZOR_OPEN_BIG_TAG + 4, 0));   // just past the rule
    im.tag(3534, 4, Bytes(ZOR_OPEN_BIG_TAG, 0));       // at it
    im.tag(300, 2, Bytes(8, 0));                       // a buffer is never kept
    for (bool lean : {false, true}) {
        ZorOpenFile f;
        ZorEngineError err;
        ASSERT_TRUE(open_bytes(im.bytes, &f, &err, lean)) << err.message;
        EXPECT_GE(f.table.bpos[0], 0);
        EXPECT_EQ(f.table.bpos[1] < 0, lean);
        EXPECT_GE(f.table.bpos[2], 0);
        EXPECT_LT(f.table.bpos[3], 0);
    }
}

// ---- The checks ---------------------------------------------------------------

std::string missing(const Bytes &b) {
    ZorOpenFile f;
    ZorEngineError err;
    EXPECT_TRUE(open_bytes(b, &f, &err)) << err.message;
    return zor_CheckMissing(f.table, f.tree, f.cut, f.tail);
}

TEST(EngineChecks, WhatTheEndOfAFileCutsOff) {
    const Bytes b = small_file();   // tags at 0, 36, 56, 176, 196, 216, 256; 276 bytes
    const struct {
        size_t n;
        const char *want;
    } cases[] = {
        {b.size(), ""},
        {b.size() - 20, "the file ends inside a block of kind 361 begun at byte 196"},
        {b.size() - 1, "the file ends inside the tag of kind 105 at byte 256 (3 of 4 payload bytes present, 1 byte missing)"},
        {271, "the file ends inside a tag header (15 bytes at byte 256, 1 byte missing); it ends inside a block of "
              "kind 361 begun at byte 196"},
        {100, "the file ends inside the tag of kind 222 at byte 56 (28 of 104 payload bytes present, 76 bytes missing); "
              "it ends inside a block of kind 101 begun at byte 36"},
        {219, "the file ends inside a tag header (3 bytes at byte 216, 13 bytes missing); it ends inside a block of "
              "kind 361 begun at byte 196"},
    };
    for (const auto &c : cases) EXPECT_EQ(missing(Bytes(b.begin(), b.begin() + c.n)), c.want) << c.n;
    zt::FiffImage im;   // blocks inside blocks, none closed
    im.file_id();
    im.tag(104, 3, ints({100}));
    im.tag(104, 3, ints({101}));
    im.tag(104, 3, ints({102}));
    EXPECT_EQ(missing(im.bytes), "the file ends inside a block of kind 102 begun at byte 76 (3 blocks left open)");
}

TEST(EngineChecks, WhatAFileHolds) {
    auto holds = [](std::initializer_list<int32_t> blocks, bool trans) {
        zt::FiffImage im;
        im.file_id();
        for (int32_t k : blocks) {
            im.tag(104, 3, ints({k}));
            im.tag(105, 3, ints({k}));
        }
        if (trans) im.tag(222, 35, Bytes(104, 0));
        ZorOpenFile f;
        ZorEngineError err;
        EXPECT_TRUE(open_bytes(im.bytes, &f, &err)) << err.message;
        return zor_CheckHolds(f.table, f.tree);
    };
    EXPECT_EQ(holds({101, 351, 352}, true), "a forward solution");   // the container first
    EXPECT_EQ(holds({101, 373}, false), "epochs");
    EXPECT_EQ(holds({101, 122}, false), "epochs");
    EXPECT_EQ(holds({313, 101}, false), "a measurement info");
    EXPECT_EQ(holds({361}, true), "an event list");
    EXPECT_EQ(holds({999}, true), "a coordinate transformation");
    EXPECT_EQ(holds({}, false), "no blocks");
    EXPECT_EQ(holds({999}, false), "blocks of kind 999 only");
    EXPECT_EQ(holds({999, -5, 999}, false), "blocks of kind [-5 999] only");
    ZorOpenFile f;
    ZorEngineError err;
    ASSERT_TRUE(open_bytes(small_file(), &f, &err));
    std::string words = "unchanged";
    EXPECT_FALSE(zor_CheckWords("nothing", f.table, 0, 0, &words, &err));
    EXPECT_EQ(err.id, "zor:badArgument");
    EXPECT_EQ(err.message, "unknown check 'nothing' (missing or holds)");
    EXPECT_EQ(words, "unchanged");
    ASSERT_TRUE(zor_CheckWords("holds", f.table, 0, 0, &words, &err));
    EXPECT_EQ(words, "an event list");   // the event block comes first in the table
}

// ---- The readers ---------------------------------------------------------------

// Reader `what` on the image b: true with its load, or false with err.
bool load(const char *what, const Bytes &b, ZorLoad *out, ZorEngineError *err) {
    const ZorReaderEntry *r = zor_FindReader(what);
    EXPECT_NE(r, nullptr) << what;
    ZorOpenFile f;
    return open_bytes(b, &f, err) && zor_LoadOpened(*r, f, out, err);
}

Bytes events_file(int32_t type, const Bytes &list, bool nested = false) {
    zt::FiffImage im;
    im.file_id();
    im.tag(104, 3, ints({361}));
    if (nested) im.tag(104, 3, ints({999}));
    im.tag(3561, type, list);
    if (nested) im.tag(105, 3, ints({999}));
    im.tag(105, 3, ints({361}));
    return im.bytes;
}

TEST(EngineReaders, EventsAsMneReadsThem) {
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(load("events", small_file(), &L, &err)) << err.message;
    EXPECT_EQ(std::vector<int64_t>(L.value.dims.begin(), L.value.dims.end()), (std::vector<int64_t>{2, 3}));
    EXPECT_EQ(L.value.num, (std::vector<double>{10, 20, 0, 1, 1, 2}));
    EXPECT_TRUE(L.warnings.empty());
    ZorLoad F;   // other types become integers toward zero; a byte left over is not a value
    Bytes fl = floats({1.75f, -1.75f, 2.f});
    fl.push_back(7);
    ASSERT_TRUE(load("events", events_file(4, fl), &F, &err)) << err.message;
    EXPECT_EQ(F.value.num, (std::vector<double>{1, -1, 2}));
    ZorLoad E;
    ASSERT_TRUE(load("events", events_file(3, {}), &E, &err));
    EXPECT_EQ(std::vector<int64_t>(E.value.dims.begin(), E.value.dims.end()), (std::vector<int64_t>{0, 3}));
    const Bytes whole = small_file();
    const struct {
        const char *what;
        Bytes file;
        const char *id, *message;
    } bad[] = {
        {"four values", events_file(3, ints({1, 2, 3, 4})), "zor:badStructure",
         "x.fif: the event list holds 4 values, not rows of 3"},
        {"text", events_file(10, Bytes(6, 'a')), "zor:badStructure",
         "x.fif: the tag of kind 3561 at byte 56 has type 10, not a number"},
        {"in a sub-block", events_file(3, ints({1, 2, 3}), true), "zor:wrongKind",
         "x.fif: the file holds an event list, not an event list"},
        {"cut short", Bytes(whole.begin(), whole.end() - 20), "zor:truncated",
         "x.fif: the file ends inside a block of kind 361 begun at byte 196"},
    };
    for (const auto &c : bad) {
        ZorLoad X;
        ASSERT_FALSE(load("events", c.file, &X, &err)) << c.what;
        EXPECT_EQ(err.id, c.id) << c.what;
        EXPECT_EQ(err.message, c.message);
    }
    zt::FiffImage none;
    none.file_id();
    ZorLoad X;
    ASSERT_FALSE(load("events", none.bytes, &X, &err));
    EXPECT_EQ(err.message, "x.fif: the file holds no blocks, not an event list");
}

TEST(EngineReaders, TransformationsAndFilesCutAfterThem) {
    const Bytes b = small_file();
    ZorLoad L;
    ZorEngineError err;
    ASSERT_TRUE(load("trans", b, &L, &err)) << err.message;
    EXPECT_EQ(L.value.fields, (std::vector<std::string>{"from", "to", "trans"}));
    EXPECT_EQ(L.value.get(0, "from")->value(), 1);
    EXPECT_EQ(L.value.get(0, "to")->value(), 4);
    // Rows as stored, the translation in the last column, column-major here.
    EXPECT_EQ(L.value.get(0, "trans")->num,
              (std::vector<double>{1, 0, 0, 0, 0, 0.5f, 0.25f, 0, 0, -0.5f, 2, 0, 0.01f, -0.02f, 0.03f, 1}));
    EXPECT_TRUE(L.warnings.empty());
    ZorLoad W;   // cut after the transformation: the value and a warning
    ASSERT_TRUE(load("trans", Bytes(b.begin(), b.end() - 1), &W, &err)) << err.message;
    EXPECT_EQ(W.value.get(0, "trans")->num, L.value.get(0, "trans")->num);
    ASSERT_EQ(W.warnings.size(), 1u);
    EXPECT_EQ(W.warnings[0].first, "zor:truncated");
    EXPECT_EQ(W.warnings[0].second,
              "the file is cut short (the file ends inside the tag of kind 105 at byte 256 (3 of 4 payload bytes "
              "present, 1 byte missing)): its first coordinate transformation is whole");
    const ZorValue w = W.warnings_value();
    EXPECT_EQ(std::vector<int64_t>(w.dims.begin(), w.dims.end()), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(w.elems[1].text, W.warnings[0].second);
    const ZorValue none = L.warnings_value();
    EXPECT_EQ(std::vector<int64_t>(none.dims.begin(), none.dims.end()), (std::vector<int64_t>{0, 2}));
    Bytes wrong = b, small = b;
    wrong[56 + 7] = 3;   // the type's low byte
    zt::FiffImage im;
    im.file_id();
    im.tag(222, 35, Bytes(100, 0));
    const struct {
        const char *what;
        Bytes file;
        const char *id, *message;
    } bad[] = {
        {"cut inside it", Bytes(b.begin(), b.begin() + 100), "zor:truncated",
         "x.fif: the file ends inside the tag of kind 222 at byte 56 (28 of 104 payload bytes present, 76 bytes "
         "missing); it ends inside a block of kind 101 begun at byte 36"},
        {"another type", wrong, "zor:badStructure",
         "x.fif: the transformation at byte 56 is of type 3, not a transformation record"},
        {"a short record", im.bytes, "zor:badStructure",
         "x.fif: the coordinate transformation tag at byte 36 holds 100 bytes, fewer than the 104 of its record"},
        {"none", events_file(3, ints({1, 2, 3})), "zor:wrongKind",
         "x.fif: the file holds an event list, not a coordinate transformation"},
    };
    for (const auto &c : bad) {
        ZorLoad X;
        ASSERT_FALSE(load("trans", c.file, &X, &err)) << c.what;
        EXPECT_EQ(err.id, c.id) << c.what;
        EXPECT_EQ(err.message, c.message);
    }
}

TEST(EngineReaders, UnknownReadersAreRefusedBeforeTheFileIsOpened) {
    ZorLoad L;
    ZorEngineError err;
    ASSERT_FALSE(zor_Load("nothing", "/no/such/file.fif", INT32_MAX, &L, &err));
    EXPECT_EQ(err.id, "zor:badArgument");
    // The message lists every reader of the table, the last after "or".
    size_t n = 0;
    const ZorReaderEntry *rows = zor_ReaderTable(&n);
    std::string names;
    for (size_t k = 0; k < n; ++k) names += std::string(k == 0 ? "" : k + 1 == n ? " or " : ", ") + rows[k].name;
    EXPECT_EQ(err.message, "unknown reader 'nothing' (" + names + ")");
    EXPECT_EQ(err.message.rfind("unknown reader 'nothing' (events, trans, ", 0), 0u);
    ASSERT_FALSE(zor_Load("events", "/no/such/file.fif", INT32_MAX, &L, &err));
    EXPECT_EQ(err.id, "zor:fileNotFound");
}

}  // namespace
