// Tags put as they are encoded, and a file's parts written one after
// another (see zor_write_stream.h).
#include "zor_write_stream.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// The values a matrix slice holds: 2^20 (4 MB as floats).
constexpr int64_t kSlice = int64_t(1) << 20;

// Values first .. first + n - 1 of the matrix part's payload (value e is row
// rows[e % nr] of column e / nr) into out, as big-endian floats.
template <typename T>
void encode_floats(const T *m, int64_t nrow, const std::vector<int64_t> &rows, int64_t first, int64_t n,
                   uint8_t *out) {
    // Divides once to find the start, then only steps j and c. With nr = 3, first = 7 gives c = 2,
    // j = 1: row rows[1] of column 2. nr is never 0 here, since add_floats drops a matrix without
    // rows.
    const int64_t nr = static_cast<int64_t>(rows.size());
    int64_t c = first / nr, j = first % nr;
    for (int64_t e = 0; e < n; ++e, out += 4) {
        zor_PutBe32(out, zor_FloatBits(static_cast<double>(m[c * nrow + rows[static_cast<size_t>(j)]])));
        if (++j == nr) {
            j = 0;
            ++c;
        }
    }
}

}  // namespace

// ---- ZorTagStream -------------------------------------------------------------

bool ZorTagStream::flush() {
    // A refusal sticks: once ok_ is false the sink is not called again. The buffer is emptied all
    // the same, so that a writer still putting values has room; those bytes are dropped, though
    // size_ goes on counting them.
    if (!counting() && used_ > 0 && ok_) ok_ = (*sink_)(buf_, static_cast<int64_t>(used_));
    used_ = 0;
    return ok_;
}

void ZorTagStream::tags(const ZorTagList &t, const std::string &label) {
    // Encoded even when only counting, as the length comes from the encoded bytes; a value its
    // type cannot hold therefore raises its error in the counting run already.
    const std::vector<uint8_t> b = t.bytes(label);
    size_ += static_cast<int64_t>(b.size());
    if (counting()) return;
    for (size_t at = 0; at < b.size();) {
        // Flushing a full buffer first leaves take at least 1, so the loop moves on each turn; a
        // list longer than the room left is split over several buffers.
        if (used_ == sizeof buf_) flush();
        const size_t take = std::min(b.size() - at, sizeof buf_ - used_);
        std::memcpy(buf_ + used_, b.data() + at, take);
        used_ += take;
        at += take;
    }
}

void ZorTagStream::matrix(const double *v, int64_t rows, int64_t cols, bool as_ints) {
    // Row after row, a block of rows at a time: each column's run of the
    // block converted (read in order), then the block's words put.
    if (counting()) {
        // The 12 bytes are the three trailer words. This sum has to match what the code below
        // puts, or ZorFileParts::write stops with its miscount error.
        size_ += 4 * rows * cols + 12;
        return;
    }
    // About 4096 values a block: 3 columns give 1365 rows, and more than 4096 columns give one row
    // at a time. The inner max keeps a matrix of no columns from dividing by zero.
    const int64_t kRows = std::max<int64_t>(1, 4096 / std::max<int64_t>(cols, 1));
    std::vector<uint32_t> block(static_cast<size_t>(std::min(rows, kRows) * cols));
    for (int64_t r0 = 0; r0 < rows; r0 += kRows) {
        const int64_t nr = std::min(kRows, rows - r0);
        for (int64_t c = 0; c < cols; ++c) {
            const double *col = v + c * rows + r0;
            // Column c's values land cols apart, which turns the block row-major: with 3 columns,
            // row 1 of column 2 goes to block[5].
            uint32_t *to = block.data() + c;
            if (as_ints)
                for (int64_t r = 0; r < nr; ++r) to[r * cols] = zor_Int32Bits(col[r]);
            else
                for (int64_t r = 0; r < nr; ++r) to[r * cols] = zor_FloatBits(col[r]);
        }
        // words() and word() add to size_ themselves, so this path must not add the matrix's size
        // as the counting one does.
        words(nr * cols, [&](int64_t e) { return block[static_cast<size_t>(e)]; });
    }
    word(static_cast<uint32_t>(cols));
    word(static_cast<uint32_t>(rows));
    word(2);
}

// ---- ZorFileParts -------------------------------------------------------------

void ZorFileParts::add_tags(const ZorTagList &tags, const std::string &label) {
    const std::vector<uint8_t> b = tags.bytes(label);
    add_bytes(b.data(), static_cast<int64_t>(b.size()));
}

void ZorFileParts::add_bytes(const uint8_t *p, int64_t n) {
    if (n <= 0) return;
    // Only a part of plain bytes can be extended: one with rows is a matrix, one with make is
    // made. Neighbouring tags so share one part and reach the sink in one call.
    const bool held = !parts_.empty() && parts_.back().rows.empty() && !parts_.back().make;
    if (!held) parts_.emplace_back();
    parts_.back().bytes.insert(parts_.back().bytes.end(), p, p + n);
}

void ZorFileParts::add_floats(const double *d, const float *f, int64_t nrow, int64_t ncol, std::vector<int64_t> rows) {
    // An empty rows is how the other methods recognise a part of plain bytes, so a matrix without
    // values must not become a part.
    if (rows.empty() || ncol == 0) return;
    Part p;
    p.d = d;
    p.f = f;
    p.nrow = nrow;
    p.ncol = ncol;
    p.rows = std::move(rows);
    parts_.push_back(std::move(p));
}

void ZorFileParts::add_made(std::function<void(ZorTagStream *)> make) {
    Part p;
    ZorTagStream count;
    // Runs make once with no sink, before it is moved into the part. If it throws on a bad value,
    // no part has been added.
    make(&count);
    p.made = count.size();
    p.make = std::move(make);
    parts_.push_back(std::move(p));
}

int64_t ZorFileParts::size() const {
    int64_t n = 0;
    for (const Part &p : parts_) {
        // make is tested first because a made part has no rows either and would otherwise count as
        // held bytes, of which it has none.
        if (p.make) n += p.made;
        else if (p.rows.empty()) n += static_cast<int64_t>(p.bytes.size());
        else n += 4 * p.ncol * static_cast<int64_t>(p.rows.size());
    }
    return n;
}

bool ZorFileParts::write(const ZorByteSink &sink) const {
    std::vector<uint8_t> slice;
    for (const Part &p : parts_) {
        if (p.make) {
            ZorTagStream out(&sink);
            // make returns nothing, so it runs to its end even when the sink refuses midway; the
            // refusal shows in the flush after it, which also hands over the last partly filled
            // buffer.
            p.make(&out);
            if (!out.flush()) return false;
            // zor_WriteParts passes the counted size on before any byte is written, so a make that
            // puts a different number of bytes the second time must not go through.
            if (out.size() != p.made)
                throw ZorCallError{"zor:internal", "fiff_engine: a part of the file was miscounted"};
            continue;
        }
        if (p.rows.empty()) {
            if (!sink(p.bytes.data(), static_cast<int64_t>(p.bytes.size()))) return false;
            continue;
        }
        const int64_t total = p.ncol * static_cast<int64_t>(p.rows.size());
        slice.resize(static_cast<size_t>(4 * std::min(total, kSlice)));
        for (int64_t first = 0; first < total; first += kSlice) {
            // 2,500,000 values go out as two slices of 1,048,576 and one of 402,848. A slice may
            // start in the middle of a column; encode_floats finds its place from first.
            const int64_t n = std::min(kSlice, total - first);
            if (p.d) encode_floats(p.d, p.nrow, p.rows, first, n, slice.data());
            else encode_floats(p.f, p.nrow, p.rows, first, n, slice.data());
            if (!sink(slice.data(), 4 * n)) return false;
        }
    }
    return true;
}

bool zor_WriteParts(const std::string &file, const ZorBytes &head, const ZorFileParts &parts, const ZorBytes &tail,
                    bool gzip, bool overwrite, bool sync, const ZorWriteFaults &faults, std::string *left,
                    ZorEngineError *err) {
    const int64_t n = head.n + parts.size() + tail.n;
    return zor_EngineSaveMade(
        file, n, gzip,
        [&](const ZorByteSink &sink) {
            // The first refusal ends the chain, so the tail is never put after incomplete parts.
            if (sink(head.p, head.n) && parts.write(sink)) sink(tail.p, tail.n);
        },
        overwrite, sync, faults, left, err);
}
