// Fuzz target for the toolbox's raw-reading engine (engine/zor_engine.h):
// the input's image bytes are a file held in memory. The engine lists its
// tags (the scan, with a keep limit from the control bytes), decodes the
// block tree and the measurement info of the listed tags, then reads
// samples over a segment table built from the scan as the toolbox builds it
// (the data buffers of the file, a channel count and a buffer type from the
// control bytes, skips between some of them), with entries of the table
// changed to hostile values, and a sample range and picks from the control
// bytes. It also opens the image as a file's bytes in one call (plain or
// gzipped) and runs every whole-file reader of the engine's registry on it,
// and decodes it as a source estimate's file (.stc, .w) and a label's text.
// Input layout as in fuzz_common.h: [image][control][L].
//
// A call passes when it succeeds or fails with a "zor:" error whose message
// names the file; a scan must list tags that lie inside the image, kept
// bytes equal to the image's, and a read must fill exactly its result.
// Sanitizer reports, crashes and hangs are caught by libFuzzer itself.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "zor_checks.h"
#include "zor_engine.h"
#include "zor_fiff_encode.h"
#include "zor_text.h"
#include "zor_fiff_kinds.h"
#include "zor_info.h"
#include "zor_info_kinds.h"
#include "zor_open.h"
#include "zor_readers.h"
#include "zor_source_files.h"

namespace {

[[noreturn]] void finding(const char *what, const std::string &detail) {
    std::fprintf(stderr, "\n== fiff_engine fuzz finding: %s: %s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

struct Control {
    const uint8_t *p;
    size_t n, at = 0;
    uint8_t byte() { return at < n ? p[at++] : 0; }
    uint32_t u32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | byte();
        return v;
    }
    double edge() {
        static const double values[] = {0, 1, -1, 0.5, 2147483647.0, 2147483648.0, -2147483648.0,
                                        9007199254740992.0, 1e300, -1e300, INFINITY, -INFINITY, NAN, 16, 1e6};
        uint8_t b = byte();
        if (b < sizeof values / sizeof values[0]) return values[b];
        return static_cast<double>(static_cast<int32_t>(u32()));
    }
};

void check_error(const ZorEngineError &e, const char *op) {
    if (e.id.rfind("zor:", 0) != 0) finding(op, "error id " + e.id);
    if (e.message.rfind("fuzz.fif: ", 0) != 0) finding(op, "message does not name the file: " + e.message);
}

// A decoded value must be whole: as many numbers, characters, cells or
// struct slots as its dimensions say, and sparse columns that hold exactly
// its entries in range (the gateways copy them by these counts).
void check_value(const ZorValue &v, const char *op) {
    double n = 1;
    for (int64_t d : v.dims) {
        if (d < 0) finding(op, "a negative dimension");
        n *= static_cast<double>(d);
    }
    const size_t count = static_cast<size_t>(n);
    switch (v.kind) {
        case ZorValue::kDouble:
        case ZorValue::kLogical:
            if (!(v.num.size() == count || (v.num.empty() && count == 1))) finding(op, "numbers differ from the shape");
            break;
        case ZorValue::kChar:
            if (v.text.size() != count) finding(op, "text differs from the shape");
            break;
        case ZorValue::kUint8:
            if (v.bytes.size() != count) finding(op, "bytes differ from the shape");
            break;
        case ZorValue::kSingle:
            if (!v.flt || v.flt->size() != count) finding(op, "singles differ from the shape");
            break;
        case ZorValue::kCell:
            if (v.elems.size() != count) finding(op, "cells differ from the shape");
            break;
        case ZorValue::kStruct:
            if (v.elems.size() != count * v.fields.size()) finding(op, "struct slots differ from the shape");
            break;
        case ZorValue::kSparse: {
            if (v.dims.size() != 2 || v.jc.size() != static_cast<size_t>(v.dims[1]) + 1 || v.ir.size() != v.num.size() ||
                v.jc.front() != 0 || v.jc.back() != static_cast<int64_t>(v.num.size()))
                finding(op, "sparse columns differ from the entries");
            for (size_t c = 1; c < v.jc.size(); ++c)
                if (v.jc[c] < v.jc[c - 1]) finding(op, "sparse column starts go down");
            for (int64_t r : v.ir)
                if (r < 0 || r >= v.dims[0]) finding(op, "a sparse row outside the matrix");
            break;
        }
    }
    for (const ZorValue &e : v.elems) check_value(e, op);
}

// The info decoder on the scanned table: the tree, the measurement info
// (whole, and a split part's checks), the projectors and bad channels of the
// whole file, the channels of every channel record and the buffer table.
void decode_info(const ZorScan &s, const std::vector<char> &img, Control &c) {
    ZorTagTable t;
    t.file = "/fuzz/fuzz.fif";
    t.len = static_cast<int64_t>(img.size());
    t.kind = s.kind;
    t.type = s.type;
    t.size.assign(s.size.begin(), s.size.end());
    t.fpos = s.fpos;
    t.bpos = s.bpos;
    t.B = reinterpret_cast<const uint8_t *>(s.kept.data());
    t.nB = static_cast<int64_t>(s.kept.size());
    t.mem = reinterpret_cast<const uint8_t *>(img.data());
    t.nmem = t.len;
    ZorEngineError err;
    if (!zor_InfoCheckTable(t, &err)) finding("info", "the scan's own table refused: " + err.message);
    ZorTree tree;
    if (!zor_InfoTree(t, &tree, &err)) {
        check_error(err, "tree");
        return;
    }
    ZorValue owner;
    check_value(zor_TreeValue(tree, &owner), "tree");
    check_value(owner, "tree");
    const bool clean = c.byte() & 1;
    for (bool head_only : {false, true}) {
        ZorValue info;
        int64_t mi = -1;
        ZorInfoTodo todo;
        if (zor_InfoMeas(t, tree, clean, head_only, &info, &mi, &todo, &err)) {
            check_value(info, "info");
            if (mi < 0 || mi >= tree.nblocks()) finding("info", "the info block is not a block");
        } else {
            check_error(err, "info");
        }
    }
    ZorValue v, w;
    if (zor_InfoProjs(t, tree, -1, &v, &err)) check_value(v, "projs");
    else check_error(err, "projs");
    if (zor_InfoBads(t, tree, -1, &v, &err)) check_value(v, "bads");
    else check_error(err, "bads");
    std::vector<int64_t> recs;
    for (int64_t i = 0; i < t.ntags(); ++i)
        if (t.kind[i] == zor_kind::tag::ch_info) recs.push_back(i);
    const int64_t block = tree.nblocks() > 0 ? static_cast<int64_t>(c.byte() % (tree.nblocks() + 1)) - 1 : -1;
    if (zor_InfoChs(t, tree, block, recs, &v, &w, &err)) {
        check_value(v, "chs");
        check_value(w, "chs");
    } else {
        check_error(err, "chs");
    }
    const int64_t cut = s.cut - 1;
    if (zor_InfoRawTable(t, tree, c.edge(), cut, &v, &err)) check_value(v, "raw");
    else check_error(err, "raw");
}

// The one-call open (engine/zor_open.h) of the image as a file's bytes,
// plain or gzipped (decompressed up to 16 MB), the words of its checks,
// every whole-file reader of the registry on it, and the host's struct.
void open_and_load(const std::vector<char> &img) {
    ZorOpenFile f;
    ZorEngineError err;
    if (!zor_OpenBytes("/fuzz/fuzz.fif", img.data(), static_cast<int64_t>(img.size()), false, int64_t(1) << 24, &f,
                       &err)) {
        check_error(err, "open");
        return;
    }
    const ZorTagTable &t = f.table;
    for (int64_t i = 0; i < t.ntags(); ++i) {
        const size_t k = static_cast<size_t>(i);
        if (t.fpos[k] < 0 || t.fpos[k] + 16 > t.len) finding("open", "a header outside the file");
        if (t.bpos[k] >= 0 && t.bpos[k] + 16 + t.size[k] > static_cast<int64_t>(f.kept.size()))
            finding("open", "a kept tag outside the kept bytes");
    }
    zor_CheckMissing(t, f.tree, f.cut, f.tail);
    zor_CheckHolds(t, f.tree);
    size_t n = 0;
    const ZorReaderEntry *rows = zor_ReaderTable(&n);
    for (size_t r = 0; r < n; ++r) {
        ZorLoad L;
        if (zor_LoadOpened(rows[r], f, &L, &err)) {
            check_value(L.value, rows[r].name);
            check_value(L.warnings_value(), rows[r].name);
        } else {
            check_error(err, rows[r].name);
        }
    }
    check_value(zor_OpenTakeValue(&f), "open");
}

// The image as a source estimate's file, .stc and .w: a volume of it, and a
// surface of it as both halves (sorted when its vertices are not in order),
// its data read into a result with a guard after it; the image as a
// label's text, and as a label's file name.
void source_files(const std::vector<char> &img) {
    const int64_t n = static_cast<int64_t>(img.size());
    ZorSource src[2];
    for (ZorSource &s : src) s.set_memory(img.data(), n, "/fuzz/fuzz.fif");
    for (bool w : {false, true}) {
        for (int count : {1, 2}) {
            ZorStc s;
            s.count = count;
            ZorEngineError err;
            bool ok = true;
            for (int k = 0; k < count && ok; ++k) ok = zor_StcHead(src[k], w, &s.half[k], &err);
            if (ok) ok = zor_StcCheck(&s, &err);
            if (!ok) {
                check_error(err, "stc");
                continue;
            }
            int64_t rows = 0;
            for (int k = 0; k < count; ++k) {
                const ZorStcHalf &h = s.half[k];
                if (static_cast<int64_t>(h.vertices.size()) != h.nv) finding("stc", "vertices differ from the count");
                for (size_t i = 1; i < h.vertices.size(); ++i)
                    if (!(h.vertices[i] > h.vertices[i - 1])) finding("stc", "vertices not increasing after the check");
                rows += h.nv;
            }
            if (rows != s.nrows || (!s.order.empty() && static_cast<int64_t>(s.order.size()) != rows))
                finding("stc", "rows differ from the halves");
            if (s.nrows * s.ncols > n) finding("stc", "more values than the image holds");
            std::vector<float> out(static_cast<size_t>(s.nrows * s.ncols) + 1, 0.0f);
            out.back() = 6789.0f;
            if (!zor_StcData(s, src, out.data(), &err)) check_error(err, "stc data");
            if (out.back() != 6789.0f) finding("stc data", "wrote past the result");
        }
    }
    ZorValue label;
    ZorEngineError err;
    if (zor_LabelDecode("/fuzz/fuzz.fif", "lh", "fuzz-lh", img.data(), n, &label, &err)) {
        check_value(label, "label");
        const ZorValue &v = label.elems[0];
        for (size_t i = 1; i < v.num.size(); ++i)
            if (!(v.num[i] > v.num[i - 1])) finding("label", "vertices not increasing");
    } else {
        check_error(err, "label");
    }
    std::string hemi, name;
    if (!zor_LabelName(std::string(img.begin(), img.end()), &hemi, &name, &err) && err.id != "zor:badArgument")
        finding("label name", "error id " + err.id);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    if (size == 0) return 0;
    size_t L = data[size - 1];
    if (L > size - 1) L = size - 1;
    size_t nimg = size - 1 - L;
    Control c{data + nimg, L};
    // The image in its own heap block, so that a read past it is caught.
    std::vector<char> img(data, data + nimg);
    ZorSource src;
    src.set_memory(img.data(), static_cast<int64_t>(img.size()), "/fuzz/fuzz.fif");

    // The epochs read: blocks of values from a position in the image, from
    // the second half of the control bytes (the first half drives the raw
    // read, so that the seeds keep their meaning).
    {
        Control c{data + nimg, L, L / 2};
        ZorBlocksRequest blk;
        blk.pos = c.byte() % 64;
        blk.nrow = 1 + c.byte() % 9;
        blk.ncol = c.byte() % 40;
        blk.nblock = c.byte() % 30;
        const int32_t btypes[] = {2, 3, 4, 5, 16, 6};
        blk.fiff_type = btypes[c.byte() % 6];
        std::vector<double> bc(static_cast<size_t>(blk.nrow) - (c.byte() % 13 == 0), 0.5);
        blk.cals = bc.data();
        blk.ncals = static_cast<int64_t>(bc.size());
        ZorEngineError berr;
        if (zor_EngineCheckBlocks(src, blk, &berr)) {
            std::vector<double> out(static_cast<size_t>(blk.nrow * blk.ncol * blk.nblock) + 1, 0.0);
            out.back() = 6789.0;
            if (!zor_EngineRunBlocks(src, blk, out.data(), 1 + c.byte() % 3, &berr)) check_error(berr, "epochs");
            if (out.back() != 6789.0) finding("epochs", "wrote past the result");
        } else {
            check_error(berr, "epochs");
        }
    }
    // The text-number decoder (zor_text.h): the image as text. Its counts
    // size the outputs exactly (a write past them is a heap overflow), and
    // a whole read gives every line its fields.
    {
        const int64_t n = static_cast<int64_t>(img.size());
        const ZorTextCounts tc = zor_TextCount(img.data(), n);
        std::vector<double> tv(static_cast<size_t>(tc.fields)), tl(static_cast<size_t>(tc.lines), 0.0);
        const int64_t bad = zor_TextNumbers(img.data(), n, tv.data(), tl.data());
        if (bad < 0 || bad > tc.fields) finding("numbers", "a bad field outside the fields");
        double sum = 0;
        for (double k : tl) sum += k;
        if (bad == 0 && sum != static_cast<double>(tc.fields)) finding("numbers", "the lines' fields do not add up");
    }
    // The writers' encoder (fiff/zor_fiff_encode.h): the image's bytes as
    // samples, divisors and a type from the last quarter of the control
    // bytes (read, not taken, so the blocks above keep their meaning). It
    // must write exactly its size and report as refused the first value
    // that an integer type cannot hold.
    {
        Control c{data + nimg, L, L - L / 4};
        const int32_t etypes[] = {2, 16, 3, 4, 5};
        const int32_t etype = etypes[c.byte() % 5];
        const int64_t enchan = 1 + c.byte() % 9;
        const int64_t en = static_cast<int64_t>(nimg / 8) / enchan;
        const int64_t ebuf = 1 + c.byte() % 7;
        std::vector<double> ex(static_cast<size_t>(enchan * en) + 1);
        if (en > 0) std::memcpy(ex.data(), img.data(), static_cast<size_t>(enchan * en) * 8);
        std::vector<double> ediv(static_cast<size_t>(enchan));
        for (double &d : ediv) d = c.edge();
        const int64_t esize = zor_EncodeBuffersSize(enchan, en, ebuf, etype);
        if (esize < 0) finding("encode", "no size for a small block");
        std::vector<uint8_t> eout(static_cast<size_t>(esize) + 1, 0xA5);
        const int64_t bad = zor_EncodeBuffers(ex.data(), enchan, en, ediv.data(), etype, ebuf, eout.data(),
                                              1 + c.byte() % 3);
        if (eout.back() != 0xA5) finding("encode", "wrote past the result");
        if (bad >= 0 && !zor_EncodeIsInteger(etype)) finding("encode", "a float type refused a value");
        if (zor_EncodeIsInteger(etype)) {
            const double lo = etype == 3 ? -2147483649.0 : -32769.0, hi = etype == 3 ? 2147483648.0 : 32768.0;
            int64_t want = -1;
            for (int64_t i = 0; i < enchan * en && want < 0; ++i) {
                const double q = ex[static_cast<size_t>(i)] / ediv[static_cast<size_t>(i % enchan)];
                if (!(q > lo && q < hi)) want = i;
            }
            if (bad != want) finding("encode", "the first refused value");
        }
    }
    open_and_load(img);
    source_files(img);
    const int64_t keeps[] = {int64_t(1) << 53, 0, 16, 4 << 20};
    int64_t keep_max = keeps[c.byte() % 4];
    ZorScan s;
    ZorEngineError err;
    if (!zor_EngineScan(src, keep_max, &s, &err)) {
        check_error(err, "scan");
        return 0;
    }
    int64_t kept = 0;
    for (size_t i = 0; i < s.kind.size(); ++i) {
        if (s.fpos[i] < 0 || s.fpos[i] + 16 > static_cast<int64_t>(nimg)) finding("scan", "a header outside the image");
        if (s.bpos[i] >= 0) {
            int64_t n = 16 + static_cast<int64_t>(s.size[i]);
            if (s.bpos[i] != kept || std::memcmp(s.kept.data() + kept, img.data() + s.fpos[i], n) != 0)
                finding("scan", "kept bytes differ from the image");
            kept += n;
        }
    }
    if (kept != static_cast<int64_t>(s.kept.size())) finding("scan", "kept byte count");

    // The info decoder, from the third quarter of the control bytes (read,
    // not taken, so the raw read below keeps its meaning).
    {
        Control ic{data + nimg, L, L / 2 + L / 4};
        decode_info(s, img, ic);
    }

    // A segment table over the data buffers, as the toolbox builds it.
    int64_t nchan = 1 + c.byte() % 40;
    const double types[] = {2, 16, 3, 4, 5};
    const double widths[] = {2, 2, 4, 4, 8};
    int ti = c.byte() % 5;
    std::vector<double> segs;
    double first = 0;
    for (size_t i = 0; i < s.kind.size() && segs.size() < 7 * 100000; ++i) {
        if (s.kind[i] != zor_kind::tag::data_buffer || s.size[i] < 0) continue;
        double n = std::floor(s.size[i] / (widths[ti] * nchan));
        double have = n;
        if (static_cast<int64_t>(i + 1) == s.cut)
            have = std::floor((static_cast<double>(nimg) - s.fpos[i] - 16) / (widths[ti] * nchan));
        if (c.byte() % 8 == 0) {   // a skip before this buffer
            double skip[] = {first, n, n, -1, 0, 0, 1};
            segs.insert(segs.end(), skip, skip + 7);
            first += n;
        }
        double e[] = {first, n, have, static_cast<double>(s.fpos[i] + 16), types[ti], widths[ti], 1};
        segs.insert(segs.end(), e, e + 7);
        first += n;
    }
    int changes = c.byte() % 4;
    for (int k = 0; k < changes && !segs.empty(); ++k) {
        size_t at = c.u32() % segs.size();
        segs[at] = c.edge();
    }
    ZorReadRequest req;
    req.set_table(segs.data(), static_cast<int64_t>(segs.size() / 7));
    req.nchan = nchan;
    int npick = c.byte() % 6;
    for (int k = 0; k < npick; ++k) {
        int32_t pick = static_cast<int32_t>(c.byte() % (nchan + 1));
        if (c.byte() % 7 == 0) pick = -1 - pick;   // outside the channels
        req.picks.push_back(pick);
    }
    std::vector<double> cals(req.picks.empty() ? nchan : req.picks.size(), 1e-13);
    if (c.byte() % 9 == 0) cals.pop_back();
    req.cals = cals.data();
    req.ncals = static_cast<int64_t>(cals.size());
    int64_t total = static_cast<int64_t>(first);
    int64_t a = total > 0 ? static_cast<int64_t>(c.u32() % (total + 2)) : 0;
    int64_t b = a + static_cast<int64_t>(c.u32() % 3000) - 2;
    req.start = a;
    req.stop = b;
    std::vector<const ZorSource *> srcs = {&src};
    if (c.byte() % 11 == 0) srcs.clear();   // a table naming a part that is not there
    ZorReadPlan plan;
    if (!zor_EnginePlanRead(srcs, req, &plan, &err)) {
        if (srcs.empty()) {
            if (err.id.rfind("zor:", 0) != 0) finding("plan", "error id " + err.id);
        } else {
            check_error(err, "plan");
        }
        return 0;
    }
    if (plan.npick * plan.ncols > (int64_t(1) << 26)) return 0;   // the host would refuse it too
    // One guard double after the result: nothing may be written there.
    std::vector<double> out(static_cast<size_t>(plan.npick * plan.ncols) + 1, 0.0);
    out.back() = 12345.0;
    if (!zor_EngineRunRead(srcs, plan, out.data(), 1 + c.byte() % 4, &err)) check_error(err, "read");
    if (out.back() != 12345.0) finding("read", "wrote past the result");
    // The same picks corrected (engine/zor_mix.h): factors of rank 0 to 3
    // from the control bytes (edge values among them, non-finite ones
    // refused), the channels the picked rows need read, the rows mixed
    // into a result with its own guard.
    const int64_t k = c.byte() % 4;
    std::vector<double> fa(static_cast<size_t>(nchan * k)), fb(static_cast<size_t>(nchan * k));
    for (double &v : fa) v = c.byte() % 3 == 0 ? c.edge() : 0.0;
    for (double &v : fb) v = c.byte() % 3 == 0 ? c.edge() : 0.0;
    ZorMix mix;
    std::vector<int32_t> inputs;
    std::string why;
    if (!zor_MixBuild(fa.data(), fb.data(), nchan, k, req.picks, &mix, &inputs, &why) || mix.k == 0) return 0;
    if (mix.nout != plan.npick) finding("mix", "output rows differ from the picks");
    std::vector<double> in_cals(inputs.size(), 1e-13);
    ZorReadRequest mreq = req;
    mreq.picks = inputs;
    mreq.cals = in_cals.data();
    mreq.ncals = static_cast<int64_t>(in_cals.size());
    ZorReadPlan mplan;
    if (!zor_EnginePlanRead(srcs, mreq, &mplan, &err)) {
        check_error(err, "mixed plan");
        return 0;
    }
    std::vector<double> mout(static_cast<size_t>(mix.nout * mplan.ncols) + 1, 0.0);
    mout.back() = 12345.0;
    if (!zor_EngineRunMixedRead(srcs, mplan, mix, mout.data(), 1 + c.byte() % 4, &err)) check_error(err, "mixed read");
    if (mout.back() != 12345.0) finding("mixed read", "wrote past the result");
    return 0;
}
