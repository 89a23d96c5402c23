// Opening a FIFF file in one call, as the toolbox's readers see it: the
// name made a full path, the file checked (it exists, is a regular file and
// starts with a file-identification tag), a gzipped file decompressed in
// memory, its tags listed (zor_EngineScan) and its block tree built
// (zor_InfoTree). The result is what toolbox/private/file_open.m hands to a
// reader (zor_OpenTakeValue makes that struct) and what a native reader
// (zor_readers.h) decodes. Plain C++, no host types; every fault is a
// ZorEngineError whose message names the file.
#ifndef ZOR_OPEN_H
#define ZOR_OPEN_H

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "zor_engine.h"
#include "zor_info.h"
#include "zor_value.h"

// In a file of up to ZOR_OPEN_SMALL_FILE bytes every tag but the data
// buffers is kept; in a larger file, or in any file opened lean, tags of
// more than ZOR_OPEN_BIG_TAG payload bytes stay in the file too (read on
// demand).
constexpr int64_t ZOR_OPEN_SMALL_FILE = int64_t(64) << 20;
constexpr int64_t ZOR_OPEN_BIG_TAG = int64_t(4) << 20;

// An opened file. `table` points into `kept` and into `mem` or `image`, so
// the object is neither copied nor moved.
struct ZorOpenFile {
    ZorOpenFile() = default;
    ZorOpenFile(const ZorOpenFile &) = delete;
    ZorOpenFile &operator=(const ZorOpenFile &) = delete;

    ZorTagTable table;          // file (full path), len, the tag rows, B, mem
    std::vector<int32_t> next;  // the headers' next fields
    std::vector<char> kept;     // the kept tags, header and payload (f.B)
    std::vector<char> mem;      // the decompressed bytes of a gzipped file (f.mem)
    std::vector<char> image;    // a small plain file read whole, for the readers' payloads
    bool gzipped = false;
    int64_t cut = 0;            // 1-based index of the tag the end cuts short, or 0
    int64_t tail = 0;           // bytes of a header cut short at the end, or 0
    ZorTree tree;
};

// The full path of `name` as the toolbox forms it: an absolute name (one
// starting with / or \, or a drive letter) as it is; any other joined to
// `cwd` with runs of '/' made one.
std::string zor_OpenFullPath(const std::string &name, const std::string &cwd);

// The rule for the name of a file to read: not empty, no NUL
// (zor:badArgument naming no file).
bool zor_OpenCheckName(const std::string &name, ZorEngineError *err);
// Opens `name` (relative names against the process's working folder). A
// gzipped file's decompressed size may not pass max_bytes (the largest
// array the host can hold). lean: tags over ZOR_OPEN_BIG_TAG stay in the
// file whatever its size. Errors: zor:badArgument (an empty name or one
// holding NUL), zor:fileNotFound (no such file, a folder or another file
// that is not regular, one that cannot be read), zor:truncated (a gzip
// stream cut short or broken), zor:outOfMemory (too large for the host),
// zor:notFiff, and the scan's and the tree's zor:badStructure.
bool zor_OpenPath(const std::string &name, bool lean, int64_t max_bytes, ZorOpenFile *f, ZorEngineError *err);
// The same for a file's bytes already in memory (plain or gzipped): `file`
// names it in messages and in the table.
bool zor_OpenBytes(const std::string &file, const char *bytes, int64_t n, bool lean, int64_t max_bytes,
                   ZorOpenFile *f, ZorEngineError *err);

// The decompressed bytes of a gzip stream (members one after another, as
// gzip writes and reads them; bytes after the last member that do not
// start another one are ignored, as gzip does). Errors: zor:truncated (cut
// short or broken: the message says which), zor:outOfMemory (more than
// max_bytes).
bool zor_OpenGunzip(const std::string &file, const char *in, int64_t n, int64_t max_bytes, std::vector<char> *out,
                    ZorEngineError *err);

// Fills err with id and "<file's base name>: <text>" (the text alone for an
// empty file), the text made by printf's rules; answers false, for
// `return zor_OpenFail(...)`.
bool zor_OpenFail(ZorEngineError *err, const char *id, const std::string &file, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));
bool zor_OpenFailV(ZorEngineError *err, const char *id, const std::string &file, const char *fmt, va_list ap);

// file_open's struct f: file, len, mem, B, kind, type, size, next, fpos,
// bpos, cut, tail, blk, owner. The kept bytes and the decompressed file move
// into it, so f's table is no longer read after this.
ZorValue zor_OpenTakeValue(ZorOpenFile *f);

#endif
