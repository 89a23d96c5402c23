// What a file is, in words, for the toolbox's messages: what the end of a
// file cut short leaves out, and what a file of another kind than a reader
// wants holds. The one wording of each, for the native readers
// (zor_readers.h) and for the toolbox's own checks (fiff_engine 'check':
// check_missing, check_holds).
#ifndef ZOR_CHECKS_H
#define ZOR_CHECKS_H

#include <cstdint>
#include <string>

#include "zor_engine.h"
#include "zor_info.h"

// What the end of the file cuts off ('' when it ends cleanly): a tag whose
// payload runs past the end (cut, 1-based, or 0), a tag header cut short
// (tail bytes of it, or 0), and the blocks left open. The length is t.len.
std::string zor_CheckMissing(const ZorTagTable &t, const ZorTree &tree, int64_t cut, int64_t tail);

// What the file holds: the first kind of block in the order of the table in
// zor_checks.cpp (containers before what they contain: a forward solution
// holds source spaces, an epochs file a measurement info), else a
// coordinate transformation, else "no blocks" or the kinds of its blocks.
std::string zor_CheckHolds(const ZorTagTable &t, const ZorTree &tree);

// Check `what` ("missing" or "holds") of a tag table: its tree is built
// here. zor:badArgument for another word; the tree's zor:badStructure.
bool zor_CheckWords(const std::string &what, const ZorTagTable &t, int64_t cut, int64_t tail, std::string *words,
                    ZorEngineError *err);

#endif
