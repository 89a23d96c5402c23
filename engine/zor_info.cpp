// The engine's block tree and measurement-info decoder (zor_info.h).
//
// The rules are those of the toolbox's readers: a part the file does not
// hold is empty ('' for text, [] for a number or a struct, a 0 x 0 struct
// array for a list); of several tags of one kind in a block the last
// counts (the first for projector items, compensation blocks and the
// first-of-kind lists); numbers are doubles; text is Latin-1, one byte a
// character. Every payload is read after the check that it lies inside the
// file, and every record after the check that its tag holds the bytes.
#include "zor_info.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <unordered_map>

#include "zor_bigendian.h"
#include "zor_fiff_records.h"
#include "zor_info_kinds.h"

namespace {

using namespace zor_kind;

// The decoder's one exception. Helpers at any depth throw it, and guarded() at the entry points
// catches it and copies the error out as a false return, so code in this namespace that can fail
// must run inside guarded() or the exception reaches the caller.
struct Thrown {
    ZorEngineError e;
};

std::string vformat(const char *fmt, va_list ap) {
    // vsnprintf writes at most 512 bytes with the closing zero, so a message made long by a
    // channel name or a matrix shape is cut at 511 characters and cannot overrun the buffer.
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    return buf;
}

// For code that has no Reader, such as the building of the tree; Reader::fail does the same with
// the table's own file name. It never returns, so a caller can test a condition and go on without
// an else branch.
[[noreturn]] void fail_at(const std::string &file, const char *id, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    std::string msg = vformat(fmt, ap);
    va_end(ap);
    throw Thrown{{id, zor_EngineFileLabel(file) + ": " + msg}};
}

using Tags = std::vector<int64_t>;
// A name as the host holds it: text, and whether it is the 0 x 0 '' of a
// name the file does not give (a channel record without a name, say)
// rather than the 1 x 0 text of an empty piece of a list.
struct Name {
    // The bytes of the name; empty both for a name that is not given and for an empty piece of a
    // list. The flag none tells these two apart when the host value is made.
    std::string s;
    bool none = false;
    // Compares the text and ignores none, so a channel without a name equals an empty piece of a
    // list. The renaming of short names and the filter on bad channels both match names this way.
    bool operator==(const Name &o) const { return s == o.s; }
};
using Names = std::vector<Name>;
using Keys = std::vector<std::string>;   // field names

// ---- Plain numbers ----------------------------------------------------------

// Bytes per value of a plain element type, 0 for any other type.
int elem_width(int32_t t) {
    // The 0 is also the test for "not a number" in Reader::numbers. A matrix type carries flag
    // bits above its low 16 bits and falls to the default as well, so a caller with a matrix must
    // pass the element type alone, as dense() does.
    switch (t) {
        case type::byte: return 1;
        case type::short_: case type::ushort: case type::dau_pack16: return 2;
        case type::int_: case type::float_: case type::julian: case type::uint: return 4;
        case type::double_: return 8;
        default: return 0;
    }
}

// n big-endian values of plain type t at p, as doubles (one loop a type).
void elems_to_double(int32_t t, const uint8_t *p, int64_t n, double *out) {
    // Nothing is checked here: p must hold n times elem_width(t) bytes and out must have room for
    // n doubles. A type without a width writes zeros, so out is never left unset.
    switch (t) {
        case type::byte:
            for (int64_t j = 0; j < n; ++j) out[j] = p[j];
            return;
        case type::short_: case type::dau_pack16:
            // The cast to a signed 16-bit value must come before the widening to double: the bytes
            // FF FF become -1 here and 65535 in the unsigned case below.
            for (int64_t j = 0; j < n; ++j) out[j] = static_cast<int16_t>(zor_LoadBE16(p + 2 * j));
            return;
        case type::ushort:
            for (int64_t j = 0; j < n; ++j) out[j] = zor_LoadBE16(p + 2 * j);
            return;
        case type::int_: case type::julian:
            for (int64_t j = 0; j < n; ++j) out[j] = static_cast<int32_t>(zor_LoadBE32(p + 4 * j));
            return;
        case type::uint:
            for (int64_t j = 0; j < n; ++j) out[j] = zor_LoadBE32(p + 4 * j);
            return;
        case type::float_:
            for (int64_t j = 0; j < n; ++j) {
                // The bits are put in host order as an integer first and then copied into a float.
                // memcpy is the defined way to reinterpret them, and the widening to double is
                // exact.
                const uint32_t u = zor_LoadBE32(p + 4 * j);
                float f;
                std::memcpy(&f, &u, 4);
                out[j] = f;
            }
            return;
        case type::double_:
            for (int64_t j = 0; j < n; ++j) {
                const uint64_t u = zor_LoadBE64(p + 8 * j);
                std::memcpy(out + j, &u, 8);
            }
            return;
        default:
            for (int64_t j = 0; j < n; ++j) out[j] = 0;
    }
}

int32_t be_int(const uint8_t *p) { return static_cast<int32_t>(zor_LoadBE32(p)); }

// How a tag type codes its values (tag_matrix_type's rule): the high 16
// bits are 0 for plain values, the matrix flag for a dense matrix, the flag
// plus 16 or 32 for a sparse one stored by columns or by rows.
enum class Coding { kPlain, kDense, kColumns, kRows, kOther };
Coding coding_of(int32_t t) {
    // The shift works on the unsigned value, so a type with its top bit set cannot bring in sign
    // bits. The low 16 bits, the element type of a matrix, play no part here; dense() takes them
    // with a mask.
    const uint32_t high = static_cast<uint32_t>(t) >> 16, dense = static_cast<uint32_t>(type::matrix) >> 16;
    if (t >= 0 && high == 0) return Coding::kPlain;
    if (high == dense) return Coding::kDense;
    if (high == dense + 16) return Coding::kColumns;
    if (high == dense + 32) return Coding::kRows;
    return Coding::kOther;
}

// Column-major values of a rows x cols matrix stored row by row.
std::vector<double> column_major(int64_t rows, int64_t cols, const std::vector<double> &v) {
    // v must hold rows * cols values. For 2 x 3 values stored as a b c d e f, the element in row
    // 1, column 0 is v[3] = d and goes to out[1], which gives a d b e c f.
    std::vector<double> out(v.size());
    for (int64_t r = 0; r < rows; ++r)
        for (int64_t c = 0; c < cols; ++c) out[static_cast<size_t>(c * rows + r)] = v[static_cast<size_t>(r * cols + c)];
    return out;
}
double be_float(const uint8_t *p) {
    double d;
    elems_to_double(type::float_, p, 1, &d);
    return d;
}

// The civil date of a Julian day number (day 2440588 is 1 January 1970),
// in the proleptic Gregorian calendar.
std::vector<double> julian_date(int64_t jd) {
    // Moves the count so that day 0 is 1 March of year 0. With years that start in March the leap
    // day comes last, and the month lengths follow one formula. For day 2440588, z is 719468,
    // which the steps below turn into 1 January 1970.
    int64_t z = jd - 2440588 + 719468;
    // An era is 400 years, or 146097 days. Integer division rounds toward zero, so a negative z is
    // lowered by 146096 first to round down: z = -1 gives era -1, not 0. For z = 719468 the era is
    // 4 and doe is 135080.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out of the day of the era before dividing by 365, which gives a year of
    // the era from 0 to 399. For doe = 135080 this is (135080 - 92 + 3 - 0) / 365 = 369.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March = 0 to February = 11, and five months from March on have 153 days.
    // Day 306 of the March year gives mp = 1532 / 153 = 10, which is January, and the next line
    // gives day 306 - 306 + 1 = 1.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February close the March year that began in the civil year before, so they get
    // one year more: 369 + 4 * 400 + 1 = 1970.
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return {static_cast<double>(y), static_cast<double>(m), static_cast<double>(d)};
}

// ---- The reader ---------------------------------------------------------------

class Reader {
   public:
    // Keeps references, not copies: the table and the tree must outlive the Reader. The tree must
    // have been built from this same table, because its first, last and owner entries are tag
    // indices into it.
    Reader(const ZorTagTable &t, const ZorTree &tree) : t_(t), tr_(tree) {}

    [[noreturn]] void fail(const char *id, const char *fmt, ...) const {
        va_list ap;
        va_start(ap, fmt);
        std::string msg = vformat(fmt, ap);
        va_end(ap);
        throw Thrown{{id, zor_EngineFileLabel(t_.file) + ": " + msg}};
    }

    const ZorTagTable &t() const { return t_; }
    const ZorTree &tree() const { return tr_; }
    // These accessors index without a check. first_of and last_of answer -1 for a missing tag, so
    // a caller must sort out that case before it asks for the kind, type, size or position.
    int32_t kind(int64_t i) const { return t_.kind[i]; }
    int32_t type(int64_t i) const { return t_.type[i]; }
    int64_t size(int64_t i) const { return t_.size[i]; }
    // Returns long long, not int64_t, to match the %lld of the messages on every platform.
    long long pos(int64_t i) const { return static_cast<long long>(t_.fpos[i]); }

    // The whole payload of tag i (size(i) bytes): kept bytes, the file in
    // memory, or a read of the file.
    const uint8_t *payload(int64_t i) {
        // Gives a pointer that stays valid as long as its owner: the kept bytes and the file in
        // memory belong to the caller of the decoder, and bytes read from the file belong to this
        // Reader.
        const int64_t n = t_.size[i];
        // Tested before the source is chosen, so a tag that the end of the file cuts short fails
        // in the same way whether its bytes were kept, are in memory or would be read. The 16
        // bytes are the tag header in front of the payload.
        if (t_.fpos[i] + 16 + n > t_.len) truncated(i);
        // A kept tag is stored with its header, so bpos points at the header and the payload
        // starts 16 bytes on. A negative bpos means that the payload was left in the file.
        if (t_.bpos[i] >= 0) return t_.B + t_.bpos[i] + 16;
        if (t_.mem) {
            // The bytes in memory have their own length, so the range is tested against it as well
            // as against the file length above.
            if (t_.fpos[i] + 16 + n > t_.nmem) truncated(i);
            return t_.mem + t_.fpos[i] + 16;
        }
        // The file is opened at the first payload that needs a read and stays open for later ones.
        // A table whose wanted payloads are all kept or in memory never opens it.
        if (!src_) {
            src_.reset(new ZorSource());
            ZorEngineError e;
            if (!src_->open_file(t_.file, &e)) throw Thrown{e};
        }
        // Each read gets a buffer of its own, held until the Reader goes away. A deque does not
        // move its elements when it grows at the end, and no buffer is resized later, so pointers
        // given out for earlier tags stay valid while more tags are read.
        reads_.emplace_back(static_cast<size_t>(n));
        std::vector<char> &buf = reads_.back();
        // A short count from read means that the file ended early or the read failed, and both are
        // reported as a truncated tag. An empty payload skips the read, and the pointer returned
        // for it must not be dereferenced.
        if (n > 0 && src_->read(t_.fpos[i] + 16, n, buf.data()) != n) truncated(i);
        return reinterpret_cast<const uint8_t *>(buf.data());
    }
    [[noreturn]] void truncated(int64_t i) const {
        fail("zor:truncated", "the file ends inside the tag of kind %d at byte %lld", kind(i), pos(i));
    }

    // A record tag: kept and holding at least `need` bytes.
    const uint8_t *record(int64_t i, int64_t need, const char *what) {
        // Stricter than payload(): the tag must also be kept, because callers such as dig_points
        // and read_channels go on to address the record through t_.B and bpos. A longer tag is
        // accepted, and its extra bytes are ignored.
        if (t_.size[i] < need || t_.bpos[i] < 0)
            fail("zor:badStructure", "the %s tag at byte %lld holds %lld bytes, fewer than the %lld of its record",
                 what, pos(i), static_cast<long long>(t_.size[i]), static_cast<long long>(need));
        return t_.B + t_.bpos[i] + 16;
    }

    // ---- Tree queries (0-based blocks; -1 is the whole file) -------------
    // Blocks of any of `kinds`, inside `within` when within >= 0, in order.
    std::vector<int64_t> blocks(std::initializer_list<int32_t> kinds, int64_t within = -1) const {
        // Goes through the blocks in the order of their start tags, so the answer is in file order
        // with an outer block before those inside it. Blocks count at any depth below within, not
        // just its direct children.
        std::vector<int64_t> out;
        for (int64_t b = 0; b < tr_.nblocks(); ++b) {
            bool hit = false;
            for (int32_t k : kinds) hit = hit || tr_.kind[b] == k;
            if (!hit) continue;
            if (within >= 0 && !inside(b, within)) continue;
            out.push_back(b);
        }
        return out;
    }
    // Block b lies inside block outer (and is not outer itself).
    bool inside(int64_t b, int64_t outer) const {
        // The first tag must lie strictly later, which leaves out outer itself. The last tag may
        // be equal: blocks that are never closed all end at the last tag of the table, so an open
        // block inside an open one shares its last index.
        return tr_.first[b] > tr_.first[outer] && tr_.last[b] <= tr_.last[outer];
    }
    // The tags block b holds itself (not those of its children, not its own
    // start and end tags); b = -1: the tags outside every block.
    Tags own(int64_t b) const {
        Tags out;
        const int64_t n = t_.ntags();
        int64_t lo = 0, hi = n - 1;
        if (b >= 0) {
            // Leaves out the start tag, and the end tag when there is one. A closed block with
            // first 3 and last 9 gives tags 4 to 8; an open block has no end tag, so its last tag
            // is ordinary content and the range is 4 to 9.
            lo = tr_.first[b] + 1;
            hi = tr_.last[b] - (tr_.open[b] ? 0 : 1);
        }
        for (int64_t i = lo; i <= hi; ++i) {
            if (tr_.owner[i] == b) {
                out.push_back(i);
                continue;
            }
            // A child's range is skipped at once.
            const int64_t c = child_at(i, b);
            // Sets i to the end tag of the child, and the loop's increment then moves past it. The
            // walk therefore costs one step for each own tag and each direct child, however many
            // tags the children hold.
            if (c >= 0) i = tr_.last[c];
        }
        return out;
    }
    // Own tags of one kind.
    Tags own(int64_t b, int32_t kind) const {
        // Walks the block again at each call. Code that needs several kinds from one block should
        // fetch own(b) once and then use first_of or last_of on it, as the projector and
        // compensation readers do.
        Tags out;
        for (int64_t i : own(b))
            if (t_.kind[i] == kind) out.push_back(i);
        return out;
    }
    // The last (or first) of `tags` of kind k, or -1.
    int64_t last_of(const Tags &tags, int32_t k) const {
        // Counts down with the test before the decrement, so the unsigned index cannot pass below
        // zero and an empty list falls through to -1. The answer is an index into the tag table,
        // not into tags.
        for (size_t j = tags.size(); j-- > 0;)
            if (t_.kind[tags[j]] == k) return tags[j];
        return -1;
    }
    int64_t first_of(const Tags &tags, int32_t k) const {
        for (int64_t i : tags)
            if (t_.kind[i] == k) return i;
        return -1;
    }

    // ---- Values -----------------------------------------------------------
    // The numbers of a plain tag (any plain element type), or an error.
    std::vector<double> numbers(int64_t i) {
        // A matrix or structure type has width 0 and is refused here with its type number in the
        // message. by_type relies on this for the types it does not know.
        const int w = elem_width(type(i));
        if (w == 0)
            fail("zor:badStructure", "the tag of kind %d at byte %lld has type %d, not a number", kind(i), pos(i),
                 type(i));
        const uint8_t *p = payload(i);
        // Rounds down, so bytes that do not fill a value are ignored: 10 bytes of int32 give 2
        // numbers. An empty payload gives an empty vector, which callers must test before they
        // take the first element.
        const int64_t n = size(i) / w;
        std::vector<double> v(static_cast<size_t>(n));
        elems_to_double(type(i), p, n, v.data());
        return v;
    }
    // tag_value: the numbers as a row, or `dflt` without the tag.
    ZorValue value(int64_t i, const ZorValue &dflt) {
        if (i < 0) return dflt;
        return ZorValue::row(numbers(i));
    }
    // The first number, [] without the tag, 1 x 0 for an empty one.
    ZorValue scalar(int64_t i) {
        if (i < 0) return ZorValue::empty();
        std::vector<double> v = numbers(i);
        // Keeps a tag that is there but holds nothing apart from a missing tag: both are empty for
        // the host, but their shapes differ.
        if (v.empty()) return ZorValue::row({});
        return ZorValue::scalar(v[0]);
    }
    // Text ('' without the tag).
    ZorValue text(int64_t i) {
        if (i < 0) return ZorValue::no_text();
        const uint8_t *p = payload(i);
        // The length is the tag's size, so zero bytes at the end remain part of the text.
        // read_history cuts them from the one list where it expects them.
        return ZorValue::str(std::string(reinterpret_cast<const char *>(p), static_cast<size_t>(size(i))));
    }
    // The same bytes as text() but as a plain string for splitting into names. It has no answer
    // for a missing tag: i must be 0 or more.
    std::string text_of(int64_t i) {
        const uint8_t *p = payload(i);
        return std::string(reinterpret_cast<const char *>(p), static_cast<size_t>(size(i)));
    }
    ZorValue id(int64_t i) {
        // An id is five big-endian 32-bit integers: the version at byte 0, the two halves of the
        // machine id at 4 and 8, seconds at 12 and microseconds at 16. last_id applies the same
        // limit of 20 bytes, so tags it picks pass this test.
        if (size(i) < 20)
            fail("zor:badStructure", "the id tag of kind %d at byte %lld holds %lld bytes, fewer than 20", kind(i),
                 pos(i), static_cast<long long>(size(i)));
        const uint8_t *p = payload(i);
        ZorValue s = ZorValue::record({"version", "machid", "secs", "usecs"});
        s["version"] = ZorValue::scalar(be_int(p));
        s["machid"] = ZorValue::row({static_cast<double>(be_int(p + 4)), static_cast<double>(be_int(p + 8))});
        s["secs"] = ZorValue::scalar(be_int(p + 12));
        s["usecs"] = ZorValue::scalar(be_int(p + 16));
        return s;
    }
    // A coordinate transformation: from, to, trans (4 x 4).
    ZorValue trans(int64_t i) {
        const uint8_t *p = record(i, ZOR_TRANS_RECORD_BYTES, "coordinate transformation");
        // Starts from zeros, so that setting the last element to 1 below completes the bottom row
        // 0 0 0 1 of the 4 x 4 matrix.
        std::vector<double> T(16, 0.0);
        for (int r = 0; r < 3; ++r) {
            // The record holds the two frames in bytes 0 to 7, then nine rotation floats row by
            // row from byte 8, then three translation floats from byte 44. Row 1, column 2 is read
            // at 8 + 4 * 5 = 28 and stored at T[2 * 4 + 1] = T[9], as the result is column-major.
            for (int c = 0; c < 3; ++c) T[static_cast<size_t>(c * 4 + r)] = be_float(p + 8 + 4 * (3 * r + c));
            T[static_cast<size_t>(12 + r)] = be_float(p + 44 + 4 * r);
        }
        T[15] = 1.0;
        ZorValue s = ZorValue::record({"from", "to", "trans"});
        s["from"] = ZorValue::scalar(be_int(p));
        s["to"] = ZorValue::scalar(be_int(p + 4));
        s["trans"] = ZorValue::matrix(4, 4, std::move(T));
        return s;
    }
    // Reads the frame back out of a value made by trans(), for which the field must exist. The
    // frame was a 32-bit integer and a double holds it exactly, so the cast returns the same code.
    int32_t trans_from(const ZorValue &c) const { return static_cast<int32_t>(c.get(0, "from")->value()); }
    int32_t trans_to(const ZorValue &c) const { return static_cast<int32_t>(c.get(0, "to")->value()); }
    // Digitized points: a 1 x n struct array (0 x 0 for none), every point
    // in `frame`.
    ZorValue dig_points(const Tags &idx, double frame) {
        // With no tags this field list in a 0 x 0 array is already the result. read_meas uses that
        // by passing an empty list to get its default.
        ZorValue d = ZorValue::structs({"kind", "ident", "r", "coord_frame"}, 0, 0);
        if (idx.empty()) return d;
        std::vector<double> at(idx.size());
        // Every record is checked before the decoder for the whole batch runs, since that call
        // gets raw offsets. The offsets are those of the tag headers and travel as doubles, which
        // hold them exactly within the 2^53 limit of the table.
        for (size_t j = 0; j < idx.size(); ++j) {
            record(idx[j], ZOR_DIG_RECORD_BYTES, "digitized point");
            at[j] = static_cast<double>(t_.bpos[idx[j]]);
        }
        // Five doubles a point, in the order the loop below takes them: the kind, the number
        // within the kind, then x, y and z.
        std::vector<double> P(5 * idx.size());
        zor_SetDigitizedPoints(reinterpret_cast<const char *>(t_.B), at.data(), static_cast<int32_t>(idx.size()),
                               P.data());
        d = ZorValue::structs(d.fields, 1, static_cast<int64_t>(idx.size()));
        for (size_t j = 0; j < idx.size(); ++j) {
            const double *q = &P[5 * j];
            d.at(j, "kind") = ZorValue::scalar(q[0]);
            d.at(j, "ident") = ZorValue::scalar(q[1]);
            d.at(j, "r") = ZorValue::matrix(3, 1, {q[2], q[3], q[4]});
            d.at(j, "coord_frame") = ZorValue::scalar(frame);
        }
        return d;
    }
    // A dense matrix in its stored shape (tag_matrix's checks), as doubles
    // column-major in `dims` (outermost first).
    void dense(int64_t i, std::vector<int64_t> *dims, std::vector<double> *rowmajor) {
        const int32_t t = type(i);
        const int32_t et = t & 0xFFFF;
        if (coding_of(t) != Coding::kDense)
            fail("zor:badStructure", "the tag of kind %d at byte %lld is not a dense matrix (type %d)", kind(i), pos(i),
                 t);
        // Only these element types go on, and each has a width, so w below is never 0. Text, ids
        // and other structures cannot be matrix elements here.
        if (!(et == type::short_ || et == type::int_ || et == type::float_ || et == type::double_ || et == type::uint))
            fail("zor:badStructure", "the matrix of kind %d at byte %lld has element type %d, which is not read", kind(i),
                 pos(i), et);
        const int64_t sz = size(i);
        const int w = elem_width(et);
        const uint8_t *p = payload(i);
        // The dimension trailer sits at the end of the payload: the dimensions, then their number
        // in the last 4 bytes. That number is read when at least 4 bytes exist, and the test that
        // follows makes sure that the whole trailer fits before a dimension is read.
        const int32_t nd = sz >= 4 ? be_int(p + sz - 4) : 0;
        if (sz < 4 || nd < 1 || nd > 3 || sz < 4 * (nd + 1))
            fail("zor:badStructure", "the matrix of kind %d at byte %lld has a broken dimension trailer", kind(i),
                 pos(i));
        dims->assign(static_cast<size_t>(nd), 0);
        // A double, because three dimensions of up to 2^31 - 1 would overflow a 64-bit integer. An
        // absurd product then simply fails the comparison with the payload size, and the cast back
        // to an integer happens after that test has passed.
        double count = 1;
        bool negative = false;
        for (int k = 0; k < nd; ++k) {
            // Stored d(ndim) ... d(1): the outermost dimension last.
            const int32_t d = be_int(p + sz - 4 * (nd + 1) + 4 * k);
            (*dims)[static_cast<size_t>(nd - 1 - k)] = d;
            negative = negative || d < 0;
            count *= d;
        }
        // The shape must account for every byte. A 2 x 3 float matrix has 24 bytes of values and a
        // trailer of 12: 3 at byte 24, 2 at byte 28 and the count 2 at byte 32. The check is 6 * 4
        // + 4 * 3 = 36, and dims becomes {2, 3}.
        if (negative || count * w + 4 * (nd + 1) != static_cast<double>(sz)) {
            std::string shape;
            for (int k = 0; k < nd; ++k) shape += (k ? " " : "") + std::to_string((*dims)[static_cast<size_t>(k)]);
            if (nd > 1) shape = "[" + shape + "]";
            fail("zor:badStructure",
                 "the matrix of kind %d at byte %lld claims %s elements of %d bytes, which is not its payload of %lld bytes",
                 kind(i), pos(i), shape.c_str(), w, static_cast<long long>(sz));
        }
        const int64_t n = static_cast<int64_t>(count);
        rowmajor->resize(static_cast<size_t>(n));
        // Values start at the first byte of the payload and stay in file order, the innermost
        // dimension running fastest. Callers reorder them as they need.
        elems_to_double(et, p, n, rowmajor->data());
    }
    // A dense matrix as tag_by_type gives it: a row for one dimension, the
    // stored shape otherwise.
    ZorValue dense_value(int64_t i) {
        std::vector<int64_t> dims;
        std::vector<double> v;
        dense(i, &dims, &v);
        if (dims.size() == 1) return ZorValue::row(std::move(v));
        if (dims.size() == 2) return ZorValue::matrix(dims[0], dims[1], column_major(dims[0], dims[1], v));
        ZorValue x;   // three dimensions
        x.dims = ZorDims(dims);
        x.num.resize(v.size());
        const int64_t A = dims[0], B = dims[1], C = dims[2];
        // The file runs fastest over c, the host over a. With A = 2, B = 3 and C = 4, element (1,
        // 0, 0) is read at (1 * 3 + 0) * 4 = 12 and goes to place 1 of the result.
        for (int64_t a = 0; a < A; ++a)
            for (int64_t b = 0; b < B; ++b)
                for (int64_t c = 0; c < C; ++c)
                    x.num[static_cast<size_t>(a + A * (b + B * c))] = v[static_cast<size_t>((a * B + b) * C + c)];
        return x;
    }
    // A sparse matrix stored by columns (ccs) or by rows.
    ZorValue sparse_value(int64_t i, bool ccs);
    // tag_by_type: the value of tag i by its stored type.
    ZorValue by_type(int64_t i) {
        if (i < 0) return ZorValue::empty();
        const int32_t t = type(i);
        // The structure types must be picked out first: their codes have no flag bits, so
        // coding_of would call them plain, and numbers() would then refuse them for having no
        // width.
        switch (t) {
            case type::string: return text(i);
            case type::id_struct: return id(i);
            case type::coord_trans_struct: return trans(i);
            // A single tag does not tell the frame of its point, so it is marked unknown. Readers
            // that know the frame from the block call dig_points themselves.
            case type::dig_point_struct: return dig_points({i}, coord::unknown);
            case type::julian: {
                // numbers() would give the bare day count; here it becomes a row of year, month
                // and day. Values after the first are ignored.
                std::vector<double> day = numbers(i);
                if (day.empty()) return ZorValue::empty();
                return ZorValue::row(julian_date(static_cast<int64_t>(day[0])));
            }
            default: break;
        }
        switch (coding_of(t)) {
            case Coding::kDense: return dense_value(i);
            case Coding::kColumns: return sparse_value(i, true);
            case Coding::kRows: return sparse_value(i, false);
            default: return ZorValue::row(numbers(i));   // an unread type is named there
        }
    }
    // A 'scalar' field: the first number of a numeric value.
    static ZorValue first(ZorValue v) {
        // Text, structs and values with one element or none fall through unchanged, so a field
        // with the scalar rule may still hold text or an empty value when the file stores one.
        if ((v.kind == ZorValue::kDouble || v.kind == ZorValue::kLogical) && v.numel() > 1)
            return ZorValue::scalar(v.value());
        if (v.kind == ZorValue::kSparse && v.numel() > 1) {
            // Column 0 owns the first jc[1] entries, with rows in rising order, so element (1, 1)
            // can only be the first entry and only when its row is 0. Otherwise the element is an
            // implied zero and the 1 x 1 result stores no entry.
            const double x = (v.jc.size() > 1 && v.jc[1] > 0 && v.ir[0] == 0) ? v.num[0] : 0.0;   // element (1, 1)
            ZorValue s;
            s.kind = ZorValue::kSparse;
            s.dims = {1, 1};
            s.jc = {0, x != 0 ? 1 : 0};
            if (x != 0) {
                s.ir = {0};
                s.num = {x};
            }
            return s;
        }
        return v;
    }

    // ---- Blocks read by a table ------------------------------------------
    struct Field {
        // The tag kind to look for in the block. The same kind may appear in several tables under
        // different field names, since its meaning depends on the block.
        int32_t kind;
        const char *name;
        char rule;   // 's' scalar, 'v' value
    };
    // info_fields: for each block, the last (or first) own tag of each
    // table kind, decoded; a 1 x n struct array, 0 x 0 for no blocks.
    // found[j] counts the fields block j gave.
    ZorValue fields(const std::vector<int64_t> &blocks, const std::vector<Field> &table, bool first_rule = false,
                    std::vector<int> *found = nullptr) {
        // The order of the table is the order of the struct's fields as the host sees them, and it
        // holds even when there are no blocks.
        Keys names;
        for (const Field &f : table) names.push_back(f.name);
        if (found) found->assign(blocks.size(), 0);
        if (blocks.empty()) return ZorValue::structs(names, 0, 0);
        ZorValue s = ZorValue::structs(names, 1, static_cast<int64_t>(blocks.size()));
        for (size_t j = 0; j < blocks.size(); ++j) {
            // The block's own tags are gathered once and searched for each table entry. Tags of
            // child blocks are not among them, so a child cannot supply a value that its parent
            // lacks.
            const Tags tags = own(blocks[j]);
            for (const Field &f : table) {
                const int64_t i = first_rule ? first_of(tags, f.kind) : last_of(tags, f.kind);
                // A kind that is not there leaves the slot as structs() made it and is not counted
                // in found, so a caller can tell a block that gave nothing from one that gave some
                // fields.
                if (i < 0) continue;
                ZorValue v = by_type(i);
                s.at(static_cast<int64_t>(j), f.name) = f.rule == 's' ? first(std::move(v)) : std::move(v);
                if (found) ++(*found)[j];
            }
        }
        return s;
    }

   private:
    // The child of b (a top block for b = -1) that holds tag i, or -1: the
    // block owning i, climbed up to b's level.
    int64_t child_at(int64_t i, int64_t b) const {
        // Climbs from the innermost block around the tag until the parent is b. For b = -1 that is
        // a top block, whose parent is -1; a tag outside b climbs past the top and gives -1. own()
        // deals with tags that b owns itself before it asks.
        int64_t x = tr_.owner[i];
        while (x >= 0 && tr_.parent[x] != b) x = tr_.parent[x];
        return x;
    }

    const ZorTagTable &t_;
    const ZorTree &tr_;
    std::unique_ptr<ZorSource> src_;
    // The buffers of payloads read from the file; nothing is released before the Reader is
    // destroyed, so results must copy what they keep.
    std::deque<std::vector<char>> reads_;
};

// The payload holds nz floats, then nz indices, then the line pointers, then four integers: nz,
// the rows, the columns and the number of dimensions. A line is a column when ccs is set and a row
// otherwise, and the indices count along the other direction.
ZorValue Reader::sparse_value(int64_t i, bool ccs) {
    const int64_t sz = size(i);
    if (sz < 16)
        fail("zor:badStructure", "the sparse matrix of kind %d at byte %lld has no dimension trailer", kind(i), pos(i));
    const uint8_t *p = payload(i);
    // The last 16 bytes are read after the size test above. The counts are widened to 64 bits
    // here, so the size formula below cannot overflow.
    const int64_t nz = be_int(p + sz - 16), nrow = be_int(p + sz - 12), ncol = be_int(p + sz - 8);
    const int32_t nd = be_int(p + sz - 4);
    // There is one pointer more than there are lines. A 2 x 3 matrix stored by columns with 2
    // entries has 4 pointers, so its size must be 8 * 2 + 4 * 4 + 16 = 48 bytes.
    const int64_t nptr = ccs ? ncol + 1 : nrow + 1, nind = ccs ? nrow : ncol;
    if (nd != 2 || nz < 0 || nrow < 0 || ncol < 0 || 8 * nz + 4 * nptr + 16 != sz)
        fail("zor:badStructure",
             "the sparse matrix of kind %d at byte %lld claims %lld x %lld with %lld entries (%d dimensions), which is not its payload of %lld bytes",
             kind(i), pos(i), static_cast<long long>(nrow), static_cast<long long>(ncol), static_cast<long long>(nz), nd,
             static_cast<long long>(sz));
    // The size test ties the column count to the payload when the matrix is stored by columns, but
    // not when it is stored by rows. The result needs ncol + 1 column pointers in either case, so
    // without this limit a tiny tag could ask for billions of them.
    if (ncol > (int64_t(1) << 26))
        fail("zor:badStructure", "the sparse matrix of kind %d at byte %lld claims %lld columns", kind(i), pos(i),
             static_cast<long long>(ncol));
    const uint8_t *ib = p + 4 * nz, *pb = p + 8 * nz;
    std::vector<int64_t> ind(static_cast<size_t>(nz)), ptr(static_cast<size_t>(nptr));
    for (int64_t k = 0; k < nz; ++k) ind[static_cast<size_t>(k)] = be_int(ib + 4 * k);
    bool odd = false;
    for (int64_t k = 0; k < nptr; ++k) {
        ptr[static_cast<size_t>(k)] = be_int(pb + 4 * k);
        odd = odd || ptr[static_cast<size_t>(k)] < 0;
    }
    // A pointer cannot be negative and the last one cannot exceed nz, so either sign shows that
    // the bytes were not stored in the expected order. The second reading is not trusted blindly:
    // it passes the same checks below as the first.
    if (odd || ptr[static_cast<size_t>(nptr - 1)] > nz) {
        // Some writers stored the indices after the first nind + 1 and the
        // pointers in little-endian order: read them so.
        auto le = [](const uint8_t *q) {
            int32_t v;
            std::memcpy(&v, q, 4);   // the host's own order
            return v;
        };
        const int64_t head = std::min(nz, nind + 1);
        for (int64_t k = head; k < nz; ++k) ind[static_cast<size_t>(k)] = le(ib + 4 * k);
        for (int64_t k = 0; k < nptr; ++k) ptr[static_cast<size_t>(k)] = le(pb + 4 * k);
    }
    // The pointers must start at 0, never fall and end at nz, and each index must lie inside its
    // dimension. The row and column of every entry below, and the counting into jc, depend on
    // this. ptr[0] exists even for a matrix without lines.
    bool broken = ptr[0] != 0 || ptr[static_cast<size_t>(nptr - 1)] != nz;
    for (int64_t k = 1; k < nptr && !broken; ++k) broken = ptr[static_cast<size_t>(k)] < ptr[static_cast<size_t>(k - 1)];
    for (int64_t k = 0; k < nz && !broken; ++k) broken = ind[static_cast<size_t>(k)] < 0 || ind[static_cast<size_t>(k)] >= nind;
    if (broken)
        fail("zor:badStructure", "the sparse matrix of kind %d at byte %lld has broken pointers or indices", kind(i),
             pos(i));
    // Entry k lies in the last row (or column) whose pointer is at most k.
    struct Entry {
        int64_t r, c;
        double v;
    };
    std::vector<Entry> e(static_cast<size_t>(nz));
    int64_t line = 0;
    for (int64_t k = 0; k < nz; ++k) {
        while (line + 1 < nptr - 1 && ptr[static_cast<size_t>(line + 1)] <= k) ++line;
        const double v = be_float(p + 4 * k);
        const int64_t at = ind[static_cast<size_t>(k)];
        e[static_cast<size_t>(k)] = ccs ? Entry{at, line, v} : Entry{line, at, v};
    }
    // As the host's sparse() builds it: sorted by column then row, values
    // of one place summed, zeros dropped.
    std::stable_sort(e.begin(), e.end(), [](const Entry &a, const Entry &b) { return a.c != b.c ? a.c < b.c : a.r < b.r; });
    ZorValue s;
    s.kind = ZorValue::kSparse;
    s.dims = {nrow, ncol};
    s.jc.assign(static_cast<size_t>(ncol + 1), 0);
    for (size_t k = 0; k < e.size();) {
        size_t m = k + 1;
        double v = e[k].v;
        while (m < e.size() && e[m].r == e[k].r && e[m].c == e[k].c) v += e[m++].v;
        // Tested after the sum, so 1.5 and -1.5 at one place vanish together. A NaN compares
        // unequal to 0 and is kept.
        if (v != 0) {
            s.ir.push_back(e[k].r);
            s.num.push_back(v);
            // Counts the entries of column c one place further on. The running sum after the loop
            // turns these counts into column starts: 0 2 0 1 becomes 0 2 2 3.
            ++s.jc[static_cast<size_t>(e[k].c + 1)];
        }
        k = m;
    }
    for (int64_t c = 0; c < ncol; ++c) s.jc[static_cast<size_t>(c + 1)] += s.jc[static_cast<size_t>(c)];
    return s;
}

// ---- Names --------------------------------------------------------------------

// A stored name list split at ':' (none for empty text).
Names split(const std::string &s) {
    Names out;
    // Empty text gives no names, not one empty name. Readers of lists that need one empty name in
    // this case add it themselves.
    if (s.empty()) return out;
    size_t from = 0;
    for (;;) {
        const size_t at = s.find(':', from);
        // A ':' always separates two pieces, so "a:" gives "a" and an empty name, and "::" gives
        // three empty names. These pieces are text of length zero, not missing names, hence the
        // false.
        out.push_back({s.substr(from, at == std::string::npos ? std::string::npos : at - from), false});
        if (at == std::string::npos) break;
        from = at + 1;
    }
    return out;
}

ZorValue name_value(const Name &n) { return n.none ? ZorValue::no_text() : ZorValue::str(n.s); }
// A 1 x n cell of names.
ZorValue names_value(const Names &names) {
    std::vector<ZorValue> v;
    for (const Name &n : names) v.push_back(name_value(n));
    return ZorValue::cell_row(std::move(v));
}

// Pairs the short name in a channel record with the long name from its extended block, index by
// index. read_channels fills it. Bad channels, projectors and compensation matrices may still use
// the short names, so their readers pass their lists through rename().
struct Mapping {
    Names cut, whole;
    void rename(Names *names) const {
        if (cut.empty()) return;
        for (Name &s : *names) {
            // The first pair that fits is used and the search stops, so a new name is not looked
            // up again. When two channels share a short name, the list gets the long name of the
            // earlier one.
            for (size_t k = 0; k < cut.size(); ++k)
                if (cut[k] == s) {
                    s = whole[k];
                    break;
                }
        }
    }
    ZorValue value() const {
        ZorValue m;
        m.kind = ZorValue::kCell;
        // Cells are column-major, so pushing the short and then the long name of each pair makes
        // one column a pair, with the short names in row 1 and the long ones in row 2.
        m.dims = {2, static_cast<int64_t>(cut.size())};
        for (size_t k = 0; k < cut.size(); ++k) {
            m.elems.push_back(name_value(cut[k]));
            m.elems.push_back(name_value(whole[k]));
        }
        return m;
    }
};

// ---- Channels -------------------------------------------------------------------

const char *const kChFields[] = {"ch_name", "scanno", "logno", "kind", "range", "cal", "coil_type", "loc",
                                 "unit", "unit_mul", "coord_frame"};

// One entry a channel in each vector, all in the order of the channel records, so one index serves
// them all. The numbers are doubles because the extended tags may hold other number types than the
// records.
struct Channels {
    Names names;
    std::vector<double> scanno, logno, kind, range, cal, coil, unit, unit_mul;
    std::vector<std::vector<double>> loc;
    Mapping mapping;
    size_t n() const { return names.size(); }
};

// The name of a channel record's 16 name bytes: those before the first
// zero; none ('') when there is no zero or no byte before it.
Name record_name(const uint8_t *p) {
    // With 16 bytes and a required zero, the longest name a record can give has 15 characters. A
    // field filled to its last byte counts as no name at all.
    size_t len = 0;
    while (len < 16 && p[len] != 0) ++len;
    if (len == 16 || len == 0) return {std::string(), true};
    return {std::string(reinterpret_cast<const char *>(p), len), false};
}

Channels read_channels(Reader &R, int64_t block, const Tags &recs) {
    Channels ch;
    const size_t n = recs.size();
    if (n == 0) return ch;
    // All records are checked first, since the loop below reads them through bare pointers. A
    // record needs 96 bytes because the name takes the 16 bytes from byte 80 on, and it must be
    // kept because the address is built from bpos.
    for (int64_t i : recs) R.record(i, 96, "channel information");
    ch.names.resize(n);
    ch.scanno.resize(n);
    ch.logno.resize(n);
    ch.kind.resize(n);
    ch.range.resize(n);
    ch.cal.resize(n);
    ch.coil.resize(n);
    ch.unit.resize(n);
    ch.unit_mul.resize(n);
    ch.loc.assign(n, std::vector<double>(12));
    for (size_t j = 0; j < n; ++j) {
        const char *rec = reinterpret_cast<const char *>(R.t().B + R.t().bpos[recs[j]] + 16);
        int32_t scan, logno, kind, coil, unit[2];
        float cal[2], loc[12];
        zor_SetChRecord(rec, 0, &scan, &logno, &kind, cal, &coil, loc, unit, nullptr);
        ch.scanno[j] = scan;
        ch.logno[j] = logno;
        ch.kind[j] = kind;
        // The first float of the pair is the range and the second the calibration. read_comps
        // needs the product of the two, so exchanging them here would go unseen there but would
        // give the host wrong fields.
        ch.range[j] = cal[0];
        ch.cal[j] = cal[1];
        ch.coil[j] = coil;
        for (int k = 0; k < 12; ++k) ch.loc[j][static_cast<size_t>(k)] = loc[k];
        ch.unit[j] = unit[0];
        ch.unit_mul[j] = unit[1];
        ch.names[j] = record_name(reinterpret_cast<const uint8_t *>(rec) + 80);
    }
    // Extended channel blocks, one a channel in channel order: their tags,
    // in file order, replace the record's fields (an empty tag leaves it).
    const std::vector<int64_t> ext = R.blocks({block::ch_info}, block);
    if (ext.empty()) return ch;
    // The blocks are matched to the records by position alone, so their number must agree; a
    // missing block would shift the values of every channel after it.
    if (ext.size() != n)
        R.fail("zor:badStructure", "%lld extended channel blocks for %lld channels", static_cast<long long>(ext.size()),
               static_cast<long long>(n));
    for (size_t c = 0; c < n; ++c) {
        for (int64_t i : R.own(ext[c])) {
            const int32_t k = R.kind(i);
            if (k == tag::ch_dacq_name) {
                const Name whole{R.text_of(i), false};
                // The short name is recorded before it is overwritten; in the other order the pair
                // would hold the long name twice and renaming would find nothing.
                ch.mapping.cut.push_back(ch.names[c]);
                ch.mapping.whole.push_back(whole);
                ch.names[c] = whole;
                continue;
            }
            if (k == tag::ch_loc) {
                std::vector<double> v = R.numbers(i);
                // Must hold exactly 12 values, so an empty location tag is an error, unlike an
                // empty tag for one of the single numbers below.
                if (v.size() != 12)
                    R.fail("zor:badStructure", "the extended location of channel %lld holds %lld values, not 12",
                           static_cast<long long>(c + 1), static_cast<long long>(v.size()));
                ch.loc[c] = std::move(v);
                continue;
            }
            // Points at the vector for this tag kind, so that one piece of code below reads all
            // the single-number fields. The continue in the default case goes to the next tag and
            // ignores kinds that have no field here.
            std::vector<double> *field = nullptr;
            switch (k) {
                case tag::ch_scan_no: field = &ch.scanno; break;
                case tag::ch_logical_no: field = &ch.logno; break;
                case tag::ch_kind: field = &ch.kind; break;
                case tag::ch_range: field = &ch.range; break;
                case tag::ch_cal: field = &ch.cal; break;
                case tag::ch_unit: field = &ch.unit; break;
                case tag::ch_unit_mul: field = &ch.unit_mul; break;
                case tag::ch_coil_type: field = &ch.coil; break;
                default: continue;
            }
            const std::vector<double> v = R.numbers(i);
            if (!v.empty()) (*field)[c] = v[0];   // an empty tag leaves the record's value
        }
    }
    return ch;
}

ZorValue channels_value(const Channels &ch) {
    // The slots below are filled by number, so a field added to or moved in kChFields needs the
    // same change in this function.
    Keys f(std::begin(kChFields), std::end(kChFields));
    if (ch.n() == 0) return ZorValue::structs(f, 0, 0);
    ZorValue s = ZorValue::structs(f, 1, static_cast<int64_t>(ch.n()));
    for (size_t j = 0; j < ch.n(); ++j) {
        const int64_t e = static_cast<int64_t>(j);
        const double k = ch.kind[j];
        // The frame is not in the record; it follows from the channel kind. MEG and reference MEG
        // sensors are placed in device coordinates, the electrode and fNIRS kinds in head
        // coordinates, and the others stay unknown.
        double frame = coord::unknown;
        if (k == ch::meg || k == ch::ref_meg) frame = coord::device;
        if (k == ch::eeg || k == ch::seeg || k == ch::dbs || k == ch::ecog || k == ch::fnirs) frame = coord::head;
        // In the order of kChFields.
        s.slot(e, 0) = name_value(ch.names[j]);
        s.slot(e, 1) = ZorValue::scalar(ch.scanno[j]);
        s.slot(e, 2) = ZorValue::scalar(ch.logno[j]);
        s.slot(e, 3) = ZorValue::scalar(k);
        s.slot(e, 4) = ZorValue::scalar(ch.range[j]);
        s.slot(e, 5) = ZorValue::scalar(ch.cal[j]);
        s.slot(e, 6) = ZorValue::scalar(ch.coil[j]);
        s.slot(e, 7) = ZorValue::matrix(12, 1, ch.loc[j]);
        s.slot(e, 8) = ZorValue::scalar(ch.unit[j]);
        s.slot(e, 9) = ZorValue::scalar(ch.unit_mul[j]);
        s.slot(e, 10) = ZorValue::scalar(frame);
    }
    return s;
}

// ---- Bad channels, projectors ----------------------------------------------------

Names read_bads(Reader &R, int64_t parent) {
    // Each block with a name list replaces the result of the one before, so the last such block
    // counts; within a block the first list does. A list tag that is empty also replaces it, which
    // leaves no bad channels.
    Names bads;
    for (int64_t b : R.blocks({block::mne_bad_channels}, parent)) {
        const Tags t = R.own(b, tag::mne_ch_name_list);
        if (!t.empty()) bads = split(R.text_of(t[0]));
    }
    return bads;
}

// The first number of tag i, which must be there (or `dflt` without it),
// hold a value and be finite.
double tag_number(Reader &R, int64_t i, const char *what, const double *dflt) {
    // A null dflt makes the tag compulsory. The default covers a missing tag only: one that is
    // there but holds no value, or an infinity or NaN, is an error in both cases.
    if (i < 0) {
        if (dflt) return *dflt;
        R.fail("zor:badStructure", "the %s tag is missing", what);
    }
    const std::vector<double> v = R.numbers(i);
    if (v.empty()) R.fail("zor:badStructure", "the %s tag at byte %lld holds no value", what, R.pos(i));
    if (!std::isfinite(v[0])) R.fail("zor:badStructure", "the %s tag at byte %lld holds %g", what, R.pos(i), v[0]);
    return v[0];
}

ZorValue read_projs(Reader &R, int64_t parent, const Mapping &mapping) {
    ZorValue projs = ZorValue::structs({"desc", "kind", "active", "col_names", "data", "explained_var"}, 0, 0);
    // The items come from the first projector block inside parent. Its items may be nested at any
    // depth, and an item's values are its own tags, the first of each kind.
    const std::vector<int64_t> pb = R.blocks({block::proj}, parent);
    if (pb.empty()) return projs;
    const std::vector<int64_t> items = R.blocks({block::proj_item}, pb[0]);
    for (int64_t b : items) {
        const Tags tags = R.own(b);
        auto one = [&](int32_t k) { return R.first_of(tags, k); };
        // The description is the comment tag, or the name tag when there is no comment; an item
        // with neither is refused below.
        int64_t desc = one(tag::comment);
        if (desc < 0) desc = one(tag::name);
        // The five tags an item cannot do without, tested together before any is decoded. The
        // reads below can then pass what one() returns straight on, because it can no longer be
        // -1.
        const struct {
            int64_t tag;
            const char *what;
        } need[] = {{desc, "description"},
                    {one(tag::proj_item_kind), "kind"},
                    {one(tag::proj_item_nvec), "number of vectors"},
                    {one(tag::proj_item_ch_name_list), "channel list"},
                    {one(tag::proj_item_vectors), "vectors"}};
        for (const auto &r : need)
            if (r.tag < 0) R.fail("zor:badStructure", "a projector item lacks its %s", r.what);
        const double kind = tag_number(R, one(tag::proj_item_kind), "projector kind", nullptr);
        const double nvec = tag_number(R, one(tag::proj_item_nvec), "number of vectors", nullptr);
        Names names = split(R.text_of(one(tag::proj_item_ch_name_list)));
        std::vector<int64_t> dims;
        std::vector<double> v;
        R.dense(one(tag::proj_item_vectors), &dims, &v);
        if (dims.size() != 2) R.fail("zor:badStructure", "projector vectors are not a 2-D matrix");
        // Stored nvec x ncol; a matrix stored ncol x nvec is turned round.
        int64_t rows = dims[0], cols = dims[1];
        // Recognised by its shape. With 306 names and 3 vectors, a matrix stored as 306 x 3 fits
        // both conditions and is taken as 3 rows of 306 columns.
        bool turned = static_cast<size_t>(dims[0]) == names.size() && static_cast<double>(dims[1]) == nvec;
        if (turned) std::swap(rows, cols);
        if (static_cast<size_t>(cols) != names.size())
            R.fail("zor:badStructure", "a projector has %lld channel names for %lld columns",
                   static_cast<long long>(names.size()), static_cast<long long>(cols));
        // Stored row by row; turned round, its rows are the result's columns.
        std::vector<double> data = turned ? std::move(v) : column_major(rows, cols, v);
        const double zero = 0;
        const double active = tag_number(R, one(tag::mne_proj_item_active), "active flag", &zero);
        const int64_t ev = one(tag::mne_ica_pca_explained_var);
        // Channels already carry their long names, so the item's names must follow or the
        // projector would refer to channels that do not exist. It replaces names in place, so the
        // count checked above still holds.
        mapping.rename(&names);
        ZorValue rec = ZorValue::record(projs.fields);
        rec["desc"] = R.text(desc);
        rec["kind"] = ZorValue::scalar(kind);
        rec["active"] = ZorValue::logical(active != 0);
        rec["col_names"] = names_value(names);
        rec["data"] = ZorValue::matrix(rows, cols, std::move(data));
        rec["explained_var"] = R.value(ev, ZorValue::empty());
        projs.append(std::move(rec));
    }
    return projs;
}

// ---- Compensation ----------------------------------------------------------------

ZorValue read_comps(Reader &R, int64_t mi, const Channels &ch) {
    // One matrix between reading and scaling. All of them are collected before the first is
    // scaled, so that a fault in a later one is found before any work on the earlier ones.
    struct Comp {
        double ctfkind, kind;
        bool calibrated;
        Names rows, cols;
        ZorValue data;
        std::vector<double> rowcals, colcals;
    };
    std::vector<Comp> list;
    const ZorTree &T = R.tree();
    // CTF's codes for the first, second and third gradient compensation.
    const double codes[3] = {0x47314252, 0x47324252, 0x47334252};
    for (int64_t b : R.blocks({block::mne_ctf_comp_data}, mi)) {
        Comp c;
        const Tags tags = R.own(b);
        const int64_t kt = R.first_of(tags, tag::mne_ctf_comp_kind);
        const long long at = R.pos(T.first[b]);
        if (kt < 0) R.fail("zor:badStructure", "a compensation block at byte %lld lacks its kind", at);
        const std::vector<double> kv = R.numbers(kt);
        if (kv.empty()) R.fail("zor:badStructure", "the compensation kind at byte %lld holds no number", R.pos(kt));
        // ctfkind keeps the stored number while kind becomes 1, 2 or 3 for a known code. A stored
        // 0x47324252 gives kind 2; a number that matches none of the codes is used as it is for
        // both.
        c.ctfkind = c.kind = kv[0];
        for (int k = 0; k < 3; ++k)
            if (codes[k] == c.ctfkind) {
                c.kind = k + 1;
                break;
            }
        const int64_t ct = R.first_of(tags, tag::mne_ctf_comp_calibrated);
        // Without the tag, or with an empty one, the matrix counts as stored uncalibrated and is
        // scaled below.
        c.calibrated = false;
        if (ct >= 0) {
            const std::vector<double> v = R.numbers(ct);
            c.calibrated = !v.empty() && v[0] != 0;
        }
        // The named matrix: the block itself when it is one, else its first
        // named-matrix child holding the data.
        int64_t node = -1;
        if (T.kind[b] == block::mne_named_matrix) {
            if (!R.own(b, tag::mne_ctf_comp_data).empty()) node = b;
        } else {
            // Looks at direct children only, by their parent, and stops at the first that holds a
            // matrix. A named-matrix block without the data tag is passed over.
            for (int64_t k = 0; k < T.nblocks() && node < 0; ++k)
                if (T.parent[k] == b && T.kind[k] == block::mne_named_matrix && !R.own(k, tag::mne_ctf_comp_data).empty())
                    node = k;
        }
        if (node < 0) R.fail("zor:badStructure", "a compensation block at byte %lld holds no compensation matrix", at);
        // From here on the tags are those of the matrix block; the kind and the calibration flag
        // above came from the compensation block around it.
        const Tags nt = R.own(node);
        const int64_t dt = R.first_of(nt, tag::mne_ctf_comp_data);
        c.data = R.by_type(dt);
        // A sparse matrix, text or a three-dimensional one is refused here, because the scaling
        // below addresses num as a full column-major array of nrow x ncol values.
        if (c.data.kind != ZorValue::kDouble || c.data.dims.size() != 2)
            R.fail("zor:badStructure", "the compensation matrix at byte %lld is not a 2-D matrix", R.pos(dt));
        const int64_t nrow = c.data.dims[0], ncol = c.data.dims[1];
        const struct {
            int32_t tag;
            int64_t n;
            const char *what;
        } dimcheck[] = {{tag::mne_nrow, nrow, "rows"}, {tag::mne_ncol, ncol, "columns"}};
        // The stored counts are optional and serve only as a cross-check against the real shape; a
        // missing or empty count passes.
        for (const auto &d : dimcheck) {
            const int64_t i = R.first_of(nt, d.tag);
            if (i < 0) continue;
            const std::vector<double> v = R.numbers(i);
            if (!v.empty() && v[0] != static_cast<double>(d.n))
                R.fail("zor:badStructure", "a compensation matrix of %lld %s says it has %g", static_cast<long long>(d.n),
                       d.what, v[0]);
        }
        // A stored name list; none without the tag (an empty tag is one
        // empty name, as a split of '' gives).
        auto comp_names = [&](int32_t k) {
            const int64_t i = R.first_of(nt, k);
            if (i < 0) return Names();
            Names n = split(R.text_of(i));
            if (n.empty()) n.push_back({std::string(), true});
            return n;
        };
        c.rows = comp_names(tag::mne_row_names);
        c.cols = comp_names(tag::mne_col_names);
        // The lookup further down goes by the channels' present names, so short names from the
        // file must be replaced before it.
        ch.mapping.rename(&c.rows);
        ch.mapping.rename(&c.cols);
        // Factors of 1 stand for "nothing was applied"; a matrix stored calibrated keeps them in
        // its result.
        c.rowcals.assign(static_cast<size_t>(nrow), 1.0);
        c.colcals.assign(static_cast<size_t>(ncol), 1.0);
        list.push_back(std::move(c));
    }
    // Matrices stored uncalibrated, checked over all of them first: one name
    // a row and a column, each name exactly one channel. Then each row is
    // multiplied by its channel's range * cal and each column divided by
    // its own.
    for (const Comp &c : list) {
        const int64_t nrow = c.data.dims[0], ncol = c.data.dims[1];
        // The count matters only for a matrix that will be scaled. This test also guarantees that
        // the scaling loops, which run over the names, cover the matrix exactly.
        if (!c.calibrated && (static_cast<int64_t>(c.rows.size()) != nrow || static_cast<int64_t>(c.cols.size()) != ncol))
            R.fail("zor:badStructure",
                   "a compensation matrix of %lld x %lld has %lld row and %lld column names; its calibration needs one each",
                   static_cast<long long>(nrow), static_cast<long long>(ncol), static_cast<long long>(c.rows.size()),
                   static_cast<long long>(c.cols.size()));
    }
    // Built once for all matrices. A repeated name raises the count and keeps the first index, and
    // the lookup below then refuses it, since it could not say whose calibration to use.
    std::unordered_map<std::string, std::pair<size_t, int>> where;   // name: first channel, count
    for (size_t j = 0; j < ch.n(); ++j) {
        auto it = where.find(ch.names[j].s);
        if (it == where.end()) where.emplace(ch.names[j].s, std::make_pair(j, 1));
        else ++it->second.second;
    }
    auto channel = [&](const Name &name) {
        auto it = where.find(name.s);
        const int count = it == where.end() ? 0 : it->second.second;
        if (count != 1)
            R.fail("zor:badStructure", "compensation channel %s appears %d times among the channels, not once",
                   name.s.c_str(), count);
        return it->second.first;
    };
    for (const Comp &c : list)
        if (!c.calibrated)
            for (const Names *names : {&c.rows, &c.cols})
                for (const Name &n : *names) channel(n);
    ZorValue comps = ZorValue::structs({"ctfkind", "kind", "save_calibrated", "rowcals", "colcals", "data"}, 0, 0);
    for (Comp &c : list) {
        if (!c.calibrated) {
            for (size_t r = 0; r < c.rows.size(); ++r) {
                const size_t j = channel(c.rows[r]);
                c.rowcals[r] = ch.range[j] * ch.cal[j];
            }
            for (size_t k = 0; k < c.cols.size(); ++k) {
                const size_t j = channel(c.cols[k]);
                // The inverse of the channel's factor, so the scaling loop can multiply both ways.
                // With a row channel of range 2 and cal 3 and a column channel of range 1 and cal
                // 4, the factors are 6 and 0.25, and a stored 2 becomes 6 * 2 * 0.25 = 3.
                c.colcals[k] = 1.0 / (ch.range[j] * ch.cal[j]);
            }
            const size_t nrow = c.rows.size();
            for (size_t k = 0; k < c.cols.size(); ++k)
                for (size_t r = 0; r < nrow; ++r) {
                    double &x = c.data.num[k * nrow + r];
                    // The row factor is applied first. Floating-point products can differ in the
                    // last bit with another grouping, so a change of the order can change results
                    // slightly.
                    x = (c.rowcals[r] * x) * c.colcals[k];
                }
        }
        ZorValue m = ZorValue::record({"nrow", "ncol", "row_names", "col_names", "data"});
        // The shape is read out before the matrix is moved into the record a few lines below;
        // after the move it must not be used.
        m["nrow"] = ZorValue::scalar(static_cast<double>(c.data.dims[0]));
        m["ncol"] = ZorValue::scalar(static_cast<double>(c.data.dims[1]));
        m["row_names"] = names_value(c.rows);
        m["col_names"] = names_value(c.cols);
        m["data"] = std::move(c.data);
        ZorValue rec = ZorValue::record(comps.fields);
        rec["ctfkind"] = ZorValue::scalar(c.ctfkind);
        rec["kind"] = ZorValue::scalar(c.kind);
        rec["save_calibrated"] = ZorValue::logical(c.calibrated);
        rec["rowcals"] = ZorValue::row(std::move(c.rowcals));
        rec["colcals"] = ZorValue::row(std::move(c.colcals));
        rec["data"] = std::move(m);
        comps.append(std::move(rec));
    }
    return comps;
}

// ---- HPI -------------------------------------------------------------------------------

void read_hpi(Reader &R, int64_t mi, ZorValue *results, ZorValue *meas, ZorValue *subsystem) {
    using F = Reader::Field;
    // Each table lists the tag kinds of one block type with their field names, in the order of the
    // result's fields. The rule 's' reduces a number to its first element and 'v' keeps the whole
    // value.
    const std::vector<F> result_table = {{tag::hpi_digitization_order, "order", 'v'}, {tag::hpi_coils_used, "used", 'v'},
                                         {tag::hpi_coil_moments, "moments", 'v'},      {tag::hpi_fit_goodness, "goodness", 'v'},
                                         {tag::hpi_fit_good_limit, "good_limit", 's'}, {tag::hpi_fit_dist_limit, "dist_limit", 's'},
                                         {tag::hpi_fit_accept, "accept", 's'},         {tag::coord_trans, "coord_trans", 'v'}};
    const std::vector<F> meas_table = {{tag::creator, "creator", 'v'},      {tag::sfreq, "sfreq", 's'},
                                       {tag::nchan, "nchan", 's'},          {tag::nave, "nave", 's'},
                                       {tag::hpi_ncoil, "ncoil", 's'},      {tag::first_sample, "first_samp", 's'},
                                       {tag::last_sample, "last_samp", 's'}};
    const std::vector<F> coil_table = {{tag::hpi_coil_no, "number", 's'},
                                       {tag::epoch, "epoch", 'v'},
                                       {tag::hpi_slopes, "slopes", 'v'},
                                       {tag::hpi_corr_coeff, "corr_coeff", 'v'},
                                       {tag::hpi_coil_freq, "coil_freq", 's'}};
    const std::vector<F> sub_table = {{tag::hpi_ncoil, "ncoil", 's'}, {tag::event_channel, "event_channel", 'v'}};
    const std::vector<F> bits_table = {{tag::event_bits, "event_bits", 'v'}};
    const std::vector<int64_t> res = R.blocks({block::hpi_result}, mi);
    const std::vector<int64_t> mb = R.blocks({block::hpi_meas}, mi);
    const std::vector<int64_t> sub = R.blocks({block::hpi_subsystem}, mi);
    const std::vector<int64_t> coil = R.blocks({block::hpi_coil}, mi);
    // The coil blocks are collected once for the whole info; this picks those inside one block, at
    // any depth, in file order.
    auto coils_in = [&](int64_t b) {
        std::vector<int64_t> out;
        for (int64_t c : coil)
            if (R.inside(c, b)) out.push_back(c);
        return out;
    };
    // The points come first in the result although they are not in the table: a result may hold
    // several points, while a table entry yields one tag.
    Keys rnames = {"dig_points"};
    for (const F &f : result_table) rnames.push_back(f.name);
    if (res.empty()) {
        *results = ZorValue::structs(rnames, 0, 0);
    } else {
        // Decoded into a struct of its own first and then moved field by field into out, which has
        // the extra leading field.
        ZorValue v = R.fields(res, result_table);
        ZorValue out = ZorValue::structs(rnames, 1, static_cast<int64_t>(res.size()));
        for (size_t j = 0; j < res.size(); ++j) {
            const int64_t e = static_cast<int64_t>(j);
            out.at(e, "dig_points") = R.dig_points(R.own(res[j], tag::dig_point), coord::unknown);
            for (const F &f : result_table) out.at(e, f.name) = std::move(v.at(e, f.name));
        }
        *results = std::move(out);
    }
    Keys mnames;
    for (const F &f : meas_table) mnames.push_back(f.name);
    mnames.push_back("hpi_coils");
    if (mb.empty()) {
        *meas = ZorValue::structs(mnames, 0, 0);
    } else {
        *meas = R.fields(mb, meas_table);
        // Each measurement gets its own struct array of coils. One without coils still gets the
        // field, as a 0 x 0 array with the same names.
        for (size_t j = 0; j < mb.size(); ++j) meas->at(static_cast<int64_t>(j), "hpi_coils") = R.fields(coils_in(mb[j]), coil_table);
    }
    *subsystem = ZorValue::empty();
    // With no block or with several, the result stays empty; there is no rule here for choosing
    // one of several.
    if (sub.size() == 1) {
        // MNE gathers the coils while it goes through the block's own tags,
        // so a block without tags of its own gives none.
        std::vector<int64_t> coils = coils_in(sub[0]);
        if (R.own(sub[0]).empty()) coils.clear();
        *subsystem = R.fields(sub, sub_table);
        (*subsystem)["hpi_coils"] = R.fields(coils, bits_table);
    }
}

// ---- Processing history -----------------------------------------------------------

ZorValue read_history(Reader &R) {
    using F = Reader::Field;
    const std::vector<F> record_table = {{tag::parent_file_id, "parent_file_id", 'v'}, {tag::block_id, "block_id", 'v'},
                                         {tag::parent_block_id, "parent_block_id", 'v'}, {tag::meas_date, "date", 'v'},
                                         {tag::experimenter, "experimenter", 'v'},       {tag::creator, "creator", 'v'}};
    // One field of max_info: its name, the block kind it is read from and the tags wanted from
    // that block. A new part also needs its block kind in the inner list below, or it would never
    // be found.
    struct Part {
        const char *name;
        int32_t block;
        std::vector<F> table;
    };
    const std::vector<Part> parts = {
        {"sss_info", block::sss_info,
         {{tag::sss_job, "job", 's'}, {tag::sss_frame, "frame", 's'}, {tag::sss_origin, "origin", 'v'},
          {tag::sss_ord_in, "in_order", 's'}, {tag::sss_ord_out, "out_order", 's'}, {tag::sss_nmag, "nchan", 's'},
          {tag::sss_components, "components", 'v'}, {tag::sss_nfree, "nfree", 's'},
          {tag::hpi_fit_good_limit, "hpi_g_limit", 's'}, {tag::hpi_fit_dist_limit, "hpi_dist_limit", 's'}}},
        {"max_st", block::sss_st_info,
         {{tag::sss_job, "job", 's'}, {tag::sss_st_corr, "subspcorr", 's'}, {tag::sss_st_length, "buflen", 's'}}},
        {"sss_ctc", block::channel_decoupler,
         {{tag::block_id, "block_id", 'v'}, {tag::meas_date, "date", 'v'}, {tag::creator, "creator", 'v'},
          {tag::decoupler_matrix, "decoupler", 'v'}, {tag::proj_item_ch_name_list, "proj_items_chs", 'v'}}},
        {"sss_cal", block::sss_cal, {{tag::sss_cal_chans, "cal_chans", 'v'}, {tag::sss_cal_corrs, "cal_corrs", 'v'}}}};
    Keys names;
    for (const F &f : record_table) names.push_back(f.name);
    names.push_back("max_info");
    names.push_back("ias");
    ZorValue history = ZorValue::structs(names, 0, 0);
    // Searched in the whole file, not in the measurement info, and the first history block is
    // used. Without one the result is a 0 x 0 array that still has all its field names.
    const std::vector<int64_t> top = R.blocks({block::processing_history});
    if (top.empty()) return history;
    const ZorTree &T = R.tree();
    const std::vector<int64_t> recs = R.blocks({block::processing_record}, top[0]);
    // The blocks of all records together, fetched once; the loop then finds those of each record
    // by their position inside it.
    const std::vector<int64_t> inner =
        R.blocks({block::sss_info, block::sss_st_info, block::channel_decoupler, block::sss_cal}, top[0]);
    for (int64_t rec : recs) {
        ZorValue r = R.fields({rec}, record_table);
        ZorValue info = ZorValue::record({});
        for (const Part &p : parts) {
            int64_t first = -1;
            for (int64_t b : inner)
                if (T.kind[b] == p.block && R.inside(b, rec)) {
                    first = b;
                    break;
                }
            // Naming the field here creates it, so every record has all four parts in the same
            // order, and those that were not found stay empty.
            ZorValue &slot = info[p.name];
            if (first < 0) continue;
            std::vector<int> found;
            ZorValue v = R.fields({first}, p.table, false, &found);
            // A block that is there but gave none of the wanted tags is treated like a missing
            // one, instead of yielding a struct of empty fields.
            if (found[0] > 0) slot = std::move(v);
        }
        ZorValue &ctc = info["sss_ctc"];
        if (!ctc.is_empty()) {
            ZorValue &chs = ctc["proj_items_chs"];
            if (chs.kind == ZorValue::kChar) {
                // The list may end in zero bytes: the last name ends at the first.
                Names n = split(chs.text);
                if (n.empty()) n.push_back({std::string(), true});
                // Text keeps its full tag length, so padding ends up in the last name. "A1:A2"
                // followed by two zero bytes splits into "A1" and "A2" with the zeros, and the cut
                // leaves "A2".
                const size_t z = n.back().s.find('\0');
                if (z != std::string::npos) n.back() = {n.back().s.substr(0, z), false};
                chs = names_value(n);
            }
        }
        r["max_info"] = std::move(info);
        const int64_t nias = static_cast<int64_t>(R.blocks({block::ias}, rec).size());
        // A struct array without fields: its width, the number of such blocks inside the record,
        // is all that it tells.
        r["ias"] = ZorValue::structs({}, 1, nias);
        history.append(std::move(r));
    }
    return history;
}

// ---- The measurement info ------------------------------------------------------------

// The last tag of `kind` among `tags` long enough for an id, or -1.
int64_t last_id(Reader &R, const Tags &tags, int32_t kind) {
    // Tags that are too short for an id are passed over here, so an earlier complete one can still
    // be used; handed to id() they would end the whole read with an error.
    for (size_t j = tags.size(); j-- > 0;)
        if (R.kind(tags[j]) == kind && R.size(tags[j]) >= 20) return tags[j];
    return -1;
}

void meas_block(Reader &R, int64_t *meas, int64_t *mi) {
    const std::vector<int64_t> m = R.blocks({block::meas});
    // Both searches must find exactly one block. The outputs are set after the two tests, so they
    // are untouched when an error is thrown.
    if (m.size() != 1)
        R.fail("zor:wrongKind", "expected one measurement block, found %lld", static_cast<long long>(m.size()));
    const std::vector<int64_t> i = R.blocks({block::meas_info}, m[0]);
    if (i.size() != 1)
        R.fail("zor:wrongKind", "expected one measurement-info block, found %lld", static_cast<long long>(i.size()));
    *meas = m[0];
    *mi = i[0];
}

ZorValue read_meas(Reader &R, bool clean_bads, bool head_only, int64_t *mi_out, ZorInfoTodo *todo) {
    int64_t meas, mi;
    meas_block(R, &meas, &mi);
    *mi_out = mi;
    const Tags tags = R.own(mi);
    // In the info block itself the last tag of a kind counts, unlike the projector and
    // compensation readers, which take the first.
    auto one = [&](int32_t k) { return R.last_of(tags, k); };
    ZorValue info = ZorValue::record({});
    const int64_t nt = one(tag::nchan), st = one(tag::sfreq);
    std::vector<double> nchan, sfreq;
    if (nt >= 0) nchan = R.numbers(nt);
    if (st >= 0) sfreq = R.numbers(st);
    // The sampling rate is required even when head_only is set, although it is not returned then.
    if (nchan.empty() || sfreq.empty())
        R.fail("zor:badStructure", "the measurement info lacks the number of channels or the sampling rate");
    info["nchan"] = ZorValue::scalar(nchan[0]);
    Tags recs;
    for (int64_t i : tags)
        if (R.kind(i) == tag::ch_info) recs.push_back(i);
    // Compared as doubles, so a channel count that is not whole can never match the number of
    // records.
    if (static_cast<double>(recs.size()) != nchan[0])
        R.fail("zor:badStructure", "the measurement info holds %lld channel records for %.15g channels",
               static_cast<long long>(recs.size()), nchan[0]);
    // Stops after the consistency checks with nchan as the only field.
    if (head_only) return info;
    info["sfreq"] = ZorValue::scalar(sfreq[0]);
    // A missing or empty filter tag, or NaN, gives the default.
    auto filter = [&](int32_t k, double dflt) {
        const int64_t i = one(k);
        // NaN stands for "not given", so a missing tag, an empty one and a stored NaN all reach
        // the default by the same test. Without a usable lowpass tag, a rate of 1000 gives 500,
        // half the sampling rate.
        double v = NAN;
        if (i >= 0) {
            const std::vector<double> x = R.numbers(i);
            if (!x.empty()) v = x[0];
        }
        return std::isnan(v) ? dflt : v;
    };
    info["highpass"] = ZorValue::scalar(filter(tag::highpass, 0.0));
    info["lowpass"] = ZorValue::scalar(filter(tag::lowpass, sfreq[0] / 2));
    // The file id (the last at the top level) and the measurement id: the
    // info block's parent id, else its own id, else the measurement block's
    // own or parent id, else the file id.
    const int64_t fid = last_id(R, R.own(-1), tag::file_id);
    ZorValue file_id = fid >= 0 ? R.id(fid) : ZorValue::empty();
    // Each step is tried when the one before found no complete id, so the ids nearest the data win
    // over the more general ones. Within a step the last tag counts.
    int64_t idt = last_id(R, tags, tag::parent_block_id);
    if (idt < 0) idt = last_id(R, tags, tag::block_id);
    if (idt < 0) {
        const Tags mt = R.own(meas);
        idt = last_id(R, mt, tag::block_id);
        if (idt < 0) idt = last_id(R, mt, tag::parent_block_id);
    }
    ZorValue meas_id = idt >= 0 ? R.id(idt) : file_id;
    // The date; without a date tag the time of the measurement id.
    // (0, 2^31 - 1) is the stored form of "no date".
    std::vector<double> date;
    const int64_t dt = one(tag::meas_date);
    if (dt >= 0) {
        date = R.numbers(dt);
        // A date tag with a single number has seconds only; the microseconds become 0. An empty
        // date tag does not fall back on the measurement id: it leaves fewer than two numbers and
        // so gives no date.
        if (date.size() == 1) date.push_back(0);
    } else if (!meas_id.is_empty()) {
        date = {meas_id.get(0, "secs")->value(), meas_id.get(0, "usecs")->value()};
    }
    if (date.size() < 2 || (date[0] == 0 && date[1] == 2147483647.0)) info["meas_date"] = ZorValue::empty();
    else info["meas_date"] = ZorValue::row({date[0], date[1]});
    info["description"] = R.text(one(tag::comment));
    info["experimenter"] = R.text(one(tag::experimenter));
    info["line_freq"] = R.scalar(one(tag::line_freq));
    const Channels ch = read_channels(R, mi, recs);
    info["ch_names"] = names_value(ch.names);
    Names bads = read_bads(R, mi);
    // The list may have been written with the short names, so it is renamed once the channels are
    // known. This must come before the cleaning below, which would otherwise drop every bad
    // channel that has a long name.
    ch.mapping.rename(&bads);
    if (clean_bads) {
        Names kept;
        // Keeps the order of the list and drops names that belong to no channel.
        for (const Name &b : bads)
            if (std::find(ch.names.begin(), ch.names.end(), b) != ch.names.end()) kept.push_back(b);
        bads = kept;
    }
    info["bads"] = names_value(bads);
    info["chs"] = channels_value(ch);
    // Digitized points of the one Isotrak block, in its frame (head
    // coordinates unless it says otherwise).
    ZorValue dig = R.dig_points({}, coord::head);
    const std::vector<int64_t> iso = R.blocks({block::isotrak}, mi);
    // With several such blocks none is chosen, and dig stays the empty array made above.
    if (iso.size() == 1) {
        const Tags it = R.own(iso[0]);
        const ZorValue frame = R.scalar(R.last_of(it, tag::mne_coord_frame));
        Tags pts;
        for (int64_t i : it)
            if (R.kind(i) == tag::dig_point) pts.push_back(i);
        dig = R.dig_points(pts, frame.is_empty() ? coord::head : frame.value());
    }
    info["dig"] = std::move(dig);
    // The transforms (the last of each pair of frames counts): device to
    // head (or head to device, for the host to invert), CTF head to head,
    // CTF device to CTF head; the first two taken from the one HPI result
    // block when the info lacks them; the third made from them by the host.
    ZorValue dev_head, ctf_head, dev_ctf;
    // File order with overwriting makes the last of each pair count. Both directions between
    // device and head fill the same variable, so the flag must be set in each branch: it has to
    // describe the transform that was stored last.
    for (int64_t i : tags) {
        if (R.kind(i) != tag::coord_trans) continue;
        ZorValue c = R.trans(i);
        const int32_t from = R.trans_from(c), to = R.trans_to(c);
        if (from == coord::device && to == coord::head) {
            dev_head = std::move(c);
            todo->invert_dev_head = false;
        } else if (from == coord::head && to == coord::device) {
            dev_head = std::move(c);
            todo->invert_dev_head = true;
        } else if (from == coord::ctf_head && to == coord::head) {
            ctf_head = std::move(c);
        } else if (from == coord::ctf_device && to == coord::ctf_head) {
            dev_ctf = std::move(c);
        }
    }
    // The result block fills gaps only. Its first fitting transform is taken, since the next one
    // finds the variable filled, and a transform from head to device is not used from here, so the
    // inversion flag needs no change.
    if (dev_head.is_empty() || ctf_head.is_empty()) {
        const std::vector<int64_t> hpi = R.blocks({block::hpi_result}, mi);
        if (hpi.size() == 1) {
            for (int64_t i : R.own(hpi[0], tag::coord_trans)) {
                ZorValue c = R.trans(i);
                const int32_t from = R.trans_from(c), to = R.trans_to(c);
                if (from == coord::device && to == coord::head && dev_head.is_empty()) dev_head = std::move(c);
                else if (from == coord::ctf_head && to == coord::head && ctf_head.is_empty()) ctf_head = std::move(c);
            }
        }
    }
    // Must be worked out before the next lines move the three transforms into info. The host is
    // asked for the third when the other two are known and the file did not store it.
    todo->make_dev_ctf = !dev_head.is_empty() && !ctf_head.is_empty() && dev_ctf.is_empty();
    info["dev_head_t"] = std::move(dev_head);
    info["projs"] = read_projs(R, mi, ch.mapping);
    info["ctf_head_t"] = std::move(ctf_head);
    info["dev_ctf_t"] = std::move(dev_ctf);
    info["comps"] = read_comps(R, mi, ch);
    ZorValue hpi_results, hpi_meas, hpi_subsystem;
    read_hpi(R, mi, &hpi_results, &hpi_meas, &hpi_subsystem);
    info["hpi_results"] = std::move(hpi_results);
    info["hpi_meas"] = std::move(hpi_meas);
    info["hpi_subsystem"] = std::move(hpi_subsystem);
    info["proc_history"] = read_history(R);
    // Subject, device and helium records: the one block of each kind.
    using F = Reader::Field;
    const struct {
        const char *field;
        int32_t block;
        std::vector<F> table;
    } recs_tables[] = {
        {"subject_info", block::subject,
         {{tag::subj_id, "id", 's'}, {tag::subj_his_id, "his_id", 'v'}, {tag::subj_last_name, "last_name", 'v'},
          {tag::subj_first_name, "first_name", 'v'}, {tag::subj_middle_name, "middle_name", 'v'},
          {tag::subj_birth_day, "birthday", 'v'}, {tag::subj_sex, "sex", 's'}, {tag::subj_hand, "hand", 's'},
          {tag::subj_weight, "weight", 's'}, {tag::subj_height, "height", 's'}}},
        {"device_info", block::device,
         {{tag::device_type, "type", 'v'}, {tag::device_model, "model", 'v'}, {tag::device_serial, "serial", 'v'},
          {tag::device_site, "site", 'v'}}},
        {"helium_info", block::helium,
         {{tag::he_level_raw, "he_level_raw", 's'}, {tag::helium_level, "helium_level", 's'},
          {tag::orig_file_guid, "orig_file_guid", 'v'}, {tag::meas_date, "meas_date", 'v'}}}};
    // A block kind that occurs more than once gives an empty field, the same as one that does not
    // occur.
    for (const auto &r : recs_tables) {
        const std::vector<int64_t> b = R.blocks({r.block}, mi);
        info[r.field] = b.size() == 1 ? R.fields(b, r.table) : ZorValue::empty();
    }
    info["proj_id"] = R.by_type(one(tag::proj_id));
    info["proj_name"] = R.text(one(tag::proj_name));
    // The ids are moved into info here because their last other use, the date taken from the
    // measurement id, lies behind.
    info["meas_id"] = std::move(meas_id);
    info["file_id"] = std::move(file_id);
    info["utc_offset"] = R.text(one(tag::utc_offset));
    // MNE before 0.11 stored the custom-reference flag under kind 236 (the
    // HPI coil frequency's number, never used in the info block itself).
    int64_t custom = -1;
    // Runs backwards over both kinds at once, so the later of the two tags counts, whichever kind
    // it has.
    for (size_t j = tags.size(); j-- > 0 && custom < 0;)
        if (R.kind(tags[j]) == tag::mne_custom_ref || R.kind(tags[j]) == tag::hpi_coil_freq) custom = tags[j];
    ZorValue cr = R.scalar(custom);
    info["custom_ref_applied"] = cr.is_empty() ? ZorValue::scalar(0) : cr;
    info["events"] = R.fields(R.blocks({block::events}, mi),
                              {{tag::event_channels, "channels", 'v'}, {tag::event_list, "list", 'v'}});
    const std::vector<int64_t> acq = R.blocks({block::dacq_pars}, mi);
    info["acq_pars"] = ZorValue::no_text();
    info["acq_stim"] = ZorValue::no_text();
    if (acq.size() == 1) {
        const Tags at = R.own(acq[0]);
        info["acq_pars"] = R.text(R.last_of(at, tag::dacq_pars));
        info["acq_stim"] = R.text(R.last_of(at, tag::dacq_stim));
    }
    info["gantry_angle"] = R.scalar(one(tag::gantry_angle));
    info["xplotter_layout"] = R.text(one(tag::xplotter_layout));
    info["kit_system_id"] = R.scalar(one(tag::mne_kit_system_id));
    return info;
}

// ---- The buffer table of a raw file ----------------------------------------------

ZorValue read_raw_table(Reader &R, double nchan, int64_t cut) {
    std::vector<int64_t> raw;
    // The kinds are tried in this order and the first that occurs is used; blocks of the later
    // kinds are then not looked at. More than one block of the chosen kind is refused below.
    for (int32_t kind : {block::raw_data, block::continuous_data, block::ias_raw_data}) {
        raw = R.blocks({kind});
        if (!raw.empty()) break;
    }
    if (raw.empty()) R.fail("zor:wrongKind", "no raw data block: the file is not a raw recording");
    if (raw.size() > 1) R.fail("zor:badStructure", "more than one raw data block");
    // Written as a negation so that NaN is refused too. The count divides the buffer sizes below
    // and must not be zero.
    if (!(nchan >= 1)) R.fail("zor:badStructure", "the measurement info gives %.15g channels", nchan);
    const Tags tags = R.own(raw[0]);
    // The first sample and the initial skip are recognised only as the first tags of the block, in
    // this order. From there the main loop takes over, where a skip has another meaning: a gap
    // before the next buffer.
    size_t at = 0;
    double first_samp = 0, first_skip = 0;
    if (at < tags.size() && R.kind(tags[at]) == tag::first_sample)
        first_samp = tag_number(R, tags[at++], "first sample", nullptr);
    if (at < tags.size() && R.kind(tags[at]) == tag::data_skip)
        first_skip = tag_number(R, tags[at++], "initial data skip", nullptr);
    // Buffers, and for each the samples of the last skip before it.
    std::vector<int64_t> bufs;
    std::vector<double> nsamp, width, skip_n;
    bufs.reserve(tags.size());
    nsamp.reserve(tags.size());
    width.reserve(tags.size());
    skip_n.reserve(tags.size());
    // The value -1 means that no skip is waiting. It is reset after each buffer, so a gap counts
    // once; a skip after the last buffer has nothing to attach to and adds no samples.
    double pending = -1;   // a skip waiting for its buffer
    for (size_t j = at; j < tags.size(); ++j) {
        const int64_t i = tags[j];
        if (R.kind(i) == tag::data_skip) {
            const uint8_t *p = R.record(i, 4, "data skip");
            // A negative count is taken as 0, and a second skip before the same buffer replaces
            // the first instead of adding to it.
            pending = std::max(static_cast<double>(be_int(p)), 0.0);
            continue;
        }
        if (R.kind(i) != tag::data_buffer) continue;
        const int32_t ty = R.type(i);
        int w = 0;
        if (ty == type::short_ || ty == type::dau_pack16) w = 2;
        else if (ty == type::int_ || ty == type::float_) w = 4;
        else if (ty == type::double_) w = 8;
        if (w == 0)
            R.fail("zor:unsupportedType", "the data buffer at byte %lld has type %d, which is not int16, int32, float or double",
                   R.pos(i), ty);
        bufs.push_back(i);
        width.push_back(w);
        // A sample is one value from each channel, so 306 channels of int16 take 612 bytes and a
        // buffer of 6120 bytes holds 10 samples. Bytes that do not fill a sample are left out.
        nsamp.push_back(std::floor(static_cast<double>(R.size(i)) / (w * nchan)));
        // Skips count buffers, not samples, and take their length from the buffer that follows: a
        // skip of 2 before a buffer of 1000 samples is a gap of 2000.
        skip_n.push_back(pending > 0 ? pending * nsamp.back() : 0);
        pending = -1;
    }
    // The initial skip moves the start of the recording instead of making a gap. A first sample of
    // 100, a skip of 2 and a first buffer of 1000 samples give 2100.
    if (first_skip > 0 && !bufs.empty()) first_samp += nsamp[0] * first_skip;
    if (bufs.empty()) R.fail("zor:wrongKind", "the raw data block holds no data buffers");
    std::vector<double> seg_n, seg_pos, seg_type, seg_width, seg_have;
    const size_t nb = bufs.size();
    seg_n.reserve(nb);
    seg_pos.reserve(nb);
    seg_type.reserve(nb);
    seg_width.reserve(nb);
    for (size_t b = 0; b < nb; ++b) {
        // A gap becomes a segment of its own in front of its buffer; position -1 marks it, and it
        // has no type or width as no bytes stand behind it. From here on segment and buffer
        // indices no longer run together.
        if (skip_n[b] > 0) {
            seg_n.push_back(skip_n[b]);
            seg_pos.push_back(-1);
            seg_type.push_back(0);
            seg_width.push_back(0);
        }
        seg_n.push_back(nsamp[b]);
        seg_pos.push_back(static_cast<double>(R.t().fpos[bufs[b]] + 16));
        seg_type.push_back(R.type(bufs[b]));
        seg_width.push_back(width[b]);
    }
    const size_t ns = seg_n.size();
    std::vector<double> seg_first(ns);
    double total = 0;
    for (size_t k = 0; k < ns; ++k) {
        // These positions include first_samp, so they are the recording's own sample numbers and
        // not counts from 0. With first_samp 2100 and segments of 1000 and 500 samples they are
        // 2100 and 3100.
        seg_first[k] = first_samp + total;
        total += seg_n[k];
    }
    // Each segment is taken to be complete at first, gaps included, since their zeros need no
    // bytes. The search below lowers the one entry of a buffer that the file cuts short.
    seg_have = seg_n;
    double available = total;
    // A buffer cut by the end of the file keeps its whole samples; nothing
    // after it is there.
    for (size_t b = 0; b < nb && cut >= 0; ++b) {
        // cut is compared with a tag index counted from 0, and a negative value means that no tag
        // is cut. This differs from the cut of a ZorScan, which counts from 1 and uses 0 for none.
        if (bufs[b] != cut) continue;
        const double pos = static_cast<double>(R.t().fpos[cut] + 16);
        double before = 0;
        for (size_t k = 0; k < ns; ++k) {
            // The segment is found by its file position because gaps shift the segment index away
            // from the buffer index. No gap can match, as its position is -1.
            if (seg_pos[k] == pos) {
                // Only whole samples count. With 5000 bytes left in the file and 612 bytes a
                // sample, 8 samples are there, and available is everything before this segment
                // plus 8.
                seg_have[k] = std::floor(static_cast<double>(R.t().len - R.t().fpos[cut] - 16) / (width[b] * nchan));
                available = before + seg_have[k];
                break;
            }
            before += seg_n[k];
        }
        break;
    }
    ZorValue v = ZorValue::record({});
    v["seg_n"] = ZorValue::row(std::move(seg_n));
    v["seg_pos"] = ZorValue::row(std::move(seg_pos));
    v["seg_type"] = ZorValue::row(std::move(seg_type));
    v["seg_width"] = ZorValue::row(std::move(seg_width));
    v["seg_first"] = ZorValue::row(std::move(seg_first));
    v["first_samp"] = ZorValue::scalar(first_samp);
    // The last sample is included, hence the -1. It rests on the sizes in the tag headers, so for
    // a file that is cut short it lies beyond what available covers.
    v["last_samp"] = ZorValue::scalar(first_samp + total - 1);
    v["seg_have"] = ZorValue::row(std::move(seg_have));
    v["available"] = ZorValue::scalar(available);
    return v;
}

// The border between the exceptions inside and the bool and error outside. It catches the
// decoder's own errors and running out of memory; other exceptions pass through. When it returns
// false the outputs may be partly filled and should not be used.
template <typename Fn>
bool guarded(ZorEngineError *err, Fn fn) {
    try {
        fn();
        return true;
    } catch (const Thrown &t) {
        *err = t.e;
        return false;
    } catch (const std::bad_alloc &) {
        *err = {"zor:outOfMemory", "the measurement info does not fit in memory"};
        return false;
    }
}

}  // namespace

// The same order as the rows of limits in zor_InfoSetTableRow, which are looked up by the row
// number; a change to one needs the same change to the other.
const char *const zor_InfoTableRowNames[ZOR_TABLE_ROWS] = {"kind", "type", "size", "fpos", "bpos"};

// Takes one row of the host's table, where every number is a double, and stores it as integers.
// All values are checked before the first is stored, so a refused row leaves the table as it was.
bool zor_InfoSetTableRow(ZorTagTable *t, int r, const double *v, int64_t n, ZorEngineError *err) {
    static const struct {
        const char *what;
        // The lowest and highest value allowed, both included. Positions end at 2^53, up to which
        // a double holds every whole number; they may be -1, which for kept positions means "not
        // kept".
        double lo, hi;
    } rows[ZOR_TABLE_ROWS] = {{"the tag kinds", INT32_MIN, INT32_MAX},
                              {"the tag types", INT32_MIN, INT32_MAX},
                              {"the tag sizes", INT32_MIN, INT32_MAX},
                              {"the tag positions", -1, 9007199254740992.0},
                              {"the kept positions", -1, 9007199254740992.0}};
    for (int64_t i = 0; i < n; ++i) {
        // The range test is negated so that NaN, for which both comparisons are false, is refused.
        // The trunc test refuses fractions such as 1.5, and together they make the casts below
        // exact.
        if (!(v[i] >= rows[r].lo && v[i] <= rows[r].hi) || std::trunc(v[i]) != v[i]) {
            *err = {"zor:badArgument", std::string(rows[r].what) + " must hold whole numbers in range"};
            return false;
        }
    }
    if (r == ZOR_ROW_KIND || r == ZOR_ROW_TYPE) {
        std::vector<int32_t> &out = r == ZOR_ROW_KIND ? t->kind : t->type;
        out.assign(v, v + n);
    } else {
        std::vector<int64_t> &out = r == ZOR_ROW_SIZE ? t->size : (r == ZOR_ROW_FPOS ? t->fpos : t->bpos);
        out.resize(static_cast<size_t>(n));
        for (int64_t i = 0; i < n; ++i) out[static_cast<size_t>(i)] = static_cast<int64_t>(v[i]);
    }
    return true;
}

// Compares what zor_InfoSetTableRow cannot see row by row: that the five rows have one length and
// that each tag fits its file and the kept bytes. The Reader indexes these rows without checks of
// its own, so the table should pass here first.
bool zor_InfoCheckTable(const ZorTagTable &t, ZorEngineError *err) {
    const int64_t n = t.ntags();
    const std::string label = zor_EngineFileLabel(t.file);
    if (static_cast<int64_t>(t.type.size()) != n || static_cast<int64_t>(t.size.size()) != n ||
        static_cast<int64_t>(t.fpos.size()) != n || static_cast<int64_t>(t.bpos.size()) != n) {
        *err = {"zor:badArgument", label + ": the tag fields differ in length"};
        return false;
    }
    for (int64_t i = 0; i < n; ++i) {
        // Written with subtractions so that no sum can overflow, and the first part must hold
        // before the second is meaningful. With 100 kept bytes and a header at 60, at most 100 -
        // 16 - 60 = 24 bytes of payload fit.
        const bool kept_ok = t.bpos[i] < 0 || (t.bpos[i] <= t.nB - 16 && t.size[i] <= t.nB - 16 - t.bpos[i]);
        // Only the header must lie inside the file. A payload that runs past the end is allowed at
        // this point, so a cut recording can still be described, and is refused when payload() is
        // asked for it.
        if (t.size[i] < 0 || t.fpos[i] < 0 || t.fpos[i] > t.len - 16 || !kept_ok) {
            char buf[160];
            std::snprintf(buf, sizeof buf, ": tag %lld of the table lies outside its file or its kept bytes",
                          static_cast<long long>(i + 1));
            *err = {"zor:badArgument", label + buf};
            return false;
        }
    }
    return true;
}

// Finds the nesting in one pass with a stack of open blocks. The tags start, x, start, y, end, end
// give the owners 0 0 1 1 1 0, with block 0 from tag 0 to 5 and block 1 from tag 2 to 4. The tree
// is filled in place, so after an error it is incomplete.
bool zor_InfoTree(const ZorTagTable &t, ZorTree *tree, ZorEngineError *err) {
    return guarded(err, [&] {
        ZorTree &T = *tree;
        T = ZorTree();
        const int64_t n = t.ntags();
        T.owner.assign(static_cast<size_t>(n), -1);
        std::vector<int64_t> stack;
        for (int64_t i = 0; i < n; ++i) {
            const int32_t k = t.kind[i];
            if (k == tag::block_start) {
                // The block kind is read straight from the kept bytes, so a start tag that was not
                // kept is refused just as one that is too short.
                if (t.size[i] < 4 || t.bpos[i] < 0)
                    fail_at(t.file, "zor:badStructure", "the block start at byte %lld has no block kind",
                            static_cast<long long>(t.fpos[i]));
                const int64_t b = T.nblocks();
                T.kind.push_back(be_int(t.B + t.bpos[i] + 16));
                T.first.push_back(i);
                // Provisional: the block reaches to the last tag and counts as open until its end
                // tag turns up. A file that stops in the middle of a block therefore still gives a
                // usable tree.
                T.last.push_back(n - 1);
                T.open.push_back(1);
                T.parent.push_back(stack.empty() ? -1 : stack.back());
                T.level.push_back(static_cast<int64_t>(stack.size()) + 1);
                stack.push_back(b);
                // The start tag belongs to the block it opens, and the end tag below to the block
                // it closes. own() relies on this to leave a child's start and end tags out of the
                // parent's own tags.
                T.owner[static_cast<size_t>(i)] = b;
            } else if (k == tag::block_end) {
                if (stack.empty())
                    fail_at(t.file, "zor:badStructure", "a block ends at byte %lld where none is open",
                            static_cast<long long>(t.fpos[i]));
                // An end tag closes the innermost open block; the kind that it may name is not
                // compared.
                const int64_t b = stack.back();
                stack.pop_back();
                T.last[static_cast<size_t>(b)] = i;
                T.open[static_cast<size_t>(b)] = 0;
                T.owner[static_cast<size_t>(i)] = b;
            } else {
                T.owner[static_cast<size_t>(i)] = stack.empty() ? -1 : stack.back();
            }
        }
    });
}

ZorValue zor_TreeValue(const ZorTree &T, ZorValue *owner) {
    // The second argument shifts indices to the host's count from 1. It also turns the -1 of a top
    // block's parent, or of a tag outside every block, into 0. Levels count from 1 already and get
    // no shift.
    auto row = [&](const std::vector<int64_t> &v, int64_t add) {
        std::vector<double> d(v.size());
        for (size_t j = 0; j < v.size(); ++j) d[j] = static_cast<double>(v[j] + add);
        return ZorValue::row(std::move(d));
    };
    ZorValue blk = ZorValue::record({"kind", "first", "level", "last", "open", "parent"});
    std::vector<double> kinds(T.kind.begin(), T.kind.end());
    blk["kind"] = ZorValue::row(std::move(kinds));
    blk["first"] = row(T.first, 1);
    blk["level"] = row(T.level, 0);
    blk["last"] = row(T.last, 1);
    ZorValue open = ZorValue::row(std::vector<double>(T.open.begin(), T.open.end()));
    // The row is built from doubles and then relabelled, so the host gets logical values.
    open.kind = ZorValue::kLogical;
    blk["open"] = std::move(open);
    blk["parent"] = row(T.parent, 1);
    if (owner) *owner = row(T.owner, 1);
    return blk;
}

bool zor_InfoMeas(const ZorTagTable &t, const ZorTree &tree, bool clean_bads, bool head_only, ZorValue *info,
                  int64_t *mi, ZorInfoTodo *todo, ZorEngineError *err) {
    return guarded(err, [&] {
        Reader R(t, tree);
        *todo = ZorInfoTodo();
        *info = read_meas(R, clean_bads, head_only, mi, todo);
    });
}

// Gives the channels without the rest of the info. recs are tag indices, one a channel in the
// wanted order, and block is where the extended channel blocks are looked for. The mapping goes
// back to the caller as well, for lists that still use short names.
bool zor_InfoChs(const ZorTagTable &t, const ZorTree &tree, int64_t block, const std::vector<int64_t> &recs,
                 ZorValue *chs, ZorValue *mapping, ZorEngineError *err) {
    return guarded(err, [&] {
        Reader R(t, tree);
        const Channels ch = read_channels(R, block, recs);
        *chs = channels_value(ch);
        *mapping = ch.mapping.value();
    });
}

// Works without the channels, so the mapping is empty and the projectors keep the channel names as
// they are stored; zor_InfoMeas is the way to get them renamed.
bool zor_InfoProjs(const ZorTagTable &t, const ZorTree &tree, int64_t parent, ZorValue *projs, ZorEngineError *err) {
    return guarded(err, [&] {
        Reader R(t, tree);
        *projs = read_projs(R, parent, Mapping());
    });
}

// The list as it is stored: neither renamed to long names nor compared with the channels, which
// are not read here.
bool zor_InfoBads(const ZorTagTable &t, const ZorTree &tree, int64_t parent, ZorValue *bads, ZorEngineError *err) {
    return guarded(err, [&] {
        Reader R(t, tree);
        *bads = names_value(read_bads(R, parent));
    });
}

// Takes the channel count from the caller instead of reading the info again. A wrong count is not
// noticed as long as it is at least 1, but it would make every sample count wrong.
bool zor_InfoRawTable(const ZorTagTable &t, const ZorTree &tree, double nchan, int64_t cut, ZorValue *table,
                      ZorEngineError *err) {
    return guarded(err, [&] {
        Reader R(t, tree);
        *table = read_raw_table(R, nchan, cut);
    });
}
