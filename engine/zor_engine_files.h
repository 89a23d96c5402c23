// File operations of the toolbox's writers that the MATLAB language lacks:
// a second name (a hard link) that keeps an old file reachable while a new
// one takes its name, and syncing a file or a folder to the disk, so that a
// power loss leaves either the old file or the new one, each whole.
// Plain C++ over POSIX calls, no host types. A fault is a ZorEngineError
// zor:writeFailed whose message names the file and gives the system's reason.
#ifndef ZOR_ENGINE_FILES_H
#define ZOR_ENGINE_FILES_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zor_engine.h"

// Gives the file `from` the second name `to`, in the same file system. A
// symbolic link `from` gets a second name of its own (its target is left
// alone). An existing `to` is a fault: nothing is ever replaced. When there
// is no `from` at all, nothing is done and *made is false (there is nothing
// to keep); *made is true once the link exists.
bool zor_EngineLink(const std::string &from, const std::string &to, bool *made, ZorEngineError *err);

// Writes to the disk what the system holds of the file or folder `path`
// (fsync): a file's bytes, a folder's names (renames and links in it). A
// folder on a file system that cannot sync folders counts as synced.
bool zor_EngineSync(const std::string &path, ZorEngineError *err);

// ---- Putting written files in place --------------------------------------
//
// The failures a write simulates, so that the tests take every failure path
// on any file system (the toolbox's write_faults reads them from the
// environment and passes them on). `steps` holds the commit's steps that
// fail, separated by commas:
//   sync      the sync of the written file
//   keep      keeping the old file (swapping it out, or its second name)
//   exchange  the file system cannot swap two names (the hard link is used)
//   protected the system refuses a hard link to the old file, as
//             fs.protected_hardlinks does for another user's file (the old
//             file is then renamed to its second name just before the new
//             one takes its place)
//   rename    putting the new file in place
//   folder    the folder's sync after the renames (asked of the first file)
//   restore   putting the old file back after a failure
struct ZorWriteFaults {
    int64_t write_limit = -1;   // bytes after which every write fails as on a full disk; -1: none
    std::string steps;
    bool has(const char *step) const;
};

// One written file of a commit: the finished temporary file `ready`, in the
// folder of its final name `file`.
struct ZorCommitFile {
    std::string ready;
    std::string file;
    ZorWriteFaults faults;
};

// Puts every file in place so that at every moment each final name holds
// the whole old file or the whole new one:
//   1. with `sync`, every temporary file is synced to the disk;
//   2. the files are put in place, the last first and the first last (a
//      split recording becomes readable by its first part's name only once
//      every part it names is there). An old file is swapped out in one
//      step (renameat2 RENAME_EXCHANGE: the old file then lies under the
//      temporary name); where the file system cannot swap names, it is
//      kept under the second name `ready`.old, a hard link, and the new
//      file renamed over it; where the link is refused (EPERM, EACCES), the
//      old file is renamed to its second name just before the new one takes
//      its place;
//   3. with `sync`, the folder of the first file is synced;
//   4. the old files are removed.
// When a step of 1-3 fails, every file already in place is undone (its old
// file back, or a new file removed), every temporary file removed, and the
// error zor:writeFailed names the file and the step; an old file that could
// not be put back is named with the name that keeps it. What step 4 could
// not remove is told in *left ("" when nothing is left).
bool zor_EngineCommit(const std::vector<ZorCommitFile> &files, bool sync, std::string *left, ZorEngineError *err);

// Writes a whole new file of the n bytes at `bytes` as `file`, safely: the
// name is checked (its folder exists, the name is not a folder, an existing
// file is replaced only with `overwrite`: zor:badArgument, zor:fileExists),
// the bytes are written under a hidden temporary name in the same folder,
// .<name>.<token>.part, and the file is put in place by zor_EngineCommit.
// A failed write removes the temporary file and leaves the old one as it
// was.
bool zor_EngineSave(const std::string &file, const uint8_t *bytes, int64_t n, bool overwrite, bool sync,
                    const ZorWriteFaults &faults, std::string *left, ZorEngineError *err);
// The same for a file written from pieces, one after another (no copy of
// them joined).
struct ZorBytes {
    const uint8_t *p;
    int64_t n;
};
bool zor_EngineSave(const std::string &file, const std::vector<ZorBytes> &pieces, bool overwrite, bool sync,
                    const ZorWriteFaults &faults, std::string *left, ZorEngineError *err);

// The same for a file whose bytes are made as it is written: `make` hands
// them to the sink it is given, in order, a piece at a time; the sink
// returns false once a write has failed (make should then stop). With
// `gzip`, the bytes go through gzip on their way (one member; a .gz name's
// file). `n` is the count of bytes made, for the messages (-1: not known).
// A make that throws leaves no file behind, and the throw passes on.
using ZorByteSink = std::function<bool(const uint8_t *p, int64_t n)>;
bool zor_EngineSaveMade(const std::string &file, int64_t n, bool gzip, const std::function<void(const ZorByteSink &)> &make,
                        bool overwrite, bool sync, const ZorWriteFaults &faults, std::string *left,
                        ZorEngineError *err);

// The gzip stream (one member) of the n bytes at `bytes`, for a .gz name.
// Errors: zor:outOfMemory, zor:writeFailed (without a file name).
bool zor_EngineGzip(const uint8_t *bytes, int64_t n, std::vector<uint8_t> *out, ZorEngineError *err);

#endif
