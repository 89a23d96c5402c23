// The small writers' contents, checked and encoded in one call: an event
// list, a coordinate transformation, projectors, a covariance, source
// spaces, a forward solution (and the writers of zor_write_kinds.h:
// annotations, fiducials, BEM surfaces and solutions). Each takes
// the host's value as the toolbox's reader returns it (ZorArg views, see
// zor_call.h), refuses what MNE-Python could not read back as written
// (zor:badArgument, naming the field), and gives the tags of the file
// between its head and its closing tag. fiff_engine('write', ...) runs
// them and puts the file in place (zor_engine_files.h); the projector
// block also serves the info writers (zor_write_info.h).
#ifndef ZOR_WRITE_SMALL_H
#define ZOR_WRITE_SMALL_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zor_call.h"

// Tags as zor_fiff_tags.h takes them: kinds, types, counts and one stream
// of values.
struct ZorTagList {
    std::vector<int64_t> kinds, types, counts;
    std::vector<double> values;
    void add(int32_t kind, int32_t type, const double *v, int64_t n);
    void add_int(int32_t kind, double v) { add(kind, int_type(), &v, 1); }
    void add_text(int32_t kind, const std::string &s);   // one value per byte; none gives no tag
    // A dense matrix tag of `rows` x `cols` values given column-major.
    void add_matrix(int32_t kind, int32_t elem, const double *v, int64_t rows, int64_t cols);
    // A tag whose payload the list does not hold: `size` bytes that `fill`
    // writes straight into the encoded bytes when they are made (a large
    // array encoded from the host's own buffer, never copied as values).
    void add_filled(int32_t kind, int32_t type, int64_t size, std::function<void(uint8_t *)> fill);
    // The tags of `other` after these.
    void append(const ZorTagList &other);
    void start(int32_t block) { add_int(kBlockStart, block); }
    void end(int32_t block) { add_int(kBlockEnd, block); }
    // The encoded tags, after the nhead bytes at `head` and before the
    // ntail at `tail` (a whole file made in one array); a value its type
    // cannot hold is zor:badArgument for the file labelled `label`.
    std::vector<uint8_t> bytes(const std::string &label, const uint8_t *head = nullptr, int64_t nhead = 0,
                               const uint8_t *tail = nullptr, int64_t ntail = 0) const;

   private:
    static int32_t int_type();
    static const int32_t kBlockStart, kBlockEnd;
    struct Filled {
        size_t at;   // the tags of kinds ... that come before it
        int32_t kind, type;
        int64_t size;
        std::function<void(uint8_t *)> fill;
    };
    std::vector<Filled> filled_;
};

class ZorFileParts;   // zor_write_stream.h

// One writer: its name (the toolbox's `what`), how many host values it
// takes, and the function that checks them and adds the file's tags.
// `label` is the file's name as messages give it. A writer of files that
// hold large matrices gives its tags as parts instead, the matrices
// encoded as the file is written (`parts`; build is then null).
struct ZorSmallWriter {
    const char *name;
    int nvalues;
    void (*build)(const ZorArg *const *values, const std::string &label, ZorTagList *tags);
    void (*parts)(const ZorArg *const *values, const std::string &label, ZorFileParts *parts) = nullptr;
};

// The writer called `name`, or null.
const ZorSmallWriter *zor_FindSmallWriter(const std::string &name);
// The writers' names, "a, b or c", for the unknown-writer message.
std::string zor_SmallWriterNames();

// The projector block of `projs` (a struct array as zor_read_proj gives
// it; empty adds nothing), its channel names mapped through ch_names ->
// cut (the names a file of short names stores; both empty for none), the
// faults named `what`(k).field for the file labelled `label`.
void zor_ProjBlock(const ZorArg &projs, const std::vector<std::string> &ch_names,
                   const std::vector<std::string> &cut, const std::string &what, const std::string &label,
                   ZorTagList *tags);

// The 26 values of a transformation tag: from, to, the rotation of the 4 x 4
// matrix M by rows, its translation, then the same of its inverse Mi (both
// column-major), as zor_fiff_tags.h takes them.
void zor_TransValues(double from, double to, const double *M, const double *Mi, std::vector<double> *out);

// A cell array of names (char rows or empty), or false.
bool zor_CellNames(const ZorArg &a, std::vector<std::string> *out);

// Throws the call's zor:badArgument for the file labelled `label` ("" for a
// fault of no file): "fiff_engine: <label>: <text>".
[[noreturn]] void zor_WriteFail(const std::string &label, const char *fmt, ...) __attribute__((format(printf, 2, 3)));

#endif
