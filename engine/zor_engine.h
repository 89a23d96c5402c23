// The toolbox's raw-reading engine: the file-reading core behind the
// toolbox's private entry point fiff_engine (its calls: engine/zor_call.cpp).
//
// It lists the tags of a FIFF file (the scan) and reads calibrated samples
// of raw data buffers (the read), from a file it opens itself (positioned
// reads) or from bytes already in memory (a decompressed .fif.gz). It is
// plain C++ with no host types: every operation checks its whole input and
// reports a fault as a ZorEngineError (an identifier "zor:<fault>" and a
// message that names the file), which the call layer raises as a host error.
// Threads it starts are joined before an operation returns.
#ifndef ZOR_ENGINE_H
#define ZOR_ENGINE_H

#include <cstdint>
#include <string>
#include <vector>

#include "zor_mix.h"

struct ZorEngineError {
    std::string id;       // "zor:truncated", ...
    std::string message;  // "<file>: <what is wrong>"
};

// A file opened for positioned reads, or bytes held by the caller.
class ZorSource {
   public:
    ZorSource() = default;
    ZorSource(const ZorSource &) = delete;
    ZorSource &operator=(const ZorSource &) = delete;
    ZorSource(ZorSource &&other) noexcept;
    ZorSource &operator=(ZorSource &&other) noexcept;
    ~ZorSource();

    // Opens `path` for reading; false (and `err`) when it cannot be opened
    // or is not a regular file.
    bool open_file(const std::string &path, ZorEngineError *err);
    // Bytes the caller keeps alive for as long as the source is used; `name`
    // is the file they came from, for messages.
    void set_memory(const char *bytes, int64_t n, const std::string &name);

    int64_t length() const { return length_; }
    const std::string &name() const { return name_; }
    // Bytes in memory, or null for a file.
    const char *memory() const { return mem_; }
    // Reads up to n bytes at pos into dst; the count read (fewer only when
    // the file ends first or a read fails).
    int64_t read(int64_t pos, int64_t n, char *dst) const;
    // n bytes at pos: a pointer into the memory, or into `scratch` after a
    // read of them; null when fewer than n bytes could be read.
    const char *fetch(int64_t pos, int64_t n, std::vector<char> &scratch) const;
    // The bytes from pos on read straight into the `count` places dst[k]
    // (len[k] bytes each, len[k] > 0) one after another, in as few reads as
    // the system allows (a scattering read); the count read.
    int64_t read_scattered(int64_t pos, char *const *dst, const int64_t *len, int64_t count) const;

   private:
    int fd_ = -1;
    const char *mem_ = nullptr;
    int64_t length_ = 0;
    std::string name_;
};

// The message prefix for a file: its base name.
std::string zor_EngineFileLabel(const std::string &path);

// ---- The scan ------------------------------------------------------------

// The tags of a file in file order, as file_open describes them: the four
// header fields, the position of each header, and where each kept tag (its
// header and payload) lies in `kept` (-1 when its payload stays in the
// file). Data buffers (kind 300) are never kept; other tags are kept when
// their payload has at most `keep_max` bytes.
//   cut:  1-based index of the tag whose payload the end of the file cuts
//         short (it is the last tag), or 0
//   tail: bytes after the last tag when a header is cut short, or 0
// A negative size is an error (zor:badStructure).
struct ZorScan {
    std::vector<int32_t> kind, type, size, next;
    std::vector<int64_t> fpos, bpos;
    std::vector<char> kept;
    int64_t cut = 0;
    int64_t tail = 0;
};
bool zor_EngineScan(const ZorSource &src, int64_t keep_max, ZorScan *out, ZorEngineError *err);

// ---- The read ------------------------------------------------------------

// The segment table of a recording (one entry per data buffer or skip, in
// sample order), each field a row of doubles as the toolbox keeps it:
//   first  first sample, counted from 0 at the recording's first sample
//   n      samples it covers;  have  samples the file holds (<= n)
//   pos    file position of the payload, or < 0 for a skip (zeros)
//   type   FIFF data type (2, 16, 3, 4, 5);  width  bytes per value
//   part   1-based index of the source (the split part) it lies in
constexpr int ZOR_SEG_FIELDS = 7;
enum ZorSegField {
    ZOR_SEG_FIRST = 0,
    ZOR_SEG_N,
    ZOR_SEG_HAVE,
    ZOR_SEG_POS,
    ZOR_SEG_TYPE,
    ZOR_SEG_WIDTH,
    ZOR_SEG_PART
};

// What one read asks for: samples start .. stop - 1 of the channels picks
// (0-based; empty means all nchan channels in order), each times cals[r].
struct ZorReadRequest {
    // Points the fields at a ZOR_SEG_FIELDS x nseg column-major table.
    void set_table(const double *table, int64_t n) {
        for (int f = 0; f < 7; ++f) seg[f] = table ? table + f : nullptr;  // no offset on null
        seg_stride = 7;
        nseg = n;
    }
    // Field f of entry k is seg[f][k * seg_stride]: seven rows (stride 1),
    // or one ZOR_SEG_FIELDS x nseg column-major table (seg[f] = table + f,
    // stride ZOR_SEG_FIELDS).
    const double *seg[ZOR_SEG_FIELDS] = {};
    int64_t seg_stride = 1;
    int64_t nseg = 0;
    int64_t nchan = 0;
    std::vector<int32_t> picks;
    const double *cals = nullptr;  // one per pick (per channel when picks is empty)
    int64_t ncals = 0;
    int64_t start = 0, stop = 0;
};

// A checked read: every range of the request lies inside its sources; the
// result is npick x (stop - start) doubles, column-major.
struct ZorReadPlan {
    struct Piece {
        int32_t source;
        int32_t type;     // ZorSampleType
        int64_t pos;      // file position of the first sample read
        int64_t nsamp;
        int64_t column;   // first result column it fills
    };
    struct Group {        // pieces read with one positioned read
        int64_t first_piece, end_piece;
        int64_t pos, bytes;
        bool in_place;    // read into the result's own columns (a plain read of all channels)
    };
    std::vector<Piece> pieces;
    std::vector<Group> groups;
    int64_t npick = 0, ncols = 0;
    int64_t nchan = 0;
    bool all_channels = false;
    std::vector<int32_t> picks;
    std::vector<double> cals;
    int64_t bytes = 0;    // bytes read in all
    bool covered = false; // the pieces fill every column (no zeros needed)
};
bool zor_EnginePlanRead(const std::vector<const ZorSource *> &sources, const ZorReadRequest &req,
                        ZorReadPlan *plan, ZorEngineError *err);
// Fills `out` (npick * ncols doubles, zero-filled by the caller unless
// plan.covered) on up to `threads` threads (0: as many as pay).
bool zor_EngineRunRead(const std::vector<const ZorSource *> &sources, const ZorReadPlan &plan,
                       double *out, int threads, ZorEngineError *err);
// The same read corrected as it goes: the plan reads the mix's inputs
// (plan.npick == mix.nin) and each piece of them is calibrated into scratch
// and mixed into `out` (mix.nout * ncols doubles, zero-filled by the caller
// unless plan.covered), so no more than a piece of inputs is held at once.
bool zor_EngineRunMixedRead(const std::vector<const ZorSource *> &sources, const ZorReadPlan &plan,
                            const ZorMix &mix, double *out, int threads, ZorEngineError *err);

// ---- Blocks (the data of epochs) -------------------------------------------

// nblock blocks of nrow x ncol values of one sample type stored row by row
// from byte pos of the source (an epochs file's data: epoch after epoch,
// channel after channel), read into column-major nrow x ncol x nblock
// calibrated doubles (zor_SetCalibratedBlocks). The check comes first, the
// read after the caller made the result.
struct ZorBlocksRequest {
    int64_t pos = 0;
    int64_t nblock = 0, nrow = 0, ncol = 0;
    int32_t fiff_type = 0;         // 4 float, 5 double (and the raw types)
    const double *cals = nullptr;  // one per row
    int64_t ncals = 0;
};
bool zor_EngineCheckBlocks(const ZorSource &src, const ZorBlocksRequest &req, ZorEngineError *err);
// With a mix (nin == nout == nrow, sel the identity; null for none), each
// column of every block is corrected in place after it is read.
bool zor_EngineRunBlocks(const ZorSource &src, const ZorBlocksRequest &req, double *out, int threads,
                         ZorEngineError *err, const ZorMix *mix = nullptr);

// ---- Encoding -------------------------------------------------------------

// The message for value `bad` (0-based, column-major; zor_EncodeBuffers'
// answer) of nchan channels that an integer type cannot hold.
std::string zor_EngineOutOfRange(int64_t bad, int64_t nchan, int32_t type);

// ---- Bytes ---------------------------------------------------------------

// n bytes at pos of the source into dst, or zor:truncated when the source
// ends first.
bool zor_EngineBytes(const ZorSource &src, int64_t pos, int64_t n, char *dst,
                     ZorEngineError *err);

#endif
