// The engine's tag decoding: the payload of any tag of a listed file (from
// the kept bytes, the file in memory or the file itself) and its value by
// its stored type, with the checks of the toolbox's tag readers: plain
// numbers of every element type, text, ids, coordinate transformations,
// digitized points, Julian dates, dense and sparse matrices. It needs the
// tag table alone (no block tree), so any operation on one tag can use it.
//
// Internal to the engine's decoders (zor_info.h is their interface): a
// fault is thrown as a zor_decode::Thrown, whose message names the file,
// and turned into a ZorEngineError where a decoder returns to its caller
// (guarded).
#ifndef ZOR_TAG_H
#define ZOR_TAG_H

#include <cstdint>
#include <deque>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "zor_bigendian.h"
#include "zor_engine.h"
#include "zor_info.h"
#include "zor_value.h"

namespace zor_decode {

struct Thrown {
    ZorEngineError e;
};

// Throws fault `id` with the message "<file>: <fmt ...>".
[[noreturn]] void throw_at(const std::string &file, const char *id, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Runs fn; false (and *err) when it threw a fault or ran out of memory.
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

using Tags = std::vector<int64_t>;   // tag indices (0-based)

// n big-endian values of plain element type t at p, as doubles (zeros for
// a type that is not a plain element type).
void elems_to_double(int32_t t, const uint8_t *p, int64_t n, double *out);
inline int32_t be_int(const uint8_t *p) { return static_cast<int32_t>(zor_LoadBE32(p)); }
// Column-major values of a rows x cols matrix stored row by row.
std::vector<double> column_major(int64_t rows, int64_t cols, const std::vector<double> &v);
// The rows x cols big-endian values of plain element type t stored row by
// row at p, as doubles in column-major order.
void elems_to_columns(int32_t t, const uint8_t *p, int64_t rows, int64_t cols, double *out);
// The civil date (year, month, day) of a Julian day number.
std::vector<double> julian_date(int64_t jd);

class TagReader {
   public:
    explicit TagReader(const ZorTagTable &t) : t_(t) {}
    TagReader(const TagReader &) = delete;
    TagReader &operator=(const TagReader &) = delete;

    [[noreturn]] void fail(const char *id, const char *fmt, ...) const __attribute__((format(printf, 3, 4)));

    const ZorTagTable &t() const { return t_; }
    int32_t kind(int64_t i) const { return t_.kind[i]; }
    int32_t type(int64_t i) const { return t_.type[i]; }
    int64_t size(int64_t i) const { return t_.size[i]; }
    long long pos(int64_t i) const { return static_cast<long long>(t_.fpos[i]); }

    // The whole payload of tag i (size(i) bytes), alive as long as the reader.
    const uint8_t *payload(int64_t i);
    [[noreturn]] void truncated(int64_t i) const;
    // A record tag: kept and holding at least `need` bytes.
    const uint8_t *record(int64_t i, int64_t need, const char *what);

    // ---- Tags by kind ---------------------------------------------------------
    // Those of `tags` of kind k, in order.
    Tags of_kind(const Tags &tags, int32_t k) const {
        Tags out;
        for (int64_t i : tags)
            if (t_.kind[i] == k) out.push_back(i);
        return out;
    }
    // The first of `tags` of kind k, or -1.
    int64_t first_of(const Tags &tags, int32_t k) const {
        for (int64_t i : tags)
            if (t_.kind[i] == k) return i;
        return -1;
    }
    // The last of `tags` for which hit(i) holds, or -1; the last of kind k.
    template <typename Hit>
    int64_t last_where(const Tags &tags, Hit hit) const {
        for (size_t j = tags.size(); j-- > 0;)
            if (hit(tags[j])) return tags[j];
        return -1;
    }
    int64_t last_of(const Tags &tags, int32_t k) const {
        return last_where(tags, [&](int64_t i) { return t_.kind[i] == k; });
    }

    // ---- Values by their layout -------------------------------------------
    // The numbers of a plain tag (any plain element type), or an error.
    std::vector<double> numbers(int64_t i);
    // tag_value: the numbers as a row, or `dflt` without the tag (i < 0).
    ZorValue value(int64_t i, const ZorValue &dflt);
    // The first number, [] without the tag, 1 x 0 for an empty one.
    ZorValue scalar(int64_t i);
    // Text ('' without the tag), and the bytes of a tag as a string.
    ZorValue text(int64_t i);
    std::string text_of(int64_t i);
    // An id: version, machid, secs, usecs.
    ZorValue id(int64_t i);
    // A coordinate transformation: from, to, trans (4 x 4).
    ZorValue trans(int64_t i);
    static int32_t trans_from(const ZorValue &c) { return static_cast<int32_t>(c.get(0, "from")->value()); }
    static int32_t trans_to(const ZorValue &c) { return static_cast<int32_t>(c.get(0, "to")->value()); }
    // Digitized points: a 1 x n struct array (0 x 0 for none), every point
    // in `frame`.
    ZorValue dig_points(const Tags &idx, double frame);
    // A dense matrix (tag_matrix's checks): its stored shape, outermost
    // first, and its values in stored (row-major) order.
    void dense(int64_t i, std::vector<int64_t> *dims, std::vector<double> *rowmajor);
    // The same, the values of a 2-D matrix in column-major order (its
    // stored rows the rows of the host's matrix), decoded in one pass; a
    // matrix of one or three dimensions comes in stored order.
    void dense_columns(int64_t i, std::vector<int64_t> *dims, std::vector<double> *values);
    // A dense matrix as tag_by_type gives it: a row for one dimension, the
    // stored shape otherwise.
    ZorValue dense_value(int64_t i);
    // A sparse matrix stored by columns (ccs) or by rows.
    ZorValue sparse_value(int64_t i, bool ccs);

    // tag_by_type: the value of tag i by its stored type ([] for i < 0).
    ZorValue by_type(int64_t i);

   private:
    void dense_into(int64_t i, std::vector<int64_t> *dims, std::vector<double> *values, bool columns);

    const ZorTagTable &t_;
    std::unique_ptr<ZorSource> src_;        // the file, opened at the first read
    std::deque<std::vector<char>> reads_;   // payloads read from it
};

}  // namespace zor_decode

#endif
