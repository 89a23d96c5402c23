// File operations of the toolbox's writers that the MATLAB language lacks:
// a second name (a hard link) that keeps an old file reachable while a new
// one takes its name, and syncing a file or a folder to the disk, so that a
// power loss leaves either the old file or the new one, each whole.
// Plain C++ over POSIX calls, no host types. A fault is a ZorEngineError
// zor:writeFailed whose message names the file and gives the system's reason.
#ifndef ZOR_ENGINE_FILES_H
#define ZOR_ENGINE_FILES_H

#include <string>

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

#endif
