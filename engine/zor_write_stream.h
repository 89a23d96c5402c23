// Files whose large arrays are encoded as they are written: a forward
// solution of hundreds of MB, source spaces of thousands of points, never
// held whole in their file encoding.
//
// ZorTagStream puts tags and payload values to a sink through a buffer of
// 64 KB, or, made without a sink, only counts their bytes (so that a
// writer runs the same code once to size a file and once to write it).
// ZorFileParts holds a file's contents between its head and its closing
// tag as parts written one after another: encoded tags held as bytes,
// float matrices of the host's encoded a slice at a time, and parts made
// by a writer's own function through a ZorTagStream. The writers of such
// files give their contents this way (ZorSmallWriter::parts);
// fiff_engine('write', ...) writes the parts and puts the file in place
// (zor_WriteParts).
#ifndef ZOR_WRITE_STREAM_H
#define ZOR_WRITE_STREAM_H

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zor_engine_files.h"
#include "zor_fiff_be.h"
#include "zor_write_small.h"

class ZorTagStream {
   public:
    ZorTagStream() = default;   // counting only
    explicit ZorTagStream(const ZorByteSink *sink) : sink_(sink) {}
    ZorTagStream(const ZorTagStream &) = delete;
    ZorTagStream &operator=(const ZorTagStream &) = delete;

    int64_t size() const { return size_; }   // the bytes put so far
    bool ok() const { return ok_; }         // false once the sink refused
    bool counting() const { return sink_ == nullptr; }
    // Hands what the buffer holds to the sink.
    bool flush();

    // Whole tags of a list (small ones: encoded by the tag kernel; a value
    // its type cannot hold is zor:badArgument for the file labelled label).
    void tags(const ZorTagList &t, const std::string &label);
    // A tag's header: kind, type, payload bytes, next 0.
    void header(int32_t kind, int32_t type, int64_t payload) {
        word(static_cast<uint32_t>(kind));
        word(static_cast<uint32_t>(type));
        word(static_cast<uint32_t>(payload));
        word(0);
    }
    // One big-endian 32-bit word of a payload.
    void word(uint32_t w) {
        size_ += 4;
        if (counting()) return;
        if (used_ + 4 > sizeof buf_) flush();
        zor_PutBe32(buf_ + used_, w);
        used_ += 4;
    }
    // n words, word(i) for i = 0, 1, ... in order, put a buffer's room at a
    // time (the loop a large array goes through).
    template <typename Word>
    void words(int64_t n, Word &&word) {
        size_ += 4 * n;
        if (counting()) return;
        for (int64_t i = 0; i < n;) {
            if (used_ + 4 > sizeof buf_) flush();
            const int64_t m = std::min<int64_t>(static_cast<int64_t>((sizeof buf_ - used_) / 4), n - i);
            uint8_t *p = buf_ + used_;
            for (const int64_t end = i + m; i < end; ++i, p += 4) zor_PutBe32(p, word(i));
            used_ += static_cast<size_t>(4 * m);
        }
    }
    // n values as int32 (the host's int32()) or floats (nearest), each plus
    // `add`: v[0], v[step], ... .
    void ints(const double *v, int64_t n, double add = 0, int64_t step = 1) {
        words(n, [&](int64_t i) { return zor_Int32Bits(v[i * step] + add); });
    }
    void floats(const double *v, int64_t n, int64_t step = 1) {
        words(n, [&](int64_t i) { return zor_FloatBits(v[i * step]); });
    }
    // The 2-D column-major rows x cols array at v as a dense matrix's
    // payload: its values row-major (the numpy array of shape (rows,
    // cols)) as int32 or floats, then the trailer [cols rows 2].
    void matrix(const double *v, int64_t rows, int64_t cols, bool ints);

   private:
    const ZorByteSink *sink_ = nullptr;
    int64_t size_ = 0;
    bool ok_ = true;
    size_t used_ = 0;
    uint8_t buf_[1 << 16];
};

class ZorFileParts {
   public:
    // The tags after the parts so far (encoded: a value its type cannot
    // hold is zor:badArgument for the file labelled `label`).
    void add_tags(const ZorTagList &tags, const std::string &label);
    // Bytes after the parts so far.
    void add_bytes(const uint8_t *p, int64_t n);
    // The values of rows `rows` (0-based) of the column-major matrix of
    // `nrow` rows and `ncol` columns at `d` (doubles) or, when d is null,
    // `f` (floats), column after column, each as its nearest float,
    // big-endian: the payload of the float matrix whose numpy array is
    // M(rows, :).', without its header and trailer. The matrix must stay
    // as it is until the parts are written.
    void add_floats(const double *d, const float *f, int64_t nrow, int64_t ncol, std::vector<int64_t> rows);
    // A part that `make` puts to the stream it is given; make(counting
    // stream) gives its size here, and it must put the same bytes when it
    // writes. What make reads must stay as it is until the parts are
    // written.
    void add_made(std::function<void(ZorTagStream *)> make);
    // The bytes of every part.
    int64_t size() const;
    // Hands every byte to `sink` in order; false once the sink refused.
    bool write(const ZorByteSink &sink) const;

   private:
    struct Part {
        std::vector<uint8_t> bytes;   // a part held
        const double *d = nullptr;    // a matrix (d or f)
        const float *f = nullptr;
        int64_t nrow = 0, ncol = 0;
        std::vector<int64_t> rows;
        std::function<void(ZorTagStream *)> make;   // a made part
        int64_t made = 0;                           // its size
    };
    std::vector<Part> parts_;
};

// Writes the file `file` of the bytes head, the parts and tail (gzipped
// with `gzip`) as zor_EngineSave does: under a temporary name, put in
// place by zor_EngineCommit.
bool zor_WriteParts(const std::string &file, const ZorBytes &head, const ZorFileParts &parts, const ZorBytes &tail,
                    bool gzip, bool overwrite, bool sync, const ZorWriteFaults &faults, std::string *left,
                    ZorEngineError *err);

#endif
