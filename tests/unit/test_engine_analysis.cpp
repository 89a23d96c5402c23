// The engine's readers of evoked and epochs files (zor_read_evoked.cpp,
// zor_read_epochs.cpp), the next part of a split file (zor_split.h) and the
// stored annotations of a raw file (zor_raw_table.cpp), on small hand-made
// files: the hostile shapes and texts that files written by MNE never hold.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gtest/gtest.h"
#include "zor_fiff_kinds.h"
#include "zor_info.h"
#include "zor_open.h"
#include "zor_readers.h"
#include "zor_split.h"
#include "zor_test_util.h"

namespace {

using namespace zor_kind;
using Bytes = std::vector<uint8_t>;

constexpr int32_t kChInfo = 30;                                  // channel record
// The matrix flag is or-ed onto the element type, and the payload then ends with its dimensions,
// as matrix() below writes them. Plain type::float_ is used for a single channel's row, which has
// no such trailer.
constexpr int32_t kDenseFloat = type::matrix | type::float_;     // dense float matrix
constexpr int32_t kDenseDouble = type::matrix | type::double_;

// Values go in as their 32-bit patterns, so -1 is stored as ff ff ff ff. The high byte comes
// first, as the file format wants.
Bytes be32(std::initializer_list<int32_t> v) {
    Bytes b;
    for (int32_t x : v) zt::FiffImage::put32(b, static_cast<uint32_t>(x));
    return b;
}
Bytes be_floats(const std::vector<float> &v) {
    Bytes b;
    for (float x : v) zt::FiffImage::putf(b, x);
    return b;
}
// Takes a by value, so the caller's bytes stay as they were and the result must be assigned, as
// record() does step by step.
Bytes join(Bytes a, const Bytes &b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
Bytes text(const std::string &s) { return Bytes(s.begin(), s.end()); }

// A file written block by block: the measurement of `nchan` channels named
// C1, C2, ... (cal 0.5, 0.25, ...) at 100 Hz, to which a test adds what it
// reads.
struct File : zt::FiffImage {
    // The block's kind is the one integer of the tag's payload. Nothing here pairs open with
    // close, so a test must close its blocks itself, the innermost first.
    void open(int32_t b) { tag(tag::block_start, type::int_, be32({b})); }
    void close(int32_t b) { tag(tag::block_end, type::int_, be32({b})); }
    void num(int32_t kind, int32_t v) { tag(kind, type::int_, be32({v})); }
    void real(int32_t kind, float v) { tag(kind, type::float_, be_floats({v})); }
    void words(int32_t kind, const std::string &s) { tag(kind, type::string, text(s)); }
    // Channel record c (1-based) of kind EEG: cal 1 / 2^c.
    void record(int c) {
        // The fields follow one another without padding: three integers, two floats, an integer,
        // twelve floats, two integers and a 16-byte name, 96 bytes in all. The first float is a
        // range of 1, so the cal alone scales the data: 0.5 for channel 1 and 0.25 for channel 2.
        Bytes r = join(be32({c, c, ch::eeg}), be_floats({1.0f, 1.0f / static_cast<float>(1 << c)}));
        r = join(r, be32({1}));
        r = join(r, be_floats(std::vector<float>(12, 0.0f)));
        r = join(r, be32({107, 0}));
        // The name field has a fixed width of 16 bytes, filled up with zeros: "C1" leaves 14 of
        // them. The name copied in must not be longer than the field.
        Bytes name(16, 0);
        const std::string n = "C" + std::to_string(c);
        std::memcpy(name.data(), n.data(), n.size());
        tag(tag::ch_info, kChInfo, join(r, name));
    }
    // The bad channels are one string of names joined by colons, such as "C2:C1". With an empty
    // string the whole block is left out rather than written empty.
    void info(int nchan, const std::string &bads = "") {
        open(block::meas_info);
        num(tag::nchan, nchan);
        real(tag::sfreq, 100.0f);
        for (int c = 1; c <= nchan; ++c) record(c);
        if (!bads.empty()) {
            open(block::mne_bad_channels);
            words(tag::mne_ch_name_list, bads);
            close(block::mne_bad_channels);
        }
        close(block::meas_info);
    }
    // The file id has to be the first tag, so the constructor writes it before a test can add
    // anything else.
    File() { file_id(); }
};

// A matrix payload: the elements, then the dimensions innermost first and
// their count.
Bytes matrix(const Bytes &elems, std::initializer_list<int32_t> dims_outer_first) {
    // The dimensions are not checked against elems, so a test can pair a payload with a shape of
    // its choice. For {2, 3} the trailer is 3, 2 and then the count 2.
    std::vector<int32_t> d(dims_outer_first);
    Bytes b = elems;
    // Testing k before it is decremented lets the unsigned index run down to 0 without wrapping,
    // and makes no pass at all for an empty list.
    for (size_t k = d.size(); k-- > 0;) zt::FiffImage::put32(b, static_cast<uint32_t>(d[k]));
    zt::FiffImage::put32(b, static_cast<uint32_t>(d.size()));
    return b;
}

// Reader `what` on the bytes b, opened as the file `name`.
bool load(const char *what, const Bytes &b, ZorLoad *out, ZorEngineError *err, const std::string &name = "/d/x.fif") {
    // The name must be one the engine knows, since the entry found is used right away to open and
    // to load.
    const ZorReaderEntry *r = zor_FindReader(what);
    EXPECT_NE(r, nullptr) << what;
    ZorOpenFile f;
    // Loading runs only after the opening succeeded, so err tells of whichever step failed. The
    // bytes come from memory, and the name serves for the messages, which show its last part,
    // x.fif.
    return zor_OpenBytes(name, reinterpret_cast<const char *>(b.data()), static_cast<int64_t>(b.size()), r->lean,
                         INT32_MAX, &f, err) &&
           zor_LoadOpened(*r, f, out, err);
}

std::vector<std::string> texts(const ZorValue &cell) {
    std::vector<std::string> out;
    for (const ZorValue &v : cell.elems) out.push_back(v.text);
    return out;
}
// Copies the dimensions into int64_t, so that a test can compare them with a plain list whatever
// integer type the value keeps them in.
std::vector<int64_t> shape(const ZorValue &v) { return std::vector<int64_t>(v.dims.begin(), v.dims.end()); }

// ---- Evoked sets -----------------------------------------------------------------

// An evoked file of one set: `set` writes the set's own tags (after its
// comment), `aspect` those of its aspect block (after the aspect kind).
template <typename Set, typename Aspect>
Bytes evoked_file(int nchan, Set set, Aspect aspect, const std::string &bads = "") {
    // The two callbacks run at fixed places: set after the comment and before the aspect block
    // opens, aspect inside that block. They are template parameters so that a lambda with captures
    // fits too. The name "set A" comes back in the error messages tested below.
    File f;
    f.open(block::meas);
    f.info(nchan, bads);
    f.open(block::processed_data);
    f.open(block::evoked);
    f.words(tag::comment, "set A");
    set(f);
    f.open(block::aspect);
    // The reader reports this kind as "average", which the first test below checks.
    f.num(tag::aspect_kind, 100);
    aspect(f);
    f.close(block::aspect);
    f.close(block::evoked);
    f.close(block::processed_data);
    f.close(block::meas);
    return f.bytes;
}

// The position of the first start of a block of `kind` in b.
int64_t block_start(const Bytes &b, int32_t kind) {
    // The pattern is a whole 20-byte tag: kind, type, a size of 4, a 0 and then the block kind as
    // payload. Matching all of it keeps a lone integer of the same value from being taken for a
    // block start. The position returned is that of the tag's header, or -1 if there is none.
    const Bytes want = join(be32({tag::block_start, type::int_, 4, 0}), be32({kind}));
    // Adding to p, rather than subtracting the pattern's size from b's, keeps the unsigned
    // arithmetic from wrapping when b is shorter than the pattern.
    for (size_t p = 0; p + want.size() <= b.size(); ++p)
        if (std::equal(want.begin(), want.end(), b.begin() + static_cast<std::ptrdiff_t>(p))) return static_cast<int64_t>(p);
    return -1;
}

// Both ends count: -1 to 1 is three samples, 0 to 1 is two, and 5 to 4 is none.
void samples(File &f, int first, int last) {
    f.num(tag::first_sample, first);
    f.num(tag::last_sample, last);
}

TEST(EngineEvoked, DataOfEachLayoutTimesItsCal) {
    // One matrix of both channels (stored 2 x 3), one float tag a channel,
    // and old-pack channels ((sample x scale + offset) x cal).
    auto first_set = [](const Bytes &b) {
        // The set is returned as a copy because L ends with the lambda. After a failed load an
        // empty value is returned instead, so that no set is looked up in L.
        ZorLoad L;
        ZorEngineError err;
        EXPECT_TRUE(load("evoked", b, &L, &err)) << err.message;
        return err.message.empty() ? *L.value.get(0, "sets") : ZorValue();
    };
    const ZorValue m = first_set(evoked_file(
        2, [](File &f) { samples(f, -1, 1); },
        [](File &f) { f.tag(tag::epoch, kDenseFloat, matrix(be_floats({1, 2, 3, 4, 5, 6}), {2, 3})); }));
    EXPECT_EQ(shape(*m.get(0, "data")), (std::vector<int64_t>{2, 3}));
    // Stored row by row, a channel a row, but returned column by column. Channel 1 is 1, 2, 3
    // times 0.5 and channel 2 is 4, 5, 6 times 0.25, so the first column is 0.5, 1.0.
    EXPECT_EQ(m.get(0, "data")->num, (std::vector<double>{0.5, 1.0, 1.0, 1.25, 1.5, 1.5}));
    // Sample number over sampling rate: -1 / 100 Hz is -0.01 s.
    EXPECT_EQ(m.get(0, "times")->num, (std::vector<double>{-0.01, 0.0, 0.01}));
    EXPECT_EQ(m.get(0, "first")->value(), -1);
    EXPECT_EQ(m.get(0, "last")->value(), 1);
    EXPECT_EQ(m.get(0, "kind")->text, "average");
    EXPECT_EQ(m.get(0, "nave")->value(), 1);   // not stored
    const ZorValue rows = first_set(evoked_file(
        2, [](File &f) { samples(f, 0, 1); },
        [](File &f) {
            f.tag(tag::epoch, type::float_, be_floats({2, 4}));
            f.tag(tag::epoch, type::float_, be_floats({8, 16}));
        }));
    // Each tag is one channel: 2, 4 times 0.5 gives 1, 2 and 8, 16 times 0.25 gives 2, 4. Read
    // down the columns, that is 1, 2, 2, 4.
    EXPECT_EQ(rows.get(0, "data")->num, (std::vector<double>{1, 2, 2, 4}));
    Bytes pack1 = join(be_floats({0.5f, 2.0f}), {0x00, 0x03, 0xff, 0xff});   // offset, scale, 3, -1
    Bytes pack2 = join(be_floats({-1.0f, 1.0f}), {0x00, 0x08, 0x00, 0x00});
    const ZorValue old = first_set(evoked_file(
        2, [](File &f) { samples(f, 0, 1); },
        [&](File &f) {
            f.tag(tag::epoch, type::old_pack, pack1);
            f.tag(tag::epoch, type::old_pack, pack2);
        }));
    // Channel 1: (3 x 2 + 0.5) x 0.5 = 3.25 and (-1 x 2 + 0.5) x 0.5 = -0.75. Channel 2: (8 x 1 -
    // 1) x 0.25 = 1.75 and (0 x 1 - 1) x 0.25 = -0.25. The offset is added before the cal is
    // applied, and a stored ff ff counts as -1, so the samples are signed.
    EXPECT_EQ(old.get(0, "data")->num, (std::vector<double>{3.25, 1.75, -0.75, -0.25}));
}

TEST(EngineEvoked, OwnChannelsReplaceTheInfosAndRenameItsBads) {
    ZorLoad L;
    ZorEngineError err;
    const Bytes b = evoked_file(
        2,
        [](File &f) {
            samples(f, 0, 1);
            // The set declares one channel at 50 Hz, while the file's info has two at 100 Hz.
            // Using record 2 gives it a cal of 0.25, which tells the set's own scaling from that
            // of the file's first channel, 0.5.
            f.num(tag::nchan, 1);
            f.real(tag::sfreq, 50.0f);
            f.record(2);
            f.open(block::ch_info);
            // This name replaces the "C2" of the record, so a bad channel listed as "C2" has to be
            // renamed with it or it would no longer match.
            f.words(tag::ch_dacq_name, "C2 whole name");
            f.close(block::ch_info);
        },
        [](File &f) { f.tag(tag::epoch, type::float_, be_floats({4, 8})); }, "C2:C1");
    ASSERT_TRUE(load("evoked", b, &L, &err)) << err.message;
    const ZorValue &set = *L.value.get(0, "sets");
    const ZorValue &own = *set.get(0, "info");
    EXPECT_EQ(texts(*own.get(0, "ch_names")), (std::vector<std::string>{"C2 whole name"}));
    // The bads come from the file's info and keep their stored order. C1 is not among the set's
    // channels, yet it stays in the list under its old name.
    EXPECT_EQ(texts(*own.get(0, "bads")), (std::vector<std::string>{"C2 whole name", "C1"}));
    EXPECT_EQ(own.get(0, "nchan")->value(), 1);
    EXPECT_EQ(own.get(0, "sfreq")->value(), 50);
    EXPECT_EQ(set.get(0, "data")->num, (std::vector<double>{1, 2}));   // the set's own cal
    // The set's own rate counts here: sample 1 at 50 Hz lies at 0.02 s, not at 0.01 s.
    EXPECT_EQ(set.get(0, "times")->num, (std::vector<double>{0, 0.02}));
    EXPECT_EQ(L.value.get(0, "info")->get(0, "nchan")->value(), 2);   // the file's info unchanged
}

TEST(EngineEvoked, HostileSetsAreRefusedBeforeTheirTimesAreMade) {
    // Sound data of two channels by three samples, for the cases where something other than the
    // matrix is at odds.
    const auto data23 = [](File &f) { f.tag(tag::epoch, kDenseFloat, matrix(be_floats({1, 2, 3, 4, 5, 6}), {2, 3})); };
    const struct {
        const char *what;
        Bytes file;
        const char *message;
    } cases[] = {
        {"samples claimed", evoked_file(2,
                                        [](File &f) {
                                            // A start time and a sample count take the place of
                                            // the first and last sample. The times for 2147483647
                                            // samples would need about 16 GiB as doubles, so the
                                            // count has to be compared with the 3 samples of data
                                            // before anything is allocated for them.
                                            f.real(tag::first_time, 0.0f);
                                            f.num(tag::no_samples, 2147483647);
                                        },
                                        data23),
         "x.fif: the evoked set \"set A\" holds 3 samples, not the 2147483647 its times say"},
        {"no samples", evoked_file(
                           2, [](File &f) { samples(f, 5, 4); },
                           [](File &f) { f.tag(tag::epoch, kDenseFloat, matrix({}, {2, 0})); }),
         "x.fif: the evoked set \"set A\" holds no samples"},
        {"3-D data", evoked_file(
                         2, [](File &f) { samples(f, 0, 2); },
                         [](File &f) { f.tag(tag::epoch, kDenseFloat, matrix(be_floats({1, 2, 3, 4, 5, 6}), {1, 2, 3})); }),
         "x.fif: the data of the evoked set \"set A\" are a 3-D matrix"},
        {"rows", evoked_file(
                     3, [](File &f) { samples(f, 0, 2); }, data23),
         "x.fif: the evoked set \"set A\" holds 2 channels of data for 3 channels"},
        {"old-pack lengths", evoked_file(
                                 2, [](File &f) { samples(f, 0, 1); },
                                 [](File &f) {
                                     // An old-pack payload begins with 8 bytes of offset and
                                     // scale, and each sample takes 2 more: 12 bytes hold two
                                     // samples and 14 hold three.
                                     f.tag(tag::epoch, type::old_pack, Bytes(12, 0));
                                     f.tag(tag::epoch, type::old_pack, Bytes(14, 0));
                                 }),
         "x.fif: the old-pack channels of the evoked set \"set A\" differ in length"},
        {"one baseline end", evoked_file(
                                 2,
                                 [](File &f) {
                                     samples(f, 0, 2);
                                     f.real(tag::mne_baseline_min, -0.1f);
                                 },
                                 data23),
         "x.fif: an evoked set at byte EVOKED stores one end of its baseline only"},
        {"fractional channel count", evoked_file(
                                         2,
                                         [](File &f) {
                                             samples(f, 0, 2);
                                             // The count is written as a float because an integer
                                             // tag could not carry 1.5. No channel record follows
                                             // it, hence the 0 in the message.
                                             f.real(tag::nchan, 1.5f);
                                         },
                                         data23),
         "x.fif: an evoked set has 0 channel records for 1.5 channels"},
    };
    for (const auto &c : cases) {
        ZorLoad L;
        ZorEngineError err;
        // A case that loads ends the test here, since err would then have no message to compare.
        ASSERT_FALSE(load("evoked", c.file, &L, &err)) << c.what;
        EXPECT_EQ(err.id, "zor:badStructure") << c.what;
        std::string want = c.message;
        const size_t at = want.find("EVOKED");
        // The message quotes the byte where the set's block starts, which depends on what is
        // written before it. The expected text therefore carries the six-letter mark EVOKED,
        // replaced here by the position found in that case's own bytes.
        if (at != std::string::npos) want.replace(at, 6, std::to_string(block_start(c.file, block::evoked)));
        EXPECT_EQ(err.message, want) << c.what;
    }
}

// ---- Epochs ----------------------------------------------------------------------

// An epochs file of two channels, samples 0 and 1, with the event list
// `events` (three values an epoch) and, when not empty, the event names
// `names` (a comment, or per-event comments when `per_event`).
Bytes epochs_file(const std::vector<int32_t> &events, const std::string &names = "", bool per_event = false,
                  int32_t stored = -1) {
    // An event is three integers, the last of them its code. With stored left at -1 the matrix
    // gets as many epochs as there are events; another number makes the two disagree on purpose.
    File f;
    f.open(block::meas);
    f.info(2);
    f.open(block::mne_events);
    Bytes ev;
    for (int32_t v : events) zt::FiffImage::put32(ev, static_cast<uint32_t>(v));
    f.tag(tag::mne_event_list, type::int_, ev);
    // The names go in as a whole, zero bytes included, which the per-event comments need as their
    // separators.
    if (!names.empty()) f.tag(per_event ? tag::mne_event_comments : tag::comment, type::string, text(names));
    f.close(block::mne_events);
    f.open(block::processed_data);
    f.open(block::mne_epochs);
    samples(f, 0, 1);
    const int32_t n = stored >= 0 ? stored : static_cast<int32_t>(events.size() / 3);
    // Epochs, channels and samples, outermost first, as zero doubles: one epoch takes 2 x 2 x 8 =
    // 32 bytes before the trailer.
    f.tag(tag::epoch, kDenseDouble, matrix(Bytes(static_cast<size_t>(n) * 2 * 2 * 8, 0), {n, 2, 2}));
    f.close(block::mne_epochs);
    f.close(block::processed_data);
    f.close(block::meas);
    return f.bytes;
}

TEST(EngineEpochs, EventNamesAsMneReadsThem) {
    // {stored names, names, codes}: the last code of a name given twice
    // counts at its first place; codes read as the host reads numbers.
    const struct {
        // Items are parted by semicolons, and the code follows the last colon, so "x:y:3" is the
        // name "x:y" with code 3. Blanks in a name are kept and a name may be empty. In
        // "a:1;b:2;a:5" the name a stays first but takes the code 5.
        std::string stored;
        std::vector<std::string> names;
        std::vector<double> codes;
    } cases[] = {
        {"a:1;b:2", {"a", "b"}, {1, 2}},
        {"a:1;b:2;a:5", {"a", "b"}, {5, 2}},
        {"x:y:3", {"x:y"}, {3}},
        {" spaced : 4 ;:7", {" spaced ", ""}, {4, 7}},
        {"k:1,000;m:- 2;n:+3;e:1e2;d:5.", {"k", "m", "n", "e", "d"}, {1000, -2, 3, 100, 5}},
    };
    for (const auto &c : cases) {
        ZorLoad L;
        ZorEngineError err;
        // The events carry the codes 1 and 2 in every case, though some of the names have other
        // codes: a name whose code no event has is still read.
        ASSERT_TRUE(load("epochs", epochs_file({10, 0, 1, 20, 0, 2}, c.stored), &L, &err)) << c.stored << err.message;
        EXPECT_EQ(texts(*L.value.get(0, "names")), c.names) << c.stored;
        EXPECT_EQ(L.value.get(0, "codes")->num, c.codes) << c.stored;
    }
    // What is refused: an empty item, a missing code, and codes that are fractional, hexadecimal,
    // infinite, not a number, too large for a double or imaginary.
    for (const char *no_code : {"a:1;", "a", "a:", "a:2.5", "a:0x10", "a:inf", "a:nan", "a:1e400", "a:3i"}) {
        ZorLoad L;
        ZorEngineError err;
        ASSERT_FALSE(load("epochs", epochs_file({10, 0, 1}, no_code), &L, &err)) << no_code;
        // In "a:1;" the first item is good, and the message names the empty one after the
        // semicolon. In the other texts the whole text is the item at fault.
        const std::string item = std::string(no_code).substr(std::string(no_code) == "a:1;" ? 4 : 0);
        EXPECT_EQ(err.message, "x.fif: the event name \"" + item + "\" has no code") << no_code;
    }
    // Names of each event, with the events' codes; without names, the
    // codes sorted, each named by itself.
    ZorLoad P;
    ZorEngineError err;
    // The length 11 is given because the text holds zero bytes, at which a plain C string would
    // end. The three comments pair up with the codes 7, 3 and 9; "up" comes twice, so it keeps its
    // first place and takes the later code, 9.
    ASSERT_TRUE(load("epochs", epochs_file({1, 0, 7, 2, 0, 3, 3, 0, 9}, std::string("up\0down\0up\0", 11), true), &P,
                     &err))
        << err.message;
    EXPECT_EQ(texts(*P.value.get(0, "names")), (std::vector<std::string>{"up", "down"}));
    EXPECT_EQ(P.value.get(0, "codes")->num, (std::vector<double>{9, 3}));
    ASSERT_FALSE(load("epochs", epochs_file({1, 0, 7, 2, 0, 3}, std::string("up\0", 3), true), &P, &err));
    EXPECT_EQ(err.message, "x.fif: 1 event comments for 2 events");
    ZorLoad N;
    ASSERT_TRUE(load("epochs", epochs_file({1, 0, 7, 2, 0, -3, 3, 0, 7}), &N, &err)) << err.message;
    // The codes 7, -3, 7 give two names: the repeat is dropped, and the order is numeric rather
    // than that of the events.
    EXPECT_EQ(texts(*N.value.get(0, "names")), (std::vector<std::string>{"-3", "7"}));
    EXPECT_EQ(N.value.get(0, "codes")->num, (std::vector<double>{-3, 7}));
    EXPECT_EQ(shape(*N.value.get(0, "events")), (std::vector<int64_t>{3, 3}));
}

TEST(EngineEpochs, TheDataMatrixIsCheckedFromItsTrailer) {
    ZorLoad L;
    ZorEngineError err;
    Bytes b = epochs_file({10, 0, 1});
    ASSERT_TRUE(load("epochs", b, &L, &err)) << err.message;
    // The matrix's first element, where fiff_engine('epochs') reads from.
    const int64_t pos = static_cast<int64_t>(L.value.get(0, "pos")->value());
    // A tag's header is 16 bytes and starts with the kind, so stepping back 16 from the first
    // element must land on the kind of the epochs matrix.
    const std::string head(reinterpret_cast<const char *>(b.data()) + pos - 16, 4);
    EXPECT_EQ(head, std::string("\0\0\x01\x2e", 4));   // kind 302
    EXPECT_EQ(L.value.get(0, "elem")->value(), type::double_);
    EXPECT_EQ(L.value.get(0, "cal")->num, (std::vector<double>{0.5, 0.25}));
    EXPECT_TRUE(L.value.get(0, "mem")->is_empty());
    // A trailer that claims more than the payload, or a shape the events
    // and the info do not give.
    const size_t trailer = b.size() - 3 * 20 - 16;   // the matrix's, before the three block ends
    Bytes big = b;
    // Overwrites the 2 samples with 2147483647, while the tag's size still says 48 bytes: 32 of
    // elements and 16 of trailer. The claimed size no longer fits 32 bits, so the comparison must
    // not be made in that width.
    std::memcpy(big.data() + trailer, "\x7f\xff\xff\xff", 4);   // its innermost dimension
    ASSERT_FALSE(load("epochs", big, &L, &err));
    EXPECT_EQ(err.message, "x.fif: the epochs matrix claims [1 2 2147483647] elements, which is not its payload of 48 bytes");
    // Here the trailer and the payload agree with each other, but the matrix holds two epochs and
    // the event list one.
    ASSERT_FALSE(load("epochs", epochs_file({10, 0, 1}, "", false, 2), &L, &err));
    EXPECT_EQ(err.message, "x.fif: the epochs data are [2 2 2], not 1 epochs x 2 channels x 2 samples");
}

// ---- Split files -----------------------------------------------------------------

TEST(EngineSplit, NumberedNames) {
    // The number goes before the first dot. A dash and digits right before that dot are replaced,
    // so "r-1-2.x.fif" becomes "r-1-5.x.fif"; otherwise a dash and the number are added. "rec-"
    // has no digits and "a-12b" does not end in them, so both are added to.
    const struct {
        const char *name;
        double num;
        const char *next;
    } cases[] = {{"rec.fif", 1, "rec-1.fif"},          {"rec", 1, "rec-1"},
                 {"rec-7.fif", 2, "rec-2.fif"},        {"my-rec.fif.gz", 1, "my-rec-1.fif.gz"},
                 {"rec-.fif", 1, "rec--1.fif"},        {"a-12b.fif", 3, "a-12b-3.fif"},
                 {".fif", 4, "-4.fif"},                {"r-1-2.x.fif", 5, "r-1-5.x.fif"},
                 {"rec.fif", 1e20, "rec-1e+20.fif"}};
    for (const auto &c : cases) EXPECT_EQ(zor_decode::numbered_name(c.name, c.num), c.next) << c.name;
}

// The next part named by the reference blocks `refs` (each a list of
// role, number and name tags) of a file named first.fif in `dir`.
struct Ref {
    int32_t role;     // 0: none
    // The mark for no number lies far below -1, because -1 itself must be storable: one case below
    // checks that it is refused.
    double num;       // < -1e9: none
    std::string name;  // '': none
};
std::string next_of(const zt::TempDir &dir, const std::vector<std::vector<Ref>> &refs, ZorEngineError *err) {
    File f;
    for (const auto &block : refs) {
        f.open(block::ref);
        for (const Ref &r : block) {
            if (r.role) f.num(tag::ref_role, r.role);
            // Written as a float, so that a fractional number such as 2.5 can reach the reader.
            if (r.num > -1e9) f.real(tag::ref_file_num, static_cast<float>(r.num));
            if (!r.name.empty()) f.words(tag::ref_file_name, r.name);
        }
        f.close(block::ref);
    }
    const std::string file = dir.put("first.fif", f.bytes);
    ZorOpenFile o;
    // The start value shows up if the reader succeeds without giving an answer, which an empty
    // string would hide: that is the answer for no next part.
    std::string next = "unset";
    // A text of its own, so that a file that cannot be opened does not pass for the refusal that
    // the cases below expect.
    if (!zor_OpenPath(file, false, INT32_MAX, &o, err)) return "open failed";
    if (!zor_decode::with_reader(o.table, o.tree, err, [&](zor_decode::Reader &R) { next = zor_decode::next_part(R); }))
        return "failed";
    return next;
}

TEST(EngineSplit, TheFirstReferenceToTheNextFileCounts) {
    zt::TempDir dir;
    // The parts have to exist, since a missing one is refused, but they can be empty: finding the
    // next part does not read it.
    dir.put("named.fif", {});
    dir.put("first-2.fif", {});
    ::mkdir((dir.path() + "/a folder").c_str(), 0700);
    const std::string at = dir.path() + "/";
    ZorEngineError err;
    // Another role first; a name over a number, in either order.
    EXPECT_EQ(next_of(dir, {{{1, -2e9, "other.fif"}}, {{2, 2, ""}}}, &err), at + "first-2.fif") << err.message;
    // The number alone would lead to first-2.fif, which exists as well, so the result shows that
    // the name was preferred.
    EXPECT_EQ(next_of(dir, {{{2, 2, "named.fif"}}}, &err), at + "named.fif");
    // Two entries in one block put the name tag before the number tag, the reverse of what a
    // single entry writes. With no role stored, the block still counts as a reference to the next
    // part.
    EXPECT_EQ(next_of(dir, {{{0, -2e9, "named.fif"}, {0, 2, ""}}}, &err), at + "named.fif");
    EXPECT_EQ(next_of(dir, {}, &err), "");
    // The file named here exists, so it is the role 3 that makes the reader pass over the block.
    EXPECT_EQ(next_of(dir, {{{3, 2, "named.fif"}}}, &err), "");
    EXPECT_EQ(next_of(dir, {{{2, -2e9, "a folder"}}}, &err), at + "a folder");   // the open says what it is
    const struct {
        std::vector<Ref> block;
        const char *id, *message;
    } bad[] = {
        {{{2, 2.5, ""}}, "zor:badStructure", "first.fif: the number of the next part is 2.5"},
        {{{2, -1, ""}}, "zor:badStructure", "first.fif: the number of the next part is -1"},
        {{{2, -2e9, ".."}}, "zor:badStructure", "first.fif: the stored name of the next part is not a plain file name"},
        {{{2, -2e9, "a\\b"}}, "zor:badStructure", "first.fif: the stored name of the next part is not a plain file name"},
        {{{2, 7, ""}}, "zor:missingSplit", "first.fif: the next part of the file, first-7.fif, does not exist"},
    };
    for (const auto &c : bad) {
        // Each case is a file with a single reference block. A refusal must carry both its id and
        // its message: a name or number that cannot be used is a bad structure, while a usable one
        // without a file is a missing split.
        EXPECT_EQ(next_of(dir, {c.block}, &err), "failed") << c.message;
        EXPECT_EQ(err.id, c.id);
        EXPECT_EQ(err.message, c.message);
    }
}

// ---- Annotations of a raw file -----------------------------------------------------

// The raw table of a raw file of one channel, with an annotation block of
// the given tags.
template <typename Tags>
bool raw_table(Tags tags, ZorValue *table, ZorEngineError *err) {
    // The annotations come before the raw data, which are one buffer of two samples for the single
    // channel. The tags callback runs inside the annotation block and may write nothing.
    File f;
    f.open(block::meas);
    f.info(1);
    f.open(block::mne_annotations);
    tags(f);
    f.close(block::mne_annotations);
    f.open(block::raw_data);
    f.tag(tag::data_buffer, type::float_, be_floats({1, 2}));
    f.close(block::raw_data);
    f.close(block::meas);
    ZorOpenFile o;
    return zor_OpenBytes("/d/x.fif", reinterpret_cast<const char *>(f.bytes.data()),
                         static_cast<int64_t>(f.bytes.size()), false, INT32_MAX, &o, err) &&
           zor_InfoRawTable(o.table, o.tree, 1, -1, table, err);
}

TEST(EngineRawAnnotations, DurationsInTheStoredPrecision) {
    ZorValue t;
    ZorEngineError err;
    // Float onsets and ends: the durations are float differences, as MNE
    // takes them; an origin of one value of seconds.
    ASSERT_TRUE(raw_table(
        [](File &f) {
            f.tag(tag::annotation_onset, type::float_, be_floats({0.1f, 2.5f}));
            f.tag(tag::annotation_end, type::float_, be_floats({0.3f, 2.5f}));
            // Colons separate the descriptions, so one within a description is stored as {COLON}.
            // The text has to be split before the marks are turned back, or "BAD:x" would fall
            // apart.
            f.words(tag::comment, "BAD{COLON}x:{COLON}{COLON}");
            f.tag(tag::meas_date, type::double_, {0x41, 0xd6, 0x2c, 0x45, 0x00, 0x48, 0x00, 0x00});
        },
        &t, &err))
        << err.message;
    const ZorValue &a = *t.get(0, "annotations");
    EXPECT_EQ(a.get(0, "onset")->num, (std::vector<double>{0.1f, 2.5f}));
    EXPECT_EQ(a.get(0, "duration")->num, (std::vector<double>{0.3f - 0.1f, 0.0}));
    // Makes sure the two precisions really differ for these numbers; if they did not, the check
    // above would also pass for a difference taken in doubles.
    EXPECT_NE(a.get(0, "duration")->num[0], static_cast<double>(0.3f) - static_cast<double>(0.1f));
    EXPECT_EQ(texts(*a.get(0, "description")), (std::vector<std::string>{"BAD:x", "::"}));
    EXPECT_EQ(shape(*a.get(0, "description")), (std::vector<int64_t>{2, 1}));
    // The single value of seconds comes back as whole seconds and microseconds: 125000 stands for
    // a fraction of 0.125 s.
    EXPECT_EQ(a.get(0, "orig_time")->num, (std::vector<double>{1488000001, 125000}));
    EXPECT_TRUE(t.get(0, "next")->is_empty());
    ASSERT_FALSE(raw_table(
        [](File &f) {
            f.tag(tag::annotation_onset, type::double_, Bytes(16, 0));
            // Sixteen bytes are two doubles, so there are two onsets and two ends but one
            // description; the three counts must agree.
            f.tag(tag::annotation_end, type::double_, Bytes(16, 0));
            f.words(tag::comment, "one");
        },
        &t, &err));
    EXPECT_EQ(err.message, "x.fif: the annotations hold 2 onsets, 2 ends and 1 descriptions");
    ASSERT_TRUE(raw_table([](File &) {}, &t, &err)) << err.message;   // an empty block
    // With no annotations the onsets are still a column, of 0 rows, rather than a value without a
    // shape.
    EXPECT_EQ(shape(*t.get(0, "annotations")->get(0, "onset")), (std::vector<int64_t>{0, 1}));
}

}  // namespace
