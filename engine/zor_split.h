// Files written in parts (raw recordings and epochs over 2 GB): each part
// names the one after it in a reference block, and the readers follow the
// chain from the part they are given. The one rule for finding the next
// part, for the raw buffer table (zor_raw_table.cpp) and the epochs reader
// (zor_read_epochs.cpp).
#ifndef ZOR_SPLIT_H
#define ZOR_SPLIT_H

#include <string>

#include "zor_tree.h"

namespace zor_decode {

// The full path of the next part of R's file, in the folder of this part,
// or '' for the last part. The first reference block whose role is "next
// file" gives it: by its stored name, or else by its number (numbered_name
// of this part's name); a reference of another role counts for nothing. A
// stored name must be a plain file name: printable ASCII, no folder
// separator, not "." or ".." (zor:badStructure), and the part must exist
// (zor:missingSplit).
std::string next_part(Reader &R);

// The name of part `num` (a whole number) of a file named `name`: the
// number after the last '-' before the first '.' is replaced ("rec-1.fif"
// -> "rec-2.fif"); a name without one gets it ("rec.fif" -> "rec-1.fif",
// "rec" -> "rec-1"). Names are bytes: any encoding works.
std::string numbered_name(const std::string &name, double num);

}  // namespace zor_decode

#endif
