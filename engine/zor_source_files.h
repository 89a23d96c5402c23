// The engine's readers of the toolbox's files that are not FIFF: source
// estimates (.stc, .w) and FreeSurfer labels (.label), each read in one
// call of fiff_engine ('stc', 'label') with what zor_read_stc and
// zor_read_label return, as MNE-Python's read_source_estimate and
// read_label read them.
//
//   .stc  big-endian: tmin and tstep (float32, ms), the vertex count
//         (uint32), the vertices (uint32, 0-based), the time count (uint32),
//         then the float32 values time point after time point
//   .w    big-endian: two bytes unused, the vertex count (3 bytes), then a
//         record of a vertex number (3 bytes) and its float32 value for each
//         vertex: one time point
//   .label  text: a comment line, a line with the vertex count, then a row
//         a vertex of its number, x, y, z (mm) and value
//
// An estimate is opened and checked whole (every header against its file's
// size, the halves against each other, the vertex order) before its data
// are read, so that the caller makes its data array only for an estimate
// that will fill it, and the data are read from the files straight into
// that array. Plain C++ over ZorSource (a file, or bytes in memory for the
// fuzzer); every fault is a ZorEngineError whose message starts with the
// base name of the file at fault, in the words of the toolbox's readers.
#ifndef ZOR_SOURCE_FILES_H
#define ZOR_SOURCE_FILES_H

#include <cstdint>
#include <string>
#include <vector>

#include "zor_engine.h"
#include "zor_value.h"

// ---- Source estimates --------------------------------------------------------

// One file of an estimate, its header checked against the file's size.
struct ZorStcHalf {
    std::string file;              // the name, for messages
    bool w = false;                // a .w file
    double tmin = 0, tstep = 0;    // s: the stored ms / 1000 (.w: 0 and 1)
    int64_t nv = 0, nt = 0;        // vertices and time points (.w: 1)
    std::vector<double> vertices;  // 1-based, as stored
    int64_t data_pos = 0;          // .stc: the byte of the first value
    std::vector<char> records;     // .w: the records, 7 bytes a vertex
};

// The header of one file: src holds the file's bytes (its length is the
// file's size). Errors: zor:truncated (a file shorter than its counts),
// zor:badStructure (an .stc of vertices without time points, or a size that
// is not a whole number of nv x nt blocks, which MNE refuses; MNE reads the
// first block of a larger file), zor:readFailed.
bool zor_StcHead(const ZorSource &src, bool w, ZorStcHalf *h, ZorEngineError *err);

// An estimate: a volume's one file, or a surface's two halves (lh, rh).
struct ZorStc {
    ZorStcHalf half[2];
    int count = 0;                 // 1: a volume, 2: a surface
    int64_t nrows = 0, ncols = 0;  // the data: sources x times
    double tmin = 0, tstep = 0;
    // Empty when the rows are as stored; else, for each row of the data, the
    // stored row it comes from (a surface's vertices sorted, as MNE sorts
    // them; half[k].vertices are then the sorted ones).
    std::vector<int64_t> order;
};

// Checks the halves together, as read_source_estimate does, and sets the
// shape, times and order: a volume's vertices must increase (a repeat or
// the order is zor:badStructure; a volume .w has tstep 0); a surface's .stc
// halves must agree on tmin, tstep and the time count; a surface whose
// vertices do not increase in a hemisphere is sorted, and must not repeat
// a vertex.
bool zor_StcCheck(ZorStc *s, ZorEngineError *err);

// The data of a checked estimate into out (s.nrows x s.ncols float32,
// column-major, every element written), read from srcs[k] for half k:
// each value where its row goes (the order applied). zor:readFailed when a
// file gives fewer bytes than its header promised.
bool zor_StcData(const ZorStc &s, const ZorSource *srcs, float *out, ZorEngineError *err);

// An estimate's files opened and checked (zor_StcFind, zor_StcHead,
// zor_StcCheck), ready for zor_StcData over its sources.
struct ZorStcOpen {
    ZorStc stc;
    ZorSource src[2];
};

// The files of the estimate `name` as read_source_estimate finds them
// (*w: .w files): a volume's -vl.stc, -vol.stc, -vl.w or -vol.w file; a
// surface's -lh and -rh halves from either half's name or from the stem
// (the .stc pair when both halves are there, else the .w pair). Errors: zor:badArgument (a .stc or
// .w name without a hemisphere or volume tag), zor:wrongKind (an HDF5
// estimate, another extension), zor:fileNotFound (no files, a hemisphere
// missing).
bool zor_StcFind(const std::string &name, std::vector<std::string> *files, bool *w, ZorEngineError *err);

// Finds, opens and checks the estimate `name`.
bool zor_StcOpenName(const std::string &name, ZorStcOpen *o, ZorEngineError *err);

// ---- Labels ------------------------------------------------------------------

// The hemisphere ("lh" or "rh") and name of the label file `file`, as
// read_label tells them from its base name: one that ends in lh.label or
// starts with lh. is "lh" (rh alike), named "<stem>-<hemi>".
// zor:badArgument for a name that tells no hemisphere.
bool zor_LabelName(const std::string &file, std::string *hemi, std::string *name, ZorEngineError *err);

// The label struct of zor_read_label (vertices n x 1, 1-based and
// increasing; pos n x 3 in m; values n x 1; hemi, comment, name; subject
// ''; filename `file`) from the n bytes of the file `file`, whose hemi and
// name zor_LabelName gave. "\r\n" and a lone "\r" end lines as "\n" does
// (Python's universal newlines); rows are read as float() reads them.
// Errors: zor:truncated (no line end after the comment, fewer rows than
// the count), zor:badStructure (no count, more rows, a row that is not five
// numbers, a vertex number that is negative, not finite or repeated).
bool zor_LabelDecode(const std::string &file, const std::string &hemi, const std::string &name, const char *bytes,
                     int64_t n, ZorValue *label, ZorEngineError *err);

// Reads the label file `file` (its name checked first).
bool zor_LabelRead(const std::string &file, ZorValue *label, ZorEngineError *err);

#endif
