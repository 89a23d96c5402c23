// The engine's block tree and measurement-info decoder (engine/zor_info.h)
// on small FIFF images built here and listed by the engine's own scan, its
// refusal of hostile files and tables, and the MEX gateway's tree, info and
// kinds operations as a host calls them.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zor_engine.h"
#include "zor_fiff_encode.h"
#include "zor_fiff_types.h"
#include "zor_info.h"
#include "zor_info_kinds.h"
#include "zor_test_util.h"

namespace {

using namespace zor_kind;
using zt::FiffImage;

// Types the decoder reads by their layout, not by a name in its table.
constexpr int32_t kChInfoStruct = 30;                            // a 96-byte channel record
// The flag for a matrix is combined with the element type in one word, so a decoder must take the
// two apart before it knows that the values are 4-byte floats.
constexpr int32_t kDenseFloat = type::matrix | type::float_;      // a dense float matrix
constexpr int32_t kSparseCcsFloat = type::matrix | (16 << 16) | type::float_;   // compressed columns

// Packs each value into four bytes through the image's own put32, so hand-built payloads follow
// the same byte order as the rest of the image. An empty list gives an empty payload.
std::vector<uint8_t> ints(std::initializer_list<int32_t> v) {
    std::vector<uint8_t> b;
    for (int32_t x : v) FiffImage::put32(b, static_cast<uint32_t>(x));
    return b;
}
std::vector<uint8_t> floats(std::initializer_list<float> v) {
    std::vector<uint8_t> b;
    for (float x : v) FiffImage::putf(b, x);
    return b;
}
// The first argument is taken by value and extended, so calls can be nested to lay out a payload
// piece by piece without changing the caller's vectors.
std::vector<uint8_t> cat(std::vector<uint8_t> a, const std::vector<uint8_t> &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A FIFF image written tag by tag.
struct Fiff : FiffImage {
    // A block is written as a pair of tags whose payload is the block kind. Each call adds one tag
    // and so one row of the table, which is why the row numbers used in the tests depend on the
    // exact order of calls.
    void start(int32_t block) { tag(tag::block_start, type::int_, ints({block})); }
    void end(int32_t block) { tag(tag::block_end, type::int_, ints({block})); }
    void i32(int32_t kind, int32_t v) { tag(kind, type::int_, ints({v})); }
    void f32(int32_t kind, float v) { tag(kind, type::float_, floats({v})); }
    void str(int32_t kind, const std::string &s) { tag(kind, type::string, std::vector<uint8_t>(s.begin(), s.end())); }
    // The file id: version, machine id, seconds, microseconds.
    void id(int32_t secs, int32_t usecs) { tag(tag::file_id, type::id_struct, ints({0x10003, 7, 9, secs, usecs})); }
    // A channel record of `bytes` bytes (96 is whole).
    void channel(const std::string &name, int32_t kind, int32_t scanno, size_t bytes = 96) {
        // The whole record adds up to 96 bytes: three integers (12), range and cal (8), coil type
        // (4), twelve location floats (48), unit and multiplier (8) and the name (16).
        std::vector<uint8_t> r = ints({scanno, scanno, kind});
        r = cat(r, floats({1.0f, 2e-13f}));   // range, cal
        r = cat(r, ints({3012}));             // coil type
        // The location depends on the scan number, so the channels get different values. Multiples
        // of 0.25 are exact in a float: for scanno 2 and k = 11 the value is 0.25 * 13 = 3.25.
        for (int k = 0; k < 12; ++k) FiffImage::putf(r, 0.25f * static_cast<float>(k + scanno));
        r = cat(r, ints({112, -15}));         // unit (T/m), unit multiplier
        // The name field has a fixed width of 16 bytes and is filled up with zeros. A longer name
        // is cut, and one of exactly 16 characters has no terminator.
        std::vector<uint8_t> nm(16, 0);
        std::memcpy(nm.data(), name.data(), std::min<size_t>(name.size(), 16));
        r = cat(r, nm);
        // Cuts or pads the finished record to the wanted length. With 95 bytes and the short names
        // used here only a padding zero of the name is lost, so the length is the single fault in
        // the record.
        r.resize(bytes, 0);
        tag(tag::ch_info, kChInfoStruct, r);
    }
    // A transform from -> to: rotation by 90 degrees about z, a move, and
    // the inverse (which the decoder does not read).
    void trans(int32_t from, int32_t to) {
        // The frames come first, then the rotation as nine floats row by row, then the three
        // floats of the move.
        std::vector<uint8_t> r = ints({from, to});
        r = cat(r, floats({0, -1, 0, 1, 0, 0, 0, 0, 1, 0.01f, 0.02f, 0.03f}));
        r = cat(r, floats({0, 1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0}));
        tag(tag::coord_trans, type::coord_trans_struct, r);
    }
};

// The measurement of the tests: two channels, a transform, a projector,
// bad channels, a short and an empty text, and a processing record with a
// sparse decoupler. `tweak` may change it before the end of the info block.
struct MeasOptions {
    // Written as it stands into the nchan tag, while measurement() adds two channel records
    // whatever this says. Another value therefore makes a file that contradicts itself.
    int32_t nchan = 2;
    // Applies to the first channel record; the second one stays whole.
    size_t record_bytes = 96;
    // Written in this order, which matters when the same pair of frames occurs twice. The default
    // is stored from head to device, the direction the host still has to invert.
    std::vector<std::pair<int32_t, int32_t>> transforms = {{coord::head, coord::device}};
    // The trailer of a dense matrix is read from its end: the last integer is the number of
    // dimensions, and the dimensions before it start with the columns. {2, 1, 2} is thus two
    // dimensions, 1 row and 2 columns.
    std::vector<uint8_t> proj_trailer = ints({2, 1, 2});            // a 1 x 2 matrix
    // Column starts of the sparse matrix, one more than it has columns. {0, 1, 2} gives each of
    // the two columns one value; the last entry must equal the number of stored values, and the
    // entries may not go down.
    std::vector<uint8_t> ctc_pointers = ints({0, 1, 2});
};

// With the default options this writes 31 tags in 8 blocks. Tests rely on the positions: counted
// from 1, nchan is tag 4 and the channel records are tags 6 and 7, and the info block is block 2.
// A tag added near the start shifts all of these.
std::vector<uint8_t> measurement(const MeasOptions &o = MeasOptions()) {
    Fiff f;
    f.id(1600000000, 250);
    f.start(block::meas);
    f.start(block::meas_info);
    f.i32(tag::nchan, o.nchan);
    // No filter tags are written, so the decoder has to derive lowpass (500, half of this rate)
    // and highpass (0) itself.
    f.f32(tag::sfreq, 1000.0f);
    f.channel("MEG 0113", ch::meg, 1, o.record_bytes);
    f.channel("EEG 001", ch::eeg, 2);
    for (const auto &t : o.transforms) f.trans(t.first, t.second);
    f.str(tag::experimenter, "ab");
    // An empty tag is not the same as a missing one: this comes back as a 1 x 0 text, while a text
    // without a tag comes back as 0 x 0.
    f.str(tag::comment, "");
    f.start(block::proj);
    f.start(block::proj_item);
    // The same tag kind as the description of the measurement, but inside a projector block. The
    // decoder has to go by the owning block to tell "PCA-v1" from the empty description.
    f.str(tag::comment, "PCA-v1");
    f.i32(tag::proj_item_kind, 1);
    f.i32(tag::proj_item_nvec, 1);
    // Names are joined with colons in one string, which the decoder splits into a cell of names.
    f.str(tag::proj_item_ch_name_list, "MEG 0113:EEG 001");
    // The two values come first and the dimensions after them, so a test can break the trailer
    // without touching the values.
    f.tag(tag::proj_item_vectors, kDenseFloat, cat(floats({0.5f, -0.25f}), o.proj_trailer));
    f.end(block::proj_item);
    f.end(block::proj);
    f.start(block::mne_bad_channels);
    // The second name belongs to no channel of the file. It stays in the list unless the decoder
    // is asked to clean the bad channels.
    f.str(tag::mne_ch_name_list, "EEG 001:XYZ 999");
    f.end(block::mne_bad_channels);
    f.end(block::meas_info);
    // This block lies beside the info block, not inside it, yet its content has to appear in the
    // decoded info as proc_history.
    f.start(block::processing_history);
    f.start(block::processing_record);
    f.start(block::channel_decoupler);
    // 2 x 2, (1,1) = 1.5 and (2,2) = -2: values, rows, column starts, then
    // nz, rows, columns, dimensions.
    f.tag(tag::decoupler_matrix, kSparseCcsFloat,
          cat(cat(cat(floats({1.5f, -2.0f}), ints({0, 1})), o.ctc_pointers), ints({2, 2, 2, 2})));
    f.end(block::channel_decoupler);
    f.end(block::processing_record);
    f.end(block::processing_history);
    f.end(block::meas);
    return f.bytes;
}

// A file listed by the engine's scan, with the tag table over it (the whole
// file in memory, every payload kept).
struct Listed {
    // Declared before the table, which points into this buffer and into scan.kept. Both have to
    // live, unmoved, as long as the table is used.
    std::vector<uint8_t> bytes;
    ZorScan scan;
    ZorTagTable table;
    ZorEngineError err;
    bool ok = false;

    // The limit of 2^30 bytes is far above the size of these images, so the scan keeps every
    // payload in scan.kept.
    explicit Listed(std::vector<uint8_t> b, int64_t keep_max = int64_t(1) << 30) : bytes(std::move(b)) {
        ZorSource src;
        // The source reads from the member, not from the parameter b, which has already been moved
        // from at this point.
        src.set_memory(reinterpret_cast<const char *>(bytes.data()), static_cast<int64_t>(bytes.size()),
                       "/data/test.fif");
        ok = zor_EngineScan(src, keep_max, &scan, &err);
        // The table gets its own copies of the row vectors, so a test can tamper with a row
        // without changing the scan. The kept bytes and the file bytes are shared by pointer
        // instead.
        ZorTagTable &t = table;
        t.file = "/data/test.fif";
        t.len = static_cast<int64_t>(bytes.size());
        t.kind = scan.kind;
        t.type = scan.type;
        t.size.assign(scan.size.begin(), scan.size.end());
        t.fpos = scan.fpos;
        t.bpos = scan.bpos;
        t.B = reinterpret_cast<const uint8_t *>(scan.kept.data());
        t.nB = static_cast<int64_t>(scan.kept.size());
        t.mem = bytes.data();
        t.nmem = t.len;
    }
    // A copy would carry pointers into the buffers of the object it came from. Deleting the copy
    // constructor also stops the implicit move.
    Listed(const Listed &) = delete;
};

// ---- The tree ---------------------------------------------------------------

TEST(EngineInfoTree, NestedBlocksAndOneLeftOpen) {
    // The numbers beside the calls are 0-based tag rows, and the vectors expected below are
    // written in terms of them.
    Fiff f;
    f.id(0, 0);                          // tag 0
    f.start(block::meas);                // 1   block 0
    f.start(block::meas_info);           // 2   block 1
    f.i32(tag::nchan, 1);                // 3
    f.end(block::meas_info);             // 4
    // No end tag follows, neither for this block nor for meas around it, so the tree has to close
    // both at the end of the table.
    f.start(block::raw_data);            // 5   block 2, left open
    f.i32(tag::first_sample, 0);         // 6
    Listed L(f.bytes);
    ASSERT_TRUE(L.ok) << L.err.message;
    ZorTree T;
    ZorEngineError err;
    ASSERT_TRUE(zor_InfoTree(L.table, &T, &err)) << err.message;
    EXPECT_EQ(T.kind, (std::vector<int32_t>{block::meas, block::meas_info, block::raw_data}));
    EXPECT_EQ(T.first, (std::vector<int64_t>{1, 2, 5}));
    EXPECT_EQ(T.last, (std::vector<int64_t>{6, 4, 6}));   // open blocks end at the last tag
    EXPECT_EQ(T.parent, (std::vector<int64_t>{-1, 0, 0}));
    // The outermost block has level 1, not 0, even though rows and block indices count from 0
    // here.
    EXPECT_EQ(T.level, (std::vector<int64_t>{1, 2, 2}));
    EXPECT_EQ(T.open, (std::vector<uint8_t>{1, 0, 1}));
    // Each tag belongs to the innermost block open at that point. The start and end tags count as
    // part of their own block: tags 2 and 4 belong to block 1. The file id stands before any block
    // and gets -1.
    EXPECT_EQ(T.owner, (std::vector<int64_t>{-1, 0, 1, 1, 1, 2, 2}));

    // As the host sees it: 1-based rows, 0 for none, open a logical row.
    ZorValue owner;
    // One call makes both values: the block table is returned and the owner row is written through
    // the pointer. Adding one to each index also turns the -1 for "none" into 0, so parent {-1, 0,
    // 0} becomes {0, 1, 1}.
    ZorValue blk = zor_TreeValue(T, &owner);
    ASSERT_EQ(blk.kind, ZorValue::kStruct);
    EXPECT_EQ(blk.fields, (std::vector<std::string>{"kind", "first", "level", "last", "open", "parent"}));
    EXPECT_EQ(blk["first"].num, (std::vector<double>{2, 3, 6}));
    EXPECT_EQ(blk["last"].num, (std::vector<double>{7, 5, 7}));
    EXPECT_EQ(blk["parent"].num, (std::vector<double>{0, 1, 1}));
    // The class is checked apart from the numbers, because num holds doubles for a logical value
    // too.
    EXPECT_EQ(blk["open"].kind, ZorValue::kLogical);
    EXPECT_EQ(blk["open"].num, (std::vector<double>{1, 0, 1}));
    EXPECT_EQ(owner.num, (std::vector<double>{0, 1, 2, 2, 2, 3, 3}));
    EXPECT_EQ(owner.dims[0], 1);
    EXPECT_EQ(owner.dims[1], 7);
}

TEST(EngineInfoTree, BrokenBlocksAreNamed) {
    struct Case {
        const char *what;
        std::function<void(Fiff &)> build;
        const char *text;
    };
    const std::vector<Case> cases = {
        {"an end with no block open",
         [](Fiff &f) {
             // The first end closes the one open block, so the second finds nothing left to close.
             f.start(block::meas);
             f.end(block::meas);
             f.end(block::meas);
         },
         "where none is open"},
        {"a start without a kind", [](Fiff &f) { f.tag(tag::block_start, type::int_, {}); }, "has no block kind"},
        {"a start with a short kind", [](Fiff &f) { f.tag(tag::block_start, type::int_, {0, 0, 1}); },
         "has no block kind"},
    };
    for (const Case &c : cases) {
        Fiff f;
        f.id(0, 0);
        c.build(f);
        Listed L(f.bytes);
        // The scan lists tags without looking at how blocks nest, so these files have to pass it.
        // The fault must be reported by the tree.
        ASSERT_TRUE(L.ok) << c.what << ": " << L.err.message;
        ZorTree T;
        ZorEngineError err;
        EXPECT_FALSE(zor_InfoTree(L.table, &T, &err)) << c.what;
        EXPECT_EQ(err.id, "zor:badStructure") << c.what;
        EXPECT_NE(err.message.find(c.text), std::string::npos) << c.what << ": " << err.message;
        // A search with rfind at position 0 tests for a prefix. Messages begin with the file's
        // name without its folder, so "/data/test.fif" shows as "test.fif: ".
        EXPECT_EQ(err.message.rfind("test.fif: ", 0), 0u) << err.message;
    }
}

// ---- The measurement info ------------------------------------------------------

// The info of a listed file, or the first error of the table check, the
// tree and the decoder.
struct Decoded {
    // Filled first and then handed to the decoder. It stays usable afterwards for calls that take
    // a table and its tree.
    ZorTree tree;
    ZorValue info;
    int64_t mi = -1;
    ZorInfoTodo todo;
    ZorEngineError err;
    bool ok = false;
};
void decode(const ZorTagTable &t, bool clean_bads, bool head_only, Decoded *d) {
    // The order matters: the table check comes first because the later steps index the table by
    // row and read through its positions. The chain stops at the first failure, so err holds that
    // step's message and the later steps do not run.
    d->ok = zor_InfoCheckTable(t, &d->err) && zor_InfoTree(t, &d->tree, &d->err) &&
            zor_InfoMeas(t, d->tree, clean_bads, head_only, &d->info, &d->mi, &d->todo, &d->err);
}

std::vector<std::string> texts(const ZorValue &cell) {
    std::vector<std::string> v;
    for (const ZorValue &e : cell.elems) v.push_back(e.text);
    return v;
}
// Copies the dimensions into int64 so that they can be compared with a plain list, whatever type
// the value holds them in.
std::vector<int64_t> shape(const ZorValue &v) { return std::vector<int64_t>(v.dims.begin(), v.dims.end()); }

TEST(EngineInfoMeas, SmallMeasurementValuesAndShapes) {
    Listed L(measurement());
    ASSERT_TRUE(L.ok) << L.err.message;
    Decoded d;
    decode(L.table, false, false, &d);
    ASSERT_TRUE(d.ok) << d.err.message;
    ZorValue &info = d.info;
    // Blocks count from 0 in the engine, so the info block inside meas is 1 here and 2 at the
    // gateway.
    EXPECT_EQ(d.mi, 1);   // the info block is the second block
    EXPECT_TRUE(info["nchan"].is_scalar());
    EXPECT_EQ(info["nchan"].value(), 2);
    EXPECT_EQ(info["sfreq"].value(), 1000);
    EXPECT_EQ(info["lowpass"].value(), 500);   // half the sampling rate without a filter tag
    EXPECT_EQ(info["highpass"].value(), 0);
    EXPECT_EQ(texts(info["ch_names"]), (std::vector<std::string>{"MEG 0113", "EEG 001"}));
    EXPECT_EQ(shape(info["ch_names"]), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(texts(info["bads"]), (std::vector<std::string>{"EEG 001", "XYZ 999"}));
    // Text: a short string, an empty tag (1 x 0) and a missing tag (0 x 0).
    EXPECT_EQ(info["experimenter"].text, "ab");
    EXPECT_EQ(info["description"].kind, ZorValue::kChar);
    EXPECT_EQ(shape(info["description"]), (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(info["utc_offset"].kind, ZorValue::kChar);
    EXPECT_EQ(shape(info["utc_offset"]), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(shape(info["line_freq"]), (std::vector<int64_t>{0, 0}));
    // No digitized points: a 0 x 0 struct array with its fields.
    EXPECT_EQ(info["dig"].kind, ZorValue::kStruct);
    EXPECT_EQ(shape(info["dig"]), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(info["dig"].fields.size(), 4u);
    // The channels: frames by kind, the location a 12 x 1 column.
    ZorValue &chs = info["chs"];
    ASSERT_EQ(shape(chs), (std::vector<int64_t>{1, 2}));
    // The frame is not stored in the record. A MEG channel gets the device frame and an EEG
    // channel the head frame.
    EXPECT_EQ(chs.at(0, "coord_frame").value(), coord::device);
    EXPECT_EQ(chs.at(1, "coord_frame").value(), coord::head);
    EXPECT_EQ(chs.at(1, "scanno").value(), 2);
    EXPECT_EQ(chs.at(0, "coil_type").value(), 3012);
    EXPECT_EQ(chs.at(0, "unit_mul").value(), -15);
    // The file holds a float, so the expected value is the float widened to double. The double
    // 2e-13 is a different number and would not compare equal.
    EXPECT_EQ(chs.at(0, "cal").value(), static_cast<double>(2e-13f));
    EXPECT_EQ(shape(chs.at(0, "loc")), (std::vector<int64_t>{12, 1}));
    // The last location value of the second channel, 0.25 * (11 + 2), shows that all twelve values
    // are read and that each channel gets its own.
    EXPECT_EQ(chs.at(1, "loc").num[11], 0.25 * 13);
    // The transform, stored head to device: the host inverts it.
    ZorValue &dh = info["dev_head_t"];
    EXPECT_EQ(dh["from"].value(), coord::head);
    EXPECT_EQ(dh["to"].value(), coord::device);
    ASSERT_EQ(shape(dh["trans"]), (std::vector<int64_t>{4, 4}));
    // The 4 x 4 matrix is listed column by column. The first stored row 0 -1 0 therefore appears
    // as elements 0, 4 and 8, and the move fills the last column above the closing 1.
    const std::vector<double> rot_move = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0,
                                          static_cast<double>(0.01f), static_cast<double>(0.02f),
                                          static_cast<double>(0.03f), 1};
    EXPECT_EQ(dh["trans"].num, rot_move);
    EXPECT_TRUE(d.todo.invert_dev_head);
    // No transform between the CTF head and the head frame is in the file, so there is nothing to
    // build a device to CTF transform from.
    EXPECT_FALSE(d.todo.make_dev_ctf);
    // The projector: its 1 x 2 vectors, names, kind and flag.
    ZorValue &p = info["projs"];
    ASSERT_EQ(shape(p), (std::vector<int64_t>{1, 1}));
    EXPECT_EQ(p["desc"].text, "PCA-v1");
    EXPECT_EQ(p["kind"].value(), 1);
    EXPECT_EQ(p["active"].kind, ZorValue::kLogical);
    // The projector block has no tag for this flag, so the value is the default: false, and of
    // logical class.
    EXPECT_EQ(p["active"].value(), 0);
    EXPECT_EQ(shape(p["data"]), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(p["data"].num, (std::vector<double>{0.5, -0.25}));
    EXPECT_EQ(texts(p["col_names"]), (std::vector<std::string>{"MEG 0113", "EEG 001"}));
    // Ids and the date taken from the file id.
    EXPECT_EQ(info["meas_id"]["secs"].value(), 1600000000);
    EXPECT_EQ(info["file_id"]["machid"].num, (std::vector<double>{7, 9}));
    EXPECT_EQ(info["meas_date"].num, (std::vector<double>{1600000000, 250}));
    // The sparse decoupler of the processing record, summed and sorted.
    ZorValue &hist = info["proc_history"];
    ASSERT_EQ(shape(hist), (std::vector<int64_t>{1, 1}));
    ZorValue &dec = hist["max_info"]["sss_ctc"]["decoupler"];
    ASSERT_EQ(dec.kind, ZorValue::kSparse);
    EXPECT_EQ(shape(dec), (std::vector<int64_t>{2, 2}));
    // Compressed columns: num holds the values, ir the 0-based row of each, and column c runs from
    // jc[c] up to jc[c + 1]. Value 1 (-2) thus lies in column 1 at row 1.
    EXPECT_EQ(dec.num, (std::vector<double>{1.5, -2}));
    EXPECT_EQ(dec.ir, (std::vector<int64_t>{0, 1}));
    EXPECT_EQ(dec.jc, (std::vector<int64_t>{0, 1, 2}));

    // With clean_bads the bad channel that is no channel of the file goes.
    Decoded c;
    decode(L.table, true, false, &c);
    ASSERT_TRUE(c.ok) << c.err.message;
    EXPECT_EQ(texts(c.info["bads"]), (std::vector<std::string>{"EEG 001"}));
    // head_only: the channel count alone.
    Decoded h;
    // The info block is still found and its index returned, although the struct then has a single
    // field.
    decode(L.table, false, true, &h);
    ASSERT_TRUE(h.ok) << h.err.message;
    EXPECT_EQ(h.info.fields, (std::vector<std::string>{"nchan"}));
    EXPECT_EQ(h.mi, 1);
    // The projectors of the whole file, through their own call.
    ZorValue projs;
    ZorEngineError err;
    // Block -1 asks for the projectors of the whole file; at the gateway, which counts from 1, the
    // same request is 0.
    ASSERT_TRUE(zor_InfoProjs(L.table, d.tree, -1, &projs, &err)) << err.message;
    EXPECT_EQ(projs.get(0, "data")->num, (std::vector<double>{0.5, -0.25}));
}

TEST(EngineInfoMeas, TransformsDecideWhatTheHostFinishes) {
    using P = std::pair<int32_t, int32_t>;
    struct Case {
        std::vector<P> transforms;
        // The first flag is set when the device and head transform that counts runs from head to
        // device. The second is set when the file links device to head, in either direction, and
        // CTF head to head, but has no device to CTF head transform of its own.
        bool invert, make_dev_ctf;
        int32_t dev_head_from;   // 0: no dev_head_t
    };
    const std::vector<Case> cases = {
        {{}, false, false, 0},
        {{{coord::head, coord::device}}, true, false, coord::head},
        {{{coord::device, coord::head}, {coord::ctf_head, coord::head}}, false, true, coord::device},
        // The last of a pair counts: head to device after device to head.
        {{{coord::device, coord::head}, {coord::head, coord::device}, {coord::ctf_head, coord::head}}, true, true,
         coord::head},
        {{{coord::device, coord::head}, {coord::ctf_head, coord::head}, {coord::ctf_device, coord::ctf_head}}, false,
         false, coord::device},
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        MeasOptions o;
        o.transforms = cases[k].transforms;
        Listed L(measurement(o));
        Decoded d;
        decode(L.table, false, false, &d);
        ASSERT_TRUE(d.ok) << k << ": " << d.err.message;
        EXPECT_EQ(d.todo.invert_dev_head, cases[k].invert) << k;
        EXPECT_EQ(d.todo.make_dev_ctf, cases[k].make_dev_ctf) << k;
        ZorValue &dh = d.info["dev_head_t"];
        // A file without the transform gives an empty dev_head_t and not a struct with empty
        // fields, so its "from" must not be read in that case.
        if (cases[k].dev_head_from == 0) {
            EXPECT_TRUE(dh.is_empty()) << k;
        } else {
            ASSERT_EQ(dh.kind, ZorValue::kStruct) << k;
            EXPECT_EQ(dh["from"].value(), cases[k].dev_head_from) << k;
        }
    }
}

TEST(EngineInfoMeas, HostileFilesAndTablesAreRefused) {
    struct Case {
        const char *what;
        // A function and not the bytes, so that each image is built when its turn comes in the
        // loop.
        std::function<std::vector<uint8_t>()> file;
        // Changes the table after a good scan, as a host could do by passing a struct it has
        // altered. The file itself stays whole in those cases.
        std::function<void(ZorTagTable &, const ZorScan &)> tamper;   // may be empty
        const char *id;
        const char *text;
        bool head_too;   // a split part's checks (head_only) find it too
    };
    // Turns a change of the options into a builder for the image, so that each case states just
    // the one thing that is broken.
    auto with = [](std::function<void(MeasOptions &)> set) {
        // The setter is captured by value because the returned builder runs long after this call
        // has ended; a reference to the parameter would dangle.
        return [set] {
            MeasOptions o;
            set(o);
            return measurement(o);
        };
    };
    // Each file or table has one fault, and the expected text tells which check found it. The
    // channel count and the faults of the table itself are also found with head_only; damage
    // inside a payload that head_only does not decode is not.
    const std::vector<Case> cases = {
        {"a channel record shorter than 96 bytes", with([](MeasOptions &o) { o.record_bytes = 95; }), nullptr,
         "zor:badStructure", "holds 95 bytes, fewer than the 96 of its record", false},
        {"a channel count that differs from the records", with([](MeasOptions &o) { o.nchan = 3; }), nullptr,
         "zor:badStructure", "2 channel records for 3 channels", true},
        {"a dense matrix with four dimensions", with([](MeasOptions &o) { o.proj_trailer = ints({2, 1, 4}); }),
         nullptr, "zor:badStructure", "broken dimension trailer", false},
        {"a dense matrix whose dimensions exceed its payload",
         with([](MeasOptions &o) { o.proj_trailer = ints({2, 2, 2}); }), nullptr, "zor:badStructure",
         "claims [2 2] elements of 4 bytes", false},
        {"a dense matrix with a negative dimension",
         with([](MeasOptions &o) { o.proj_trailer = ints({-2, -1, 2}); }), nullptr, "zor:badStructure",
         "which is not its payload", false},
        {"a sparse matrix whose pointers do not end at its count",
         with([](MeasOptions &o) { o.ctc_pointers = ints({0, 1, 1}); }), nullptr, "zor:badStructure",
         "broken pointers or indices", false},
        {"a sparse matrix whose pointers go down",
         with([](MeasOptions &o) { o.ctc_pointers = ints({0, 2, 1}); }), nullptr, "zor:badStructure",
         "broken pointers or indices", false},
        {"a payload past the end of the file",
         [] {
             // Built by hand because the cut tag has to be the last one in the file. A count of 0
             // agrees with the missing channel records, so no other check fails first.
             Fiff f;
             f.id(0, 0);
             f.start(block::meas);
             f.start(block::meas_info);
             f.i32(tag::nchan, 0);
             f.f32(tag::sfreq, 100.0f);
             f.tag(tag::experimenter, type::string, {'a', 'b', 'c'}, 100);   // cut by the end of the file
             return f.bytes;
         },
         nullptr, "zor:truncated", "the file ends inside the tag of kind 212", false},
        {"a kept position outside the kept bytes", [] { return measurement(); },
         [](ZorTagTable &t, const ZorScan &) { t.bpos[3] = t.nB - 8; }, "zor:badArgument",
         "tag 4 of the table lies outside its file or its kept bytes", true},
        {"a header outside the file", [] { return measurement(); },
         [](ZorTagTable &t, const ZorScan &) { t.fpos.back() = t.len - 15; }, "zor:badArgument",
         "lies outside its file", true},
        {"tag fields of different lengths", [] { return measurement(); },
         [](ZorTagTable &t, const ZorScan &) { t.size.pop_back(); }, "zor:badArgument", "differ in length", true},
        {"a negative size in the table", [] { return measurement(); },
         [](ZorTagTable &t, const ZorScan &) { t.size[2] = -4; }, "zor:badArgument", "tag 3 of the table", true},
    };
    // The scan must accept each image, damaged or not, so that the refusal under test comes from
    // the table check, the tree or the decoder.
    for (const Case &c : cases) {
        Listed L(c.file());
        ASSERT_TRUE(L.ok) << c.what << ": " << L.err.message;
        // An empty std::function tests as false, so cases with nullptr leave the table as listed.
        if (c.tamper) c.tamper(L.table, L.scan);
        // Both runs use the same table but a fresh Decoded, so no error or tree from the first run
        // can leak into the second.
        for (bool head_only : {false, true}) {
            Decoded d;
            decode(L.table, false, head_only, &d);
            const std::string label = std::string(c.what) + (head_only ? " (head only)" : "");
            // Success is required here and not just allowed: head_only must not start reading
            // payloads it has no use for.
            if (head_only && !c.head_too) {
                // The checks of a later split part do not reach this fault.
                EXPECT_TRUE(d.ok) << label << ": " << d.err.message;
                continue;
            }
            EXPECT_FALSE(d.ok) << label;
            EXPECT_EQ(d.err.id, c.id) << label << ": " << d.err.message;
            EXPECT_NE(d.err.message.find(c.text), std::string::npos) << label << ": " << d.err.message;
            EXPECT_EQ(d.err.message.rfind("test.fif: ", 0), 0u) << d.err.message;
        }
    }
}

// ---- The MEX gateway ------------------------------------------------------------

zorhost::CallResult engine(int nlhs, std::vector<const mxArray *> args) {
    // A refused call comes back as a result with ok false, an id and a message, so tests can look
    // at errors as plain values.
    return zorhost::call(zt::engine_entry(), nlhs, args);
}

// Output k of a call, now owned by the caller.
mxArray *take(zorhost::CallResult &r, size_t k) {
    // Using at() makes a missing output an exception instead of a read past the end.
    mxArray *a = r.outputs.at(k);
    // The slot is cleared so that the result no longer holds an array that is about to belong to a
    // struct. Without this the array would have two owners.
    r.outputs[k] = nullptr;
    return a;
}

// file_open's struct of the image, from the gateway's own scan (the bytes
// held in memory). Fields listed in `drop` are left out.
mxArray *file_struct(zt::Args &a, const std::vector<uint8_t> &bytes, const std::string &drop = "") {
    // The scan is called with 1e9 as its limit for kept bytes, far above these images. Output 3 of
    // the scan is not a field of the struct and stays with the result.
    mxArray *name = a.own(mxCreateString("/data/test.fif"));
    auto s = engine(7, {a.own(mxCreateString("scan")), name, a.scalar(1e9), a.bytes(bytes)});
    EXPECT_TRUE(s.ok) << s.message;
    // An ASSERT cannot be used in a function that returns a value, so a failed scan is reported
    // and null is returned. Callers check for null before they use the struct.
    if (!s.ok) return nullptr;
    std::vector<const char *> names;
    for (const char *n : {"file", "len", "kind", "type", "size", "fpos", "bpos", "B", "mem"})
        if (drop != n) names.push_back(n);
    const mwSize one[2] = {1, 1};
    mxArray *f = a.own(mxCreateStructArray(2, one, static_cast<int>(names.size()), names.data()));
    // Takes over the array it is given: the struct owns it after mxSetField, and the struct in
    // turn belongs to a.
    auto set = [&](const char *field, mxArray *v) {
        // A dropped field is not in the struct, so nothing would take the array over. It is
        // destroyed here, which keeps the count of live arrays right.
        if (drop == field) mxDestroyArray(v);
        else mxSetField(f, 0, field, v);
    };
    set("file", mxCreateString("/data/test.fif"));
    mxArray *len = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(len) = static_cast<double>(bytes.size());
    set("len", len);
    set("kind", take(s, 0));
    set("type", take(s, 1));
    set("size", take(s, 2));
    set("fpos", take(s, 4));
    set("bpos", take(s, 5));
    set("B", take(s, 6));
    mxArray *mem = mxCreateNumericMatrix(1, static_cast<mwSize>(bytes.size()), mxUINT8_CLASS, mxREAL);
    // The struct gets its own copy of the image, so the caller's vector may go away while the
    // struct is still in use.
    std::memcpy(mxGetData(mem), bytes.data(), bytes.size());
    set("mem", mem);
    return f;
}

std::vector<int64_t> mx_dims(const mxArray *a) { return zt::dims(a); }

std::string chars(const mxArray *a) {
    std::string s;
    // Host text has a count and no terminator, so the length comes from the array. Each wide
    // character is narrowed to one byte, which is enough for the ASCII texts of these images.
    const mxChar *p = mxGetChars(a);
    for (size_t k = 0; k < mxGetNumberOfElements(a); ++k) s += static_cast<char>(p[k]);
    return s;
}

// Checks that the host array m is the engine value v: class, shape and
// every element, all the way down (an unset slot is the 0 x 0 double []).
void expect_same(const ZorValue &v, const mxArray *m, const std::string &path) {
    // The host reads an unset cell or field as [], so a null pointer is a valid form of this one
    // value. For any other value it is an error.
    const bool empty_double = v.kind == ZorValue::kDouble && v.dims.size() == 2 && v.dims[0] == 0 && v.dims[1] == 0;
    if (!m) {
        EXPECT_TRUE(empty_double) << path << " is unset";
        return;
    }
    // The host drops trailing dimensions of length 1 beyond the second, so an engine shape of [2 3
    // 1] must match a host array of [2 3].
    std::vector<int64_t> want(v.dims.begin(), v.dims.end());
    while (want.size() > 2 && want.back() == 1) want.pop_back();
    // A failed ASSERT leaves this call alone, so the loops below are not run over arrays of the
    // wrong size. The callers higher up go on with the next element.
    ASSERT_EQ(mx_dims(m), want) << path;
    const size_t n = static_cast<size_t>(v.numel());
    switch (v.kind) {
        case ZorValue::kDouble:
            ASSERT_EQ(mxGetClassID(m), mxDOUBLE_CLASS) << path;
            // A sparse array also has the class double, so the class alone does not tell the two
            // apart, and its value list is shorter than its element count.
            ASSERT_FALSE(mxIsSparse(m)) << path;
            // The comparison is exact, since the host must get the very numbers the engine holds.
            // A NaN would not match itself here.
            for (size_t k = 0; k < n; ++k) EXPECT_EQ(mxGetPr(m)[k], v.value(k)) << path << "(" << k + 1 << ")";
            break;
        case ZorValue::kLogical:
            ASSERT_EQ(mxGetClassID(m), mxLOGICAL_CLASS) << path;
            for (size_t k = 0; k < n; ++k) EXPECT_EQ(mxGetLogicals(m)[k], v.value(k) != 0) << path;
            break;
        case ZorValue::kChar:
            ASSERT_EQ(mxGetClassID(m), mxCHAR_CLASS) << path;
            EXPECT_EQ(chars(m), v.text) << path;
            break;
        case ZorValue::kCell:
            ASSERT_EQ(mxGetClassID(m), mxCELL_CLASS) << path;
            for (size_t k = 0; k < n; ++k)
                expect_same(v.elems[k], mxGetCell(m, static_cast<mwIndex>(k)), path + "{" + std::to_string(k + 1) + "}");
            break;
        case ZorValue::kStruct: {
            ASSERT_EQ(mxGetClassID(m), mxSTRUCT_CLASS) << path;
            const size_t nf = v.fields.size();
            ASSERT_EQ(mxGetNumberOfFields(m), static_cast<int>(nf)) << path;
            for (size_t j = 0; j < nf; ++j) {
                // Fields are compared by position, so their order is part of what the host may
                // rely on.
                ASSERT_STREQ(mxGetFieldNameByNumber(m, static_cast<int>(j)), v.fields[j].c_str()) << path;
                // The engine stores struct arrays element by element with all fields together.
                // With 4 fields, field 2 of element 1 is elems[1 * 4 + 2] = elems[6].
                for (size_t e = 0; e < n; ++e)
                    expect_same(v.elems[e * nf + j], mxGetFieldByNumber(m, static_cast<mwIndex>(e), static_cast<int>(j)),
                                path + "(" + std::to_string(e + 1) + ")." + v.fields[j]);
            }
            break;
        }
        case ZorValue::kSparse: {
            ASSERT_TRUE(mxIsSparse(m)) << path;
            ASSERT_EQ(mxGetClassID(m), mxDOUBLE_CLASS) << path;
            // The shapes already agree, so the host array has as many column starts as the engine
            // value. The last of them is the number of stored values, which the loop below goes
            // through.
            for (size_t c = 0; c < v.jc.size(); ++c) EXPECT_EQ(mxGetJc(m)[c], v.jc[c]) << path;
            for (size_t k = 0; k < v.num.size(); ++k) {
                EXPECT_EQ(mxGetIr(m)[k], v.ir[k]) << path;
                EXPECT_EQ(mxGetPr(m)[k], v.num[k]) << path;
            }
            break;
        }
    }
}

TEST(EngineInfoGateway, TreeInfoAndKindsAsTheEngineBuildsThem) {
    zt::Args a;
    // The expected values come from direct calls of the engine on the same bytes. What this test
    // adds is the conversion to host arrays and the change to 1-based numbers.
    Listed L(measurement());
    ASSERT_TRUE(L.ok);
    Decoded d;
    decode(L.table, false, false, &d);
    ASSERT_TRUE(d.ok) << d.err.message;
    mxArray *f = file_struct(a, L.bytes);
    ASSERT_NE(f, nullptr);
    auto str = [&](const char *s) { return a.own(mxCreateString(s)); };

    auto t = engine(2, {str("tree"), f});
    ASSERT_TRUE(t.ok) << t.message;
    ZorValue owner;
    // This call also fills owner, so it has to come before the comparison of the second output.
    expect_same(zor_TreeValue(d.tree, &owner), t.out(0), "blk");
    expect_same(owner, t.out(1), "owner");

    auto m = engine(4, {str("info"), f, str("meas"), a.scalar(0)});
    ASSERT_TRUE(m.ok) << m.message;
    expect_same(d.info, m.out(0), "info");
    EXPECT_EQ(zt::values<double>(m.out(1)), std::vector<double>{2});   // the 1-based info block
    ASSERT_EQ(mxGetClassID(m.out(2)), mxLOGICAL_CLASS);
    EXPECT_TRUE(mxGetLogicals(m.out(2))[0]);
    EXPECT_FALSE(mxGetLogicals(m.out(3))[0]);
    // A few values read the way a caller reads them.
    const mxArray *names = mxGetField(m.out(0), 0, "ch_names");
    ASSERT_TRUE(mxIsCell(names));
    EXPECT_EQ(chars(mxGetCell(names, 1)), "EEG 001");
    EXPECT_EQ(mxGetClassID(mxGetField(m.out(0), 0, "description")), mxCHAR_CLASS);
    EXPECT_EQ(mx_dims(mxGetField(m.out(0), 0, "description")), (std::vector<int64_t>{1, 0}));
    EXPECT_EQ(mx_dims(mxGetField(m.out(0), 0, "utc_offset")), (std::vector<int64_t>{0, 0}));
    EXPECT_EQ(mxGetField(m.out(0), 0, "line_freq"), nullptr);   // [] is left unset
    const mxArray *hist = mxGetField(m.out(0), 0, "proc_history");
    const mxArray *dec = mxGetField(mxGetField(mxGetField(hist, 0, "max_info"), 0, "sss_ctc"), 0, "decoupler");
    ASSERT_NE(dec, nullptr);
    EXPECT_TRUE(mxIsSparse(dec));
    EXPECT_EQ(mxGetPr(dec)[1], -2.0);

    // One output asked for: one made.
    auto m1 = engine(1, {str("info"), f, str("meas"), a.scalar(1)});
    ASSERT_TRUE(m1.ok) << m1.message;
    ASSERT_EQ(m1.outputs.size(), 1u);
    // The last argument was 1, the rule that cleans the bad channels, so one of the two names is
    // gone.
    EXPECT_EQ(mxGetNumberOfElements(mxGetField(m1.out(0), 0, "bads")), 1u);

    auto n = engine(2, {str("info"), f, str("nchan")});
    ASSERT_TRUE(n.ok) << n.message;
    // This part runs the head-only decoding, whose struct has the channel count and nothing else.
    ASSERT_EQ(mxGetNumberOfFields(n.out(0)), 1);
    EXPECT_EQ(zt::values<double>(mxGetField(n.out(0), 0, "nchan")), std::vector<double>{2});

    // The channels of the info block from its records (tags 6 and 7).
    auto c = engine(2, {str("info"), f, str("chs"), a.scalar(2), a.row({6, 7})});
    ASSERT_TRUE(c.ok) << c.message;
    EXPECT_EQ(mx_dims(c.out(0)), (std::vector<int64_t>{1, 2}));
    EXPECT_EQ(mxGetClassID(c.out(1)), mxCELL_CLASS);
    EXPECT_EQ(mx_dims(c.out(1)), (std::vector<int64_t>{2, 0}));
    // Reading the records by their tag numbers has to give the same struct array as decoding the
    // whole info block.
    expect_same(*d.info.get(0, "chs"), c.out(0), "chs");

    auto p = engine(1, {str("info"), f, str("projs"), a.scalar(0)});
    ASSERT_TRUE(p.ok) << p.message;
    expect_same(*d.info.get(0, "projs"), p.out(0), "projs");
    auto b = engine(1, {str("info"), f, str("bads"), a.scalar(2)});
    ASSERT_TRUE(b.ok) << b.message;
    ASSERT_EQ(mx_dims(b.out(0)), (std::vector<int64_t>{1, 2}));
    // The bad channels read on their own are not cleaned, so the name that matches no channel is
    // still there.
    EXPECT_EQ(chars(mxGetCell(b.out(0), 1)), "XYZ 999");

    // Every entry of the engine's table of kinds, group by group.
    auto k = engine(1, {str("kinds")});
    ASSERT_TRUE(k.ok) << k.message;
    // The check runs from the engine's table to the host struct, so an entry that fails to reach
    // the host is caught under its own name.
    for (const ZorKindEntry &e : zor_InfoKinds) {
        const mxArray *g = mxGetField(k.out(0), 0, e.group);
        ASSERT_NE(g, nullptr) << e.group;
        const mxArray *v = mxGetField(g, 0, e.name);
        ASSERT_NE(v, nullptr) << e.group << "." << e.name;
        EXPECT_EQ(zt::values<double>(v), std::vector<double>{static_cast<double>(e.value)}) << e.name;
    }
}

// The element types the table of kinds gives the toolbox are the types of
// its "type" group that have a width, each with the width and coding the
// kernels use: a type added to one and not the other shows here.
TEST(EngineInfoKinds, ElementTypesAsTheKernelsDecideThem) {
    // A linear search by group and name. It returns null when there is no such entry, which the
    // test uses to check that a type is absent.
    auto entry = [](const char *group, const char *name) -> const ZorKindEntry * {
        for (const ZorKindEntry &e : zor_InfoKinds)
            if (std::strcmp(e.group, group) == 0 && std::strcmp(e.name, name) == 0) return &e;
        return nullptr;
    };
    int plain = 0;
    for (const ZorKindEntry &e : zor_InfoKinds) {
        if (std::strcmp(e.group, "type") != 0) continue;
        const ZorElemType et = zor_ElemType(e.value);
        const ZorKindEntry *w = entry("type_width", e.name), *c = entry("type_coding", e.name);
        // A width of 0 means that the type has no fixed plain element. Such a type must then be
        // missing from both the width and the coding group.
        if (et.width == 0) {
            EXPECT_EQ(w, nullptr) << e.name;
            EXPECT_EQ(c, nullptr) << e.name;
            continue;
        }
        ++plain;
        // Both pointers have to be checked with ASSERT, since they are dereferenced just below.
        ASSERT_NE(w, nullptr) << e.name;
        ASSERT_NE(c, nullptr) << e.name;
        EXPECT_EQ(w->value, et.width) << e.name;
        EXPECT_EQ(c->value, static_cast<int32_t>(et.coding)) << e.name;
    }
    // The loop above starts from the "type" group and cannot see a width entry whose name is
    // missing there. Counting the width entries closes that gap: a stray one makes listed larger
    // than plain.
    int listed = 0;
    for (const ZorKindEntry &e : zor_InfoKinds) listed += std::strcmp(e.group, "type_width") == 0;
    EXPECT_EQ(plain, 9);
    EXPECT_EQ(listed, plain);
    // A matrix of a plain element type is not itself a plain type.
    EXPECT_EQ(zor_ElemType(type::matrix | type::float_).width, 0);
    // The element type inside a matrix type is found by a separate call, which strips the matrix
    // part that makes zor_ElemType answer 0.
    EXPECT_EQ(zor_MatrixElemType(type::matrix | type::float_), type::float_);
    // The writers' types: the width of each is its element type's.
    for (int32_t t : {type::short_, type::dau_pack16, type::int_, type::float_, type::double_})
        EXPECT_EQ(zor_EncodeWidth(t), zor_ElemType(t).width) << t;
    // For these types the encoder answers with width 0 although they are known types, so a caller
    // has to test for 0 before using the width.
    for (int32_t t : {type::byte, type::julian, type::ushort, type::uint, type::string})
        EXPECT_EQ(zor_EncodeWidth(t), 0) << t;
}

TEST(EngineInfoGateway, BadCallsAreNamedErrorsWithNoOutput) {
    zt::Args a;
    auto str = [&](const char *s) { return a.own(mxCreateString(s)); };
    mxArray *f = file_struct(a, measurement());
    mxArray *no_bpos = file_struct(a, measurement(), "bpos");
    MeasOptions wrong;
    // Two channel records are still written, so the count in the file is wrong while the scan has
    // nothing to object to.
    wrong.nchan = 5;
    mxArray *f5 = file_struct(a, measurement(wrong));
    // Checked before the cases are built, since file_struct returns null when its scan fails.
    ASSERT_TRUE(f && no_bpos && f5);
    // A table whose kept position lies past its kept bytes.
    mxArray *bad_b = file_struct(a, measurement());
    ASSERT_NE(bad_b, nullptr);
    // Writes straight into the array held by the struct. Index 2 is the third row, so the message
    // has to name tag 3.
    mxGetPr(mxGetField(bad_b, 0, "bpos"))[2] = 1e6;
    struct Case {
        std::vector<const mxArray *> args;
        const char *id;
        const char *text;
    };
    // The number 99 is out of range both as a tag and as a block, as the image has 31 tags and 8
    // blocks. In {5, 99} the first number is in range, so the check has to go through the whole
    // list.
    const std::vector<Case> cases = {
        {{str("tree")}, "zor:badArgument", "missing argument: the file"},
        {{str("tree"), a.scalar(1)}, "zor:badArgument", "the file must be file_open's struct"},
        {{str("tree"), no_bpos}, "zor:badArgument", "the file struct lacks its field bpos"},
        {{str("info"), bad_b, str("meas"), a.scalar(0)}, "zor:badArgument", "tag 3 of the table lies outside"},
        {{str("info"), f, str("everything"), a.scalar(0)}, "zor:badArgument", "unknown part 'everything'"},
        {{str("info"), f, str("meas")}, "zor:badArgument", "missing argument: the bad-channel rule"},
        {{str("info"), f, str("meas"), a.scalar(2)}, "zor:badArgument", "the bad-channel rule must be a whole number"},
        {{str("info"), f, str("chs"), a.scalar(2), a.row({5, 99})}, "zor:badArgument",
         "the channel records must hold whole numbers in range"},
        {{str("info"), f, str("projs"), a.scalar(99)}, "zor:badArgument", "the block must be a whole number"},
        {{str("info"), f5, str("meas"), a.scalar(0)}, "zor:badStructure", "2 channel records for 5 channels"},
        {{str("info"), f5, str("nchan")}, "zor:badStructure", "2 channel records for 5 channels"},
    };
    for (const Case &c : cases) {
        // The arguments exist before the count is taken, so any difference after the call would be
        // an array the gateway made and did not free on its way out through the error.
        long before = zorhost::live_arrays();
        auto r = zorhost::call(zt::engine_entry(), 1, c.args);
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_EQ(r.id, c.id) << r.message;
        EXPECT_NE(r.message.find(c.text), std::string::npos) << r.message;
        // Errors of the gateway begin with its own name, whereas direct calls of the engine begin
        // with the file's name.
        EXPECT_EQ(r.message.rfind("fiff_engine: ", 0), 0u) << r.message;
        EXPECT_EQ(zorhost::live_arrays(), before) << c.text;
    }
}

}  // namespace
