// The parts of the measurement info the engine decodes (zor_info.h): what
// the files that read them share. Each part has a file of its own:
//   zor_info_names.cpp    name lists and the map of cut names to whole ones
//   zor_info_fields.cpp   blocks read by a table of fields; a number tag
//   zor_info_chs.cpp      channels, bad channels
//   zor_info_projs.cpp    projectors
//   zor_info_comps.cpp    compensation matrices
//   zor_info_hpi.cpp      HPI results, measurements and subsystem
//   zor_info_history.cpp  processing history
//   zor_info_meas.cpp     the measurement block and all of its info
//   zor_raw_table.cpp     the buffer table of a raw file
// over the tag decoding of zor_tag.h and the tree queries of zor_tree.h.
//
// The rules are those of the toolbox's readers: a part the file does not
// hold is empty ('' for text, [] for a number or a struct, a 0 x 0 struct
// array for a list); of several tags of one kind in a block the last
// counts (the first for projector items, compensation blocks and the
// first-of-kind lists).
#ifndef ZOR_INFO_PARTS_H
#define ZOR_INFO_PARTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "zor_tree.h"
#include "zor_value.h"

namespace zor_decode {

using Keys = std::vector<std::string>;   // field names

// ---- Names ----------------------------------------------------------------------

// A name as the host holds it: text, and whether it is the 0 x 0 '' of a
// name the file does not give (a channel record without a name, say)
// rather than the 1 x 0 text of an empty piece of a list.
struct Name {
    std::string s;
    bool none = false;
    bool operator==(const Name &o) const { return s == o.s; }
};
using Names = std::vector<Name>;

// A stored name list split at ':'. Empty text is no names (the toolbox's
// tag_split), or with `one_empty` one name, '' (MNE's split of the text,
// where it reads a compensation matrix's names or the cross-talk list).
Names split(const std::string &s, bool one_empty = false);
ZorValue name_value(const Name &n);
// A 1 x n cell of names.
ZorValue names_value(const Names &names);

// The names of the extended channel blocks: cut names (of the channel
// records) and the whole names that replace them.
struct Mapping {
    Names cut, whole;
    void rename(Names *names) const;
    // The 2 x n cell of cut names over whole names.
    ZorValue value() const;
};

// ---- Blocks read by a table ------------------------------------------------------

struct Field {
    int32_t kind;
    const char *name;
    char rule;   // 's' scalar (the first number of a numeric value), 'v' value
};
// info_fields: for each block, the last own tag of each table kind,
// decoded by its type; a 1 x n struct array, 0 x 0 for no blocks. found[j]
// counts the fields block j gave.
ZorValue read_fields(Reader &R, const std::vector<int64_t> &blocks, const std::vector<Field> &table,
                     std::vector<int> *found = nullptr);
// The first number of tag i, which must be there (or `dflt` without it),
// hold a value and be finite (tag_number).
double tag_number(Reader &R, int64_t i, const char *what, const double *dflt);

// ---- Channels and bad channels ---------------------------------------------------

struct Channels {
    Names names;
    std::vector<double> scanno, logno, kind, range, cal, coil, unit, unit_mul;
    std::vector<std::vector<double>> loc;
    Mapping mapping;
    size_t n() const { return names.size(); }
};
// The channels of the records `recs`, with the extended channel blocks
// inside `block`.
Channels read_channels(Reader &R, int64_t block, const Tags &recs);
ZorValue channels_value(const Channels &ch);
// The bad channels named inside `parent`, names not mapped.
Names read_bads(Reader &R, int64_t parent);

// ---- The other parts ---------------------------------------------------------------

// The projectors of the first projector block inside `parent`.
ZorValue read_projs(Reader &R, int64_t parent, const Mapping &mapping);
// The compensation matrices inside the info block mi, calibrated by the
// channels' range * cal where stored uncalibrated.
ZorValue read_comps(Reader &R, int64_t mi, const Channels &ch);
// hpi_results, hpi_meas and hpi_subsystem of the info block mi.
void read_hpi(Reader &R, int64_t mi, ZorValue *results, ZorValue *meas, ZorValue *subsystem);
// proc_history: the records of the first processing-history block.
ZorValue read_history(Reader &R);
// The digitized points of the Isotrak block iso (a 1 x n struct array, 0 x
// 0 for none or iso < 0), all in the block's frame: its last coordinate
// frame tag, head coordinates without one.
ZorValue isotrak_dig(Reader &R, int64_t iso);
// That frame of the Isotrak block iso (>= 0).
double isotrak_frame(Reader &R, int64_t iso);
// The stored annotations (zor_raw_table.cpp): as a raw recording's, or as
// an annotation file's (as_file: with their channel names, sorted as MNE
// sorts them).
ZorValue read_annotations(Reader &R, bool as_file);
// The JSON string that starts at s[*at] (a double quote), its escapes
// decoded (\uXXXX as one latin1 byte, the text's coding, where it fits,
// else as UTF-8): true with *at past its closing quote, false for text
// that is not a JSON string.
bool json_string(const std::string &s, size_t *at, std::string *out);

}  // namespace zor_decode

#endif
