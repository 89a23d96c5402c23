// The engine's whole-file readers: one call opens a file (zor_open.h),
// decodes what a toolbox reader returns and hands back the finished value
// (fiff_engine('load', what, file)), so that the MATLAB-language reader
// only checks its arguments and maps errors and warnings.
//
// Adding a reader: write engine/zor_read_<name>.cpp with one function of
// the ZorReaderFn form below. It reads the opened file through the Reader
// it is given (zor_tree.h: the blocks of a kind, the tags a block holds;
// zor_tag.h: the first tag of a kind, payloads and values by their
// layout), whose faults (R.fail and the decoders' own checks) the registry
// turns into the reader's error; it may also fail with zor_ReaderFail,
// check a file cut short with zor_ReaderCutOk, and warns through
// ZorLoad::warn. Declare it beside the table in zor_readers.cpp and add
// its row there: the name the toolbox passes as `what`, the function,
// whether the file must be complete (the registry then refuses a file cut
// short with zor:truncated, before the reader runs, in check_missing's
// words) and whether it is opened lean (tags over 4 MB left in the file).
// Add the file to sources/engine.list, which every build reads. Neither
// gateway changes: the toolbox function calls [value, warnings] =
// fiff_engine('load', name, file), raises the engine's errors with
// base_engine_error and its warnings with base_engine_warn.
#ifndef ZOR_READERS_H
#define ZOR_READERS_H

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "zor_engine.h"
#include "zor_open.h"
#include "zor_tree.h"
#include "zor_value.h"

// What a reader gives: its value, and the warnings the toolbox issues for
// it (an id such as "zor:truncated" and a text that does not name the file:
// the toolbox adds the file and the function called).
struct ZorLoad {
    ZorValue value;
    std::vector<std::pair<std::string, std::string>> warnings;
    void warn(const char *id, std::string text) { warnings.emplace_back(id, std::move(text)); }
    // The warnings as an n x 2 cell of {id, text} (0 x 2 for none).
    ZorValue warnings_value() const;
};

// R reads f's table and tree. False with *err set, or a fault thrown by R:
// either is the reader's error.
using ZorReaderFn = bool (*)(zor_decode::Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);

struct ZorReaderEntry {
    const char *name;
    ZorReaderFn read;
    bool complete;   // a file cut short is refused before the reader runs
    bool lean;       // opened lean (zor_OpenPath)
};

// The row for `what`, or null.
const ZorReaderEntry *zor_FindReader(const std::string &what);
// Every row (*count of them), for tests and fuzzers that run them all.
const ZorReaderEntry *zor_ReaderTable(size_t *count);
// Runs reader r on an opened file (the completeness check first).
bool zor_LoadOpened(const ZorReaderEntry &r, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);
// Opens file `name` and runs the reader `what` on it; max_bytes as for
// zor_OpenPath. zor:badArgument for a reader that does not exist.
bool zor_Load(const std::string &what, const std::string &name, int64_t max_bytes, ZorLoad *out,
              ZorEngineError *err);

// ---- Helpers for readers ---------------------------------------------------
// The tree and the tags are read through the Reader; these two speak for
// the registry's rules on the opened file.

// Fills err with id and "<file>: <text>" and answers false.
bool zor_ReaderFail(const ZorOpenFile &f, ZorEngineError *err, const char *id, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
// check_cut_ok's rule: a file that ends cleanly passes; one cut short
// passes with the warning zor:truncated when the part the reader needs is
// whole (`whole`; `what` says so, as "its first coordinate transformation
// is whole"), and is the error zor:truncated otherwise.
bool zor_ReaderCutOk(const ZorOpenFile &f, bool whole, const char *what, ZorLoad *out, ZorEngineError *err);

#endif
