/*
 * Turns a path or a block of bytes into a listed FIFF file. Both entry points look at the first
 * bytes and send gzipped input through zlib; then they meet in finish, which scans the tags, moves
 * the scan's results into the ZorOpenFile and builds the tree. The table holds bare pointers into
 * that object's own buffers, so a buffer must be in its final place before finish runs and stay
 * there afterwards. Failures fill the ZorEngineError and travel back as false. zor_OpenTakeValue
 * comes last, since it moves the buffers out and clears the pointers.
 */
#include "zor_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>

#include "zor_fiff_stream.h"

namespace {

// A small plain file is read whole in one read: the scan's first window
// would read as much.
constexpr int64_t kReadWhole = int64_t(1) << 20;
// Positions are held as doubles by the host: no file may pass 2^53 bytes.
constexpr int64_t kMaxPosition = int64_t(1) << 53;
// zlib counts its buffers in 32-bit words: larger ones are fed in slices.
constexpr int64_t kZlibSlice = int64_t(1) << 30;

// Doubles the buffer for as long as getcwd answers ERANGE; any other failure gives an empty
// string.
std::string working_folder() {
    std::vector<char> buf(4096);
    for (;;) {
        if (::getcwd(buf.data(), buf.size())) return std::string(buf.data());
        if (errno != ERANGE) return std::string();
        buf.resize(buf.size() * 2);
    }
}

// Reads n bytes at pos into dst; the count read.
int64_t read_at(int fd, int64_t pos, int64_t n, char *dst) {
    int64_t got = 0;
    while (got < n) {
        // A call may return fewer bytes than asked, so the loop goes on from pos + got. An
        // interrupted call is repeated; an error and the end of the file both stop it, and callers
        // see them only as a count below n.
        const ssize_t r = ::pread(fd, dst + got, static_cast<size_t>(std::min(n - got, kZlibSlice)), pos + got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += r;
    }
    return got;
}

// Tests the two gzip magic bytes. It serves for the start of a file and again after each member,
// where n may be 0 or 1.
bool is_gzip(const char *p, int64_t n) {
    return n >= 2 && static_cast<unsigned char>(p[0]) == 0x1f && static_cast<unsigned char>(p[1]) == 0x8b;
}

bool not_fiff(const std::string &file, ZorEngineError *err) {
    return zor_OpenFail(err, "zor:notFiff", file, "not a FIFF file: it does not start with a file-identification tag");
}

// The length test comes first because the copy reads four whole words; memcpy is used since p need
// not be aligned for int32_t.
bool starts_fiff(const char *p, int64_t n) {
    if (n < ZOR_TAG_HEADER_BYTES) return false;
    int32_t words[4];
    std::memcpy(words, p, sizeof words);
    return zor_CheckFIFF(words) == 1;
}

// The tags and the tree of a checked file read through src, whose bytes
// (when in memory) the readers' payloads come from.
bool finish(ZorOpenFile *f, const ZorSource &src, bool lean, ZorEngineError *err) {
    ZorTagTable &t = f->table;
    t.len = src.length();
    // For a small file not opened lean the limit is kMaxPosition, so size alone keeps no tag out
    // of memory. A 100 MiB file, or a lean one of 1 MiB, gets the 4 MiB limit.
    const int64_t keep_max = (t.len > ZOR_OPEN_SMALL_FILE || lean) ? ZOR_OPEN_BIG_TAG : kMaxPosition;
    ZorScan s;
    if (!zor_EngineScan(src, keep_max, &s, err)) return false;
    t.kind = std::move(s.kind);
    t.type = std::move(s.type);
    t.size.assign(s.size.begin(), s.size.end());
    t.fpos = std::move(s.fpos);
    t.bpos = std::move(s.bpos);
    f->next = std::move(s.next);
    f->kept = std::move(s.kept);
    f->cut = s.cut;
    f->tail = s.tail;
    // Taken only after kept has been moved into f: the pointer must refer to f's vector, not to
    // the scan's local one.
    t.B = reinterpret_cast<const uint8_t *>(f->kept.data());
    t.nB = static_cast<int64_t>(f->kept.size());
    // Null when src reads from the file; nmem is then 0, and payloads that were not kept have to
    // be read from disk.
    t.mem = reinterpret_cast<const uint8_t *>(src.memory());
    t.nmem = src.memory() ? src.length() : 0;
    return zor_InfoTree(t, &f->tree, err);
}

// A gzipped file's bytes in memory decompressed into f->mem.
bool gunzip_into(ZorOpenFile *f, const char *bytes, int64_t n, int64_t max_bytes, ZorEngineError *err) {
    // Kept apart from finish_gunzipped so that zor_OpenPath can free the compressed bytes between
    // the two steps.
    if (!zor_OpenGunzip(f->table.file, bytes, n, max_bytes, &f->mem, err)) return false;
    f->gzipped = true;
    return true;
}

// The decompressed bytes f->mem listed.
bool finish_gunzipped(ZorOpenFile *f, bool lean, ZorEngineError *err) {
    const std::string &file = f->table.file;
    if (!starts_fiff(f->mem.data(), static_cast<int64_t>(f->mem.size()))) return not_fiff(file, err);
    ZorSource src;
    src.set_memory(f->mem.data(), static_cast<int64_t>(f->mem.size()), file);
    return finish(f, src, lean, err);
}

bool finish_gzip(ZorOpenFile *f, const char *bytes, int64_t n, bool lean, int64_t max_bytes, ZorEngineError *err) {
    return gunzip_into(f, bytes, n, max_bytes, err) && finish_gunzipped(f, lean, err);
}

// The cap at 2^53 also leaves room for the limit + 1 that zor_OpenGunzip computes.
int64_t host_limit(int64_t max_bytes) { return std::min(max_bytes, kMaxPosition); }

// Runs fn and turns the two exceptions a growing vector can throw into zor:outOfMemory; exceptions
// of other types pass through.
template <typename Fn>
bool guarded(const std::string &file, ZorEngineError *err, Fn fn) {
    try {
        return fn();
    } catch (const std::bad_alloc &) {
        return zor_OpenFail(err, "zor:outOfMemory", file, "the file does not fit in memory");
    } catch (const std::length_error &) {
        return zor_OpenFail(err, "zor:outOfMemory", file, "the file does not fit in memory");
    }
}

}  // namespace

bool zor_OpenFailV(ZorEngineError *err, const char *id, const std::string &file, const char *fmt, va_list ap) {
    // Longer texts are cut to 1023 characters by vsnprintf; the file label is added afterwards and
    // does not count towards that.
    char text[1024];
    std::vsnprintf(text, sizeof text, fmt, ap);
    err->id = id;
    err->message = file.empty() ? std::string(text) : zor_EngineFileLabel(file) + ": " + text;
    return false;
}

bool zor_OpenFail(ZorEngineError *err, const char *id, const std::string &file, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    zor_OpenFailV(err, id, file, fmt, ap);
    va_end(ap);
    return false;
}

std::string zor_OpenFullPath(const std::string &name, const std::string &cwd) {
    // An absolute name is returned untouched, so its runs of '/' stay. A relative one is cleaned:
    // "/data/" and "a//b.fif" give "/data/a/b.fif". Parts such as ".." are not resolved.
    if (!name.empty() && (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))) return name;
    const std::string joined = cwd + "/" + name;
    std::string out;
    out.reserve(joined.size());
    for (char c : joined)
        if (!(c == '/' && !out.empty() && out.back() == '/')) out += c;
    return out;
}

bool zor_OpenGunzip(const std::string &file, const char *in, int64_t n, int64_t max_bytes, std::vector<char> *out,
                    ZorEngineError *err) {
    const int64_t limit = host_limit(max_bytes);
    out->clear();
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer and check the
    // trailer's checksum.
    if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK)
        return zor_OpenFail(err, "zor:outOfMemory", file, "the gzip stream cannot be decompressed (no memory for zlib)");
    // The size a single member gives in its last four bytes (modulo 2^32):
    // the first guess of the output's size, within what deflate can reach
    // (about 1032 bytes from one), so that a hostile trailer asks no more.
    int64_t guess = n;
    // 18 bytes are the 10-byte header and the 8-byte trailer, the least a member can have. With n
    // = 1000 and a trailer claiming 4 GB, the guess stays at 1000 * 1032 + 1024 = 1033024 bytes.
    if (n >= 18) {
        const unsigned char *q = reinterpret_cast<const unsigned char *>(in + n - 4);
        const int64_t isize = static_cast<int64_t>(q[0] | q[1] << 8 | q[2] << 16 | uint32_t(q[3]) << 24);
        guess = std::max<int64_t>(guess, std::min<int64_t>(isize, n * 1032 + 1024));
    }
    int64_t have = 0, used = 0;
    int rc = Z_OK;
    std::string why;
    try {
        // The one byte past the limit is how excess is noticed: output of exactly limit bytes
        // fits, and have reaching limit + 1 means too large.
        out->resize(static_cast<size_t>(std::min(guess, limit) + 1));
        for (;;) {
            // The buffer is full. Below the limit it doubles, to at least 65536 bytes and at most
            // limit + 1, so each pass gains room.
            if (have == static_cast<int64_t>(out->size())) {
                if (have > limit) break;
                out->resize(static_cast<size_t>(std::min(std::max<int64_t>(have * 2, 1 << 16), limit + 1)));
            }
            const int64_t in_now = std::min(n - used, kZlibSlice);
            const int64_t out_now = std::min(static_cast<int64_t>(out->size()) - have, kZlibSlice);
            // The pointers are set afresh on each pass because resize may have moved the output;
            // used and have carry the progress across passes and members.
            zs.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(in + used));
            zs.avail_in = static_cast<uInt>(in_now);
            zs.next_out = reinterpret_cast<Bytef *>(out->data() + have);
            zs.avail_out = static_cast<uInt>(out_now);
            rc = inflate(&zs, Z_NO_FLUSH);
            used += in_now - zs.avail_in;
            have += out_now - zs.avail_out;
            if (rc == Z_STREAM_END) {
                // Another member may follow; anything else ends the stream.
                if (!is_gzip(in + used, n - used)) break;
                // The reset keeps the gzip mode, and the next member's output is appended at have.
                if (inflateReset(&zs) != Z_OK) break;
                rc = Z_OK;
                continue;
            }
            if (rc == Z_BUF_ERROR && used == n) break;   // the input ended inside the stream
            // Z_BUF_ERROR only says that no progress was possible. With input left, the next pass
            // offers more room, so it is not treated as a broken stream.
            if (rc != Z_OK && rc != Z_BUF_ERROR) break;
            // With the output full instead, zlib may still hold bytes to deliver even though the
            // input is used up, so the loop must go round again.
            if (used == n && zs.avail_out > 0) break;   // no more input and room left: cut short
        }
    } catch (...) {
        // A failed resize throws past the normal clean-up, so zlib's state is released here before
        // guarded turns the exception into an error.
        inflateEnd(&zs);
        throw;
    }
    if (rc != Z_STREAM_END && rc != Z_OK && rc != Z_BUF_ERROR) why = zs.msg ? zs.msg : "a broken stream";
    inflateEnd(&zs);
    // The order of these tests matters. Stopping at the limit can leave rc at Z_OK, which would
    // otherwise be reported as a stream cut short, and Z_MEM_ERROR has filled why too, so it must
    // be handled before the broken-stream case.
    if (have > limit) {
        out->clear();
        return zor_OpenFail(err, "zor:outOfMemory", file,
                    "the decompressed file would be larger than the %lld bytes an array of the host may hold",
                    static_cast<long long>(limit));
    }
    if (rc == Z_MEM_ERROR) {
        out->clear();
        return zor_OpenFail(err, "zor:outOfMemory", file, "the gzip stream cannot be decompressed (no memory for zlib)");
    }
    if (!why.empty()) {
        out->clear();
        return zor_OpenFail(err, "zor:truncated", file, "the gzip stream cannot be decompressed (%s)", why.c_str());
    }
    if (rc != Z_STREAM_END) {
        out->clear();
        return zor_OpenFail(err, "zor:truncated", file,
                    "the gzip stream cannot be decompressed (it ends before its last block, after %lld bytes of "
                    "output)", static_cast<long long>(have));
    }
    // The room a guess left over is given back only when it is large: the
    // copy that gives it back would hold the file twice.
    out->resize(static_cast<size_t>(have));
    // For 80 MB of output, spare room up to 10 MB is left alone.
    if (out->capacity() - out->size() > out->size() / 8) out->shrink_to_fit();
    return true;
}

// Expects a fresh f, as gzipped is set to true but not reset. Plain bytes are copied into f->image
// because the table goes on pointing at them after the caller's buffer may be gone; gzipped ones
// need no copy, since f->mem holds the result.
bool zor_OpenBytes(const std::string &file, const char *bytes, int64_t n, bool lean, int64_t max_bytes,
                   ZorOpenFile *f, ZorEngineError *err) {
    return guarded(file, err, [&] {
        f->table.file = file;
        if (is_gzip(bytes, n)) return finish_gzip(f, bytes, n, lean, max_bytes, err);
        if (!starts_fiff(bytes, n)) return not_fiff(file, err);
        f->image.assign(bytes, bytes + n);
        ZorSource src;
        src.set_memory(f->image.data(), n, file);
        return finish(f, src, lean, err);
    });
}

bool zor_OpenCheckName(const std::string &name, ZorEngineError *err) {
    if (name.empty()) return zor_OpenFail(err, "zor:badArgument", "", "the file name must be a non-empty character row");
    // The name reaches open through c_str(), where a NUL would end it early and another file could
    // be opened.
    if (name.find('\0') != std::string::npos)
        return zor_OpenFail(err, "zor:badArgument", "", "the file name holds a NUL character");
    return true;
}

bool zor_OpenPath(const std::string &name, bool lean, int64_t max_bytes, ZorOpenFile *f, ZorEngineError *err) {
    if (!zor_OpenCheckName(name, err)) return false;
    const std::string file = zor_OpenFullPath(name, working_folder());
    return guarded(file, err, [&] {
        f->table.file = file;
        // Not blocking: a pipe without a writer would wait for one.
        const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        struct stat st;
        // A folder, pipe or device is closed here and falls through to the zor:fileNotFound at the
        // end, as does a failed open.
        if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) ::close(fd);
        else if (fd >= 0) {
            const int64_t len = static_cast<int64_t>(st.st_size);
            // Up to 1 MiB the whole file is fetched at once; beyond that only one tag header,
            // enough to tell gzip from FIFF.
            const int64_t head = len <= kReadWhole ? len : ZOR_TAG_HEADER_BYTES;
            std::vector<char> &buf = f->image;
            buf.resize(static_cast<size_t>(head));
            const int64_t got = read_at(fd, 0, head, buf.data());
            buf.resize(static_cast<size_t>(got));
            if (is_gzip(buf.data(), got)) {
                if (len > head) {   // the whole compressed file, to decompress in memory
                    buf.resize(static_cast<size_t>(len));
                    // The second resize trims buf to what was really read, so a short read reaches
                    // zlib as a shorter stream and not as one padded with zeros.
                    buf.resize(static_cast<size_t>(head + read_at(fd, head, len - head, buf.data() + head)));
                }
                ::close(fd);
                // Moved out of f->image so that the compressed bytes do not live on in f.
                std::vector<char> gz = std::move(buf);
                buf = std::vector<char>();
                if (!gunzip_into(f, gz.data(), static_cast<int64_t>(gz.size()), max_bytes, err)) return false;
                gz = std::vector<char>();   // the compressed bytes freed before the file is listed and read
                return finish_gunzipped(f, lean, err);
            }
            ::close(fd);
            if (len < ZOR_TAG_HEADER_BYTES || !starts_fiff(buf.data(), got)) return not_fiff(file, err);
            ZorSource src;
            // The bytes in buf serve as the source only if they are the whole file. After a
            // header-only or short read, buf is released and the file is opened again through src.
            if (got == len) {
                src.set_memory(buf.data(), len, file);
            } else {
                buf = std::vector<char>();
                if (!src.open_file(file, err)) return false;
            }
            return finish(f, src, lean, err);
        }
        return zor_OpenFail(err, "zor:fileNotFound", file, "no such file (%s)", file.c_str());
    });
}

ZorValue zor_OpenTakeValue(ZorOpenFile *f) {
    const ZorTagTable &t = f->table;
    // The slots below are filled by position, so their order must match this list of names.
    ZorValue v = ZorValue::record(
        {"file", "len", "mem", "B", "kind", "type", "size", "next", "fpos", "bpos", "cut", "tail", "blk", "owner"});
    auto row = [](const auto &x) { return ZorValue::row(std::vector<double>(x.begin(), x.end())); };
    int j = 0;
    v.slot(0, j++) = ZorValue::str(t.file);
    v.slot(0, j++) = ZorValue::scalar(static_cast<double>(t.len));
    // Only decompressed bytes are handed over; for a plain file the field is empty, even when
    // f->image holds all of it.
    v.slot(0, j++) = f->gzipped ? ZorValue::byte_row(std::move(f->mem)) : ZorValue::empty();
    v.slot(0, j++) = ZorValue::byte_row(std::move(f->kept));
    v.slot(0, j++) = row(t.kind);
    v.slot(0, j++) = row(t.type);
    v.slot(0, j++) = row(t.size);
    v.slot(0, j++) = row(f->next);
    v.slot(0, j++) = row(t.fpos);
    v.slot(0, j++) = row(t.bpos);
    v.slot(0, j++) = ZorValue::scalar(static_cast<double>(f->cut));
    v.slot(0, j++) = ZorValue::scalar(static_cast<double>(f->tail));
    ZorValue owner;
    // This call fills owner, so it must come before the line that moves owner into its slot.
    v.slot(0, j++) = zor_TreeValue(f->tree, &owner);
    v.slot(0, j++) = std::move(owner);
    // The vectors behind these pointers have been moved into v, so the table must not keep
    // referring to them.
    f->table.B = nullptr;
    f->table.nB = 0;
    f->table.mem = nullptr;
    f->table.nmem = 0;
    return v;
}
