// The engine's FIFF tree and measurement-info decoder: the block tree of a
// listed file and the parts of its measurement info, built as host values
// (zor_value.h) in one call, as the toolbox describes them (file_open,
// zor_read_info). The tag table is the one the scan gives (file_open's
// fields); payloads come from the kept bytes, from the file held in memory,
// or from the file itself. Every range is checked; a fault is a
// ZorEngineError whose message names the file.
#ifndef ZOR_INFO_H
#define ZOR_INFO_H

#include <cstdint>
#include <string>
#include <vector>

#include "zor_engine.h"
#include "zor_value.h"

// A listed file: file_open's tag fields (0-based tag indices here).
struct ZorTagTable {
    std::string file;                  // full path, for messages and reads
    int64_t len = 0;                   // file length
    std::vector<int32_t> kind, type;
    std::vector<int64_t> size, fpos, bpos;   // bpos -1: payload not kept
    const uint8_t *B = nullptr;        // the kept tags, header and payload
    int64_t nB = 0;
    const uint8_t *mem = nullptr;      // the whole file in memory, or null
    int64_t nmem = 0;
    int64_t ntags() const { return static_cast<int64_t>(kind.size()); }
};
// The number rows of the table, as file_open's struct holds them (double
// rows under these field names): kinds and types (int32), sizes (int32,
// negative ones refused by the check), header and kept positions (-1: not
// kept).
enum ZorTableRow { ZOR_ROW_KIND, ZOR_ROW_TYPE, ZOR_ROW_SIZE, ZOR_ROW_FPOS, ZOR_ROW_BPOS, ZOR_TABLE_ROWS };
extern const char *const zor_InfoTableRowNames[ZOR_TABLE_ROWS];
// Stores row r from n doubles; each must be a whole number in the row's
// range (zor:badArgument otherwise).
bool zor_InfoSetTableRow(ZorTagTable *t, int r, const double *v, int64_t n, ZorEngineError *err);
// Checks that every kept tag lies inside B and every header inside the
// file (zor:badArgument otherwise: the table did not come from a scan).
bool zor_InfoCheckTable(const ZorTagTable &t, ZorEngineError *err);

// The block tree (0-based; -1 for none): every block-start tag begins a
// block that ends at the matching block-end tag, or at the last tag when
// the file ends first (open).
struct ZorTree {
    std::vector<int32_t> kind;         // the block kind (first int of the start tag)
    std::vector<int64_t> first, last;  // tag indices of its start and end
    std::vector<int64_t> parent;       // enclosing block, -1 at the top
    std::vector<int64_t> level;        // 1 at the top
    std::vector<uint8_t> open;
    std::vector<int64_t> owner;        // for each tag, the innermost block holding it, -1: none
    int64_t nblocks() const { return static_cast<int64_t>(kind.size()); }
};
bool zor_InfoTree(const ZorTagTable &t, ZorTree *tree, ZorEngineError *err);
// f.blk (kind, first, last, open, parent, level: 1-based rows) and f.owner.
ZorValue zor_TreeValue(const ZorTree &tree, ZorValue *owner);

// What the host finishes after zor_InfoMeas, with its own linear algebra so
// that the values agree with MNE's to the last bit (an LU inverse and a
// matrix product are the host's, not the engine's):
//   invert_dev_head  info.dev_head_t holds a head-to-device transform; it
//                    becomes device to head with the inverse matrix
//   make_dev_ctf     info.dev_ctf_t is to be made from the other two
struct ZorInfoTodo {
    bool invert_dev_head = false;
    bool make_dev_ctf = false;
};

// The measurement info (zor_read_info's struct, every field in its order);
// mi is the 0-based measurement-info block. With clean_bads, bad channels
// that are not channels of the file are dropped. With head_only, only the
// checks that decide whether the info can be read at all (one measurement
// block holding one info block, the channel count and the sampling rate
// there, one channel record a channel) and a struct of nchan alone: what a
// later split part needs.
bool zor_InfoMeas(const ZorTagTable &t, const ZorTree &tree, bool clean_bads, bool head_only,
                  ZorValue *info, int64_t *mi, ZorInfoTodo *todo, ZorEngineError *err);
// The channels of block `block` from the channel-record tags `recs`
// (0-based), with the extended channel blocks inside `block`; mapping is the
// 2 x n cell of cut names over whole names.
bool zor_InfoChs(const ZorTagTable &t, const ZorTree &tree, int64_t block,
                 const std::vector<int64_t> &recs, ZorValue *chs, ZorValue *mapping,
                 ZorEngineError *err);
// The projectors of the first projector block inside `parent` (-1: the
// whole file), names not mapped.
bool zor_InfoProjs(const ZorTagTable &t, const ZorTree &tree, int64_t parent, ZorValue *projs,
                   ZorEngineError *err);
// The bad channels named inside `parent`: a 1 x n cell.
bool zor_InfoBads(const ZorTagTable &t, const ZorTree &tree, int64_t parent, ZorValue *bads,
                  ZorEngineError *err);

// The buffer table of one raw file (raw_part's rules): the raw-data block
// (kind 102; else 112, continuous data; else 119, IAS raw data) holds an
// optional first-sample tag, an optional initial data skip, then data
// buffers of nchan channels; a skip of n stands for n times the length of
// the buffer after it (the last skip before a buffer counts; one with no
// buffer after it counts for nothing); the initial skip moves the first
// sample instead. The segments (buffers, and skips of nonzero length) in
// sample order, as 1 x nseg double rows: seg_n, seg_pos (payload position,
// -1 for a skip), seg_type, seg_width, seg_first, seg_have (samples the file
// holds: fewer in a buffer cut by the end of the file, `cut` the 0-based
// index of that tag or -1); and first_samp, last_samp, available.
bool zor_InfoRawTable(const ZorTagTable &t, const ZorTree &tree, double nchan, int64_t cut, ZorValue *table,
                      ZorEngineError *err);

#endif
