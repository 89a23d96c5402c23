#include "zor_engine_files.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <functional>
#include <zlib.h>

namespace {

// zor:writeFailed: "<file>: <what> (<the system's reason for errno e>)".
bool fail(ZorEngineError *err, const std::string &path, const std::string &what, int e) {
    std::string label = zor_EngineFileLabel(path);
    if (label.empty()) label = path;   // a folder named with a trailing slash, or "/"
    err->id = "zor:writeFailed";
    err->message = label + ": " + what + " (" + std::strerror(e) + ")";
    return false;
}

}  // namespace

bool zor_EngineLink(const std::string &from, const std::string &to, bool *made, ZorEngineError *err) {
    *made = false;
    struct stat st;
    if (::lstat(from.c_str(), &st) != 0) {
        if (errno == ENOENT) return true;   // no old file: nothing to keep
        return fail(err, from, "cannot be looked up", errno);
    }
    // linkat without AT_SYMLINK_FOLLOW links a symbolic link itself, on
    // every system (plain link follows it on some); it never replaces `to`.
    if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0)
        return fail(err, from, "cannot be given the second name " + zor_EngineFileLabel(to), errno);
    *made = true;
    return true;
}

bool zor_EngineSync(const std::string &path, ZorEngineError *err) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return fail(err, path, "cannot be opened to sync it to the disk", errno);
    struct stat st;
    const bool folder = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    int r;
    do {
        r = ::fsync(fd);
    } while (r != 0 && errno == EINTR);
    const int e = errno;
    ::close(fd);
    if (r == 0) return true;
    // A file system with no way to sync a folder says EINVAL (or that the
    // operation is unsupported): its names are as safe as it can make them.
    if (folder && (e == EINVAL || e == ENOTSUP || e == EOPNOTSUPP)) return true;
    return fail(err, path, "cannot be synced to the disk", e);
}

// ---- Putting written files in place ----------------------------------------

bool ZorWriteFaults::has(const char *step) const {
    const size_t n = std::strlen(step);
    if (n == 0) return false;
    size_t at = 0;
    while (at <= steps.size()) {
        size_t end = steps.find(',', at);
        if (end == std::string::npos) end = steps.size();
        if (end - at == n && steps.compare(at, n, step) == 0) return true;
        at = end + 1;
    }
    return false;
}

namespace {

const char *const kSimulated = "a failure simulated by ZOR_COMMIT_FAULT";

// zor:writeFailed "<file>: <what>" (file named by its base name).
bool fail_text(ZorEngineError *err, const std::string &file, const std::string &what) {
    err->id = "zor:writeFailed";
    err->message = zor_EngineFileLabel(file) + ": " + what;
    return false;
}

std::string folder_of(const std::string &file) {
    const size_t cut = file.find_last_of('/');
    if (cut == std::string::npos) return ".";
    if (cut == 0) return "/";
    return file.substr(0, cut);
}

int exchange(const std::string &a, const std::string &b) {
#if defined(__linux__) && defined(RENAME_EXCHANGE)
    return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE);
#else
    errno = ENOSYS;
    return -1;
#endif
}

// Whether a failed swap of names says the file system cannot swap them.
bool cannot_swap(int e) { return e == EINVAL || e == ENOSYS || e == ENOTSUP || e == EOPNOTSUPP || e == EXDEV; }

// How a file of the commit was put in place, so that it can be undone.
enum class Kept { kNotYet, kNoOld, kSwapped, kLinked, kMoved };

struct Placing {
    const ZorCommitFile *f;
    Kept kept = Kept::kNotYet;
    std::string old;   // the name that holds the old file once it is kept
};

void note(std::vector<std::string> *problems, const std::string &what, const char *why) {
    problems->push_back(what + " (" + why + ")");
}

bool remove_name(const std::string &name) { return ::unlink(name.c_str()) == 0 || errno == ENOENT; }

// Puts one file in place, keeping its old file; false with err set (the
// old file then still under its name, the new one under `ready`).
bool place(Placing *p, ZorEngineError *err) {
    const ZorCommitFile &f = *p->f;
    struct stat st;
    if (::lstat(f.file.c_str(), &st) != 0) {
        if (errno != ENOENT) return fail(err, f.file, "cannot be looked up", errno);
        if (f.faults.has("rename"))
            return fail_text(err, f.file, std::string("cannot rename the written file into place: ") + kSimulated);
        if (::rename(f.ready.c_str(), f.file.c_str()) != 0)
            return fail(err, f.file, "cannot rename the written file into place", errno);
        p->kept = Kept::kNoOld;
        return true;
    }
    const std::string second = f.ready + ".old";
    if (f.faults.has("keep"))
        return fail_text(err, f.file, "cannot be given the second name " + zor_EngineFileLabel(second) + " (" +
                                          kSimulated + ")");
    if (f.faults.has("rename"))
        return fail_text(err, f.file, std::string("cannot rename the written file into place: ") + kSimulated);
    // One step: the new file takes the name, the old one lies under `ready`.
    if (!f.faults.has("exchange")) {
        if (exchange(f.ready, f.file) == 0) {
            p->kept = Kept::kSwapped;
            p->old = f.ready;
            return true;
        }
        if (!cannot_swap(errno)) return fail(err, f.file, "cannot rename the written file into place", errno);
    }
    // A second name, then the new file renamed over the old one.
    int e = EPERM;
    if (!f.faults.has("protected")) {
        if (::linkat(AT_FDCWD, f.file.c_str(), AT_FDCWD, second.c_str(), 0) == 0) {
            p->kept = Kept::kLinked;
            p->old = second;
            if (::rename(f.ready.c_str(), f.file.c_str()) == 0) return true;
            const int r = errno;
            remove_name(second);
            p->kept = Kept::kNotYet;
            return fail(err, f.file, "cannot rename the written file into place", r);
        }
        e = errno;
    }
    if (e != EPERM && e != EACCES)
        return fail(err, f.file, "cannot be given the second name " + zor_EngineFileLabel(second), e);
    // No hard link to this file: the old file renamed away just before.
    if (::rename(f.file.c_str(), second.c_str()) != 0)
        return fail(err, f.file, "cannot be given the second name " + zor_EngineFileLabel(second), errno);
    if (::rename(f.ready.c_str(), f.file.c_str()) != 0) {
        const int r = errno;
        if (::rename(second.c_str(), f.file.c_str()) != 0) {
            p->kept = Kept::kMoved;   // the old file is under its second name: undone with the rest
            p->old = second;
        }
        return fail(err, f.file, "cannot rename the written file into place", r);
    }
    p->kept = Kept::kMoved;
    p->old = second;
    return true;
}

// Undoes a file put in place (or half put: kMoved with the new file still
// under `ready`), and removes what is left of its temporary file.
void undo(const Placing &p, std::vector<std::string> *problems) {
    const ZorCommitFile &f = *p.f;
    const bool refuse = f.faults.has("restore");
    switch (p.kept) {
        case Kept::kNoOld:
            if (!remove_name(f.file)) note(problems, "the new " + f.file + " is left in place", std::strerror(errno));
            break;
        case Kept::kSwapped:
            if (refuse || exchange(f.ready, f.file) != 0) {
                note(problems, "the old " + f.file + " is kept as " + p.old, refuse ? kSimulated : std::strerror(errno));
                return;   // the new file is in place, the old one under `ready`
            }
            break;
        case Kept::kLinked:
        case Kept::kMoved:
            if (refuse || ::rename(p.old.c_str(), f.file.c_str()) != 0) {
                note(problems, "the old " + f.file + " is kept as " + p.old, refuse ? kSimulated : std::strerror(errno));
                remove_name(f.ready);
                return;
            }
            break;
        case Kept::kNotYet:
            break;
    }
    if (!remove_name(f.ready)) note(problems, "the temporary file " + f.ready + " is left", std::strerror(errno));
}

}  // namespace

bool zor_EngineCommit(const std::vector<ZorCommitFile> &files, bool sync, std::string *left, ZorEngineError *err) {
    left->clear();
    std::vector<Placing> ps(files.size());
    for (size_t k = 0; k < files.size(); ++k) ps[k].f = &files[k];
    bool ok = true;
    if (sync) {
        for (const ZorCommitFile &f : files) {
            if (f.faults.has("sync")) ok = fail_text(err, f.file, "cannot sync " + f.ready + " to the disk (" + kSimulated + ")");
            else ok = zor_EngineSync(f.ready, err);
            if (!ok) break;
        }
    }
    for (size_t k = files.size(); ok && k-- > 0;) ok = place(&ps[k], err);
    if (ok && sync && !files.empty()) {
        const std::string folder = folder_of(files[0].file);
        if (files[0].faults.has("folder"))
            ok = fail_text(err, files[0].file, "cannot sync " + folder + " to the disk (" + kSimulated + ")");
        else if (!zor_EngineSync(folder, err)) {
            err->message = zor_EngineFileLabel(files[0].file) + ": " + err->message;
            ok = false;
        }
    }
    std::vector<std::string> problems;
    if (!ok) {
        // The first part first: it is what makes a split recording readable.
        for (const Placing &p : ps) undo(p, &problems);
        if (!problems.empty()) {
            err->message += "; the old files could not all be put back: ";
            for (size_t k = 0; k < problems.size(); ++k) err->message += (k ? "; " : "") + problems[k];
        }
        return false;
    }
    for (const Placing &p : ps) {
        if (p.kept != Kept::kNoOld && !remove_name(p.old))
            note(&problems, "the old " + p.f->file + " is left as " + p.old, std::strerror(errno));
    }
    for (size_t k = 0; k < problems.size(); ++k) *left += (k ? "; " : "") + problems[k];
    return true;
}

namespace {

// A name for a new hidden file beside `file`: .<name>.<token>.part, the
// token from the process, the time and a counter (made anew if taken).
std::string temp_name(const std::string &file) {
    static std::atomic<uint32_t> counter{0};
    struct timespec t;
    ::clock_gettime(CLOCK_REALTIME, &t);
    const unsigned long long mix = (static_cast<uint64_t>(t.tv_sec) * 1000000007ull) ^ static_cast<uint64_t>(t.tv_nsec) ^
                         (static_cast<uint64_t>(::getpid()) << 40) ^ (static_cast<uint64_t>(counter++) << 20);
    char token[32];
    std::snprintf(token, sizeof token, "%012llx", mix & 0xffffffffffffull);
    const std::string folder = folder_of(file);
    const size_t cut = file.find_last_of('/');
    const std::string base = cut == std::string::npos ? file : file.substr(cut + 1);
    return (folder == "/" ? "" : folder) + "/." + base + "." + token + ".part";
}

bool write_all(int fd, const uint8_t *bytes, int64_t n, int64_t *done) {
    *done = 0;
    while (*done < n) {
        const int64_t rest = n - *done;
        const ssize_t w = ::write(fd, bytes + *done, static_cast<size_t>(rest < (1 << 30) ? rest : (1 << 30)));
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = ENOSPC;
            return false;
        }
        *done += w;
    }
    return true;
}

}  // namespace

bool zor_EngineSave(const std::string &file, const uint8_t *bytes, int64_t n, bool overwrite, bool sync,
                    const ZorWriteFaults &faults, std::string *left, ZorEngineError *err) {
    return zor_EngineSave(file, std::vector<ZorBytes>{{bytes, n}}, overwrite, sync, faults, left, err);
}

bool zor_EngineSave(const std::string &file, const std::vector<ZorBytes> &pieces, bool overwrite, bool sync,
                    const ZorWriteFaults &faults, std::string *left, ZorEngineError *err) {
    int64_t n = 0;
    for (const ZorBytes &b : pieces) n += b.n;
    return zor_EngineSaveMade(
        file, n, false,
        [&pieces](const ZorByteSink &sink) {
            for (const ZorBytes &b : pieces)
                if (!sink(b.p, b.n)) return;
        },
        overwrite, sync, faults, left, err);
}

namespace {

// The temporary file as it is written: the bytes after write_limit fail as
// on a full disk.
struct DiskSink {
    int fd;
    int64_t limit;   // -1: none
    int64_t done = 0;
    bool ok = true, full = false;
    int error = 0;
    bool put(const uint8_t *p, int64_t n) {
        if (!ok) return false;
        int64_t take = n;
        if (limit >= 0 && n > limit - done) {
            take = limit - done;
            full = true;
        }
        int64_t wrote = 0;
        ok = write_all(fd, p, take, &wrote);
        if (!ok) error = errno;
        done += wrote;
        ok = ok && !full;
        return ok;
    }
};

// Bytes gzipped on their way to a disk sink (zlib counts in 32-bit words:
// the input goes in slices).
class GzipSink {
   public:
    explicit GzipSink(DiskSink *disk) : disk_(disk) {
        // 16 + the window bits: a gzip header and trailer around the stream.
        ready_ = deflateInit2(&zs_, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~GzipSink() {
        if (ready_) deflateEnd(&zs_);
    }
    GzipSink(const GzipSink &) = delete;
    GzipSink &operator=(const GzipSink &) = delete;
    bool ready() const { return ready_; }
    bool failed() const { return failed_; }
    bool put(const uint8_t *p, int64_t n) {
        const int64_t kSlice = int64_t(1) << 30;
        for (int64_t at = 0; at < n;) {
            const int64_t take = n - at < kSlice ? n - at : kSlice;
            zs_.next_in = const_cast<Bytef *>(p + at);
            zs_.avail_in = static_cast<uInt>(take);
            at += take;
            if (!pump(Z_NO_FLUSH)) return false;
        }
        return true;
    }
    bool finish() { return pump(Z_FINISH); }

   private:
    // Deflates what is given (all of it, and the end with Z_FINISH), the
    // compressed bytes going to the disk a chunk at a time.
    bool pump(int flush) {
        int rc = Z_OK;
        do {
            zs_.next_out = chunk_;
            zs_.avail_out = sizeof chunk_;
            rc = deflate(&zs_, flush);
            if (rc == Z_STREAM_ERROR) {
                failed_ = true;
                return false;
            }
            const int64_t have = static_cast<int64_t>(sizeof chunk_ - zs_.avail_out);
            if (have > 0 && !disk_->put(chunk_, have)) return false;
        } while (flush == Z_FINISH ? rc != Z_STREAM_END : zs_.avail_out == 0);
        return true;
    }
    DiskSink *disk_;
    z_stream zs_{};
    bool ready_ = false, failed_ = false;
    unsigned char chunk_[1 << 16];
};

}  // namespace

bool zor_EngineSaveMade(const std::string &file, int64_t n, bool gzip, const std::function<void(const ZorByteSink &)> &make,
                        bool overwrite, bool sync, const ZorWriteFaults &faults, std::string *left,
                        ZorEngineError *err) {
    left->clear();
    const std::string folder = folder_of(file);
    struct stat st;
    if (file.empty() || file.back() == '/' || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        err->id = "zor:badArgument";
        err->message = zor_EngineFileLabel(file) + ": the folder " + folder + " does not exist";
        return false;
    }
    if (::stat(file.c_str(), &st) == 0) {
        if (!overwrite) {
            err->id = "zor:fileExists";
            err->message = zor_EngineFileLabel(file) + ": the file exists; pass 'overwrite', true to replace it";
            return false;
        }
        if (S_ISDIR(st.st_mode)) {
            err->id = "zor:badArgument";
            err->message = zor_EngineFileLabel(file) + ": the name is a folder";
            return false;
        }
    }
    std::string tmp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        tmp = temp_name(file);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST && errno != EINTR) break;
    }
    if (fd < 0) return fail(err, file, "cannot create a file in " + folder, errno);
    DiskSink disk{fd, faults.write_limit};
    bool zipped = true;
    try {
        if (gzip) {
            GzipSink gz(&disk);
            if (!gz.ready()) {
                ::close(fd);
                ::unlink(tmp.c_str());
                *err = {"zor:outOfMemory", zor_EngineFileLabel(file) + ": no memory for zlib to compress the file"};
                return false;
            }
            make([&gz](const uint8_t *p, int64_t k) { return gz.put(p, k); });
            gz.finish();
            zipped = !gz.failed();
        } else {
            make([&disk](const uint8_t *p, int64_t k) { return disk.put(p, k); });
        }
    } catch (...) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw;
    }
    bool ok = disk.ok && zipped;
    if (::close(fd) != 0 && ok) {
        ok = false;
        fail(err, file, "closing the file failed (is the disk full?)", errno);
    } else if (!zipped) {
        fail_text(err, file, "zlib could not compress the file");
    } else if (disk.full) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "no space left on the device after %" PRId64 " bytes", disk.limit);
        ok = fail_text(err, file, buf);
    } else if (!disk.ok) {
        char buf[96];
        if (n >= 0 && !gzip) std::snprintf(buf, sizeof buf, "the write stopped after %" PRId64 " of %" PRId64 " bytes", disk.done, n);
        else std::snprintf(buf, sizeof buf, "the write stopped after %" PRId64 " bytes", disk.done);
        fail(err, file, buf, disk.error);
    }
    if (!ok) {
        ::unlink(tmp.c_str());
        return false;
    }
    return zor_EngineCommit({ZorCommitFile{tmp, file, faults}}, sync, left, err);
}

bool zor_EngineGzip(const uint8_t *bytes, int64_t n, std::vector<uint8_t> *out, ZorEngineError *err) {
    z_stream zs{};
    // 16 + the window bits: a gzip header and trailer around the stream.
    if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        *err = {"zor:outOfMemory", "no memory for zlib to compress the file"};
        return false;
    }
    out->clear();
    // zlib counts its buffers in 32-bit words: the input is fed in slices.
    const int64_t kSlice = int64_t(1) << 30;
    int64_t fed = 0;
    int rc = Z_OK;
    unsigned char chunk[1 << 16];
    do {
        if (zs.avail_in == 0 && fed < n) {
            const int64_t take = n - fed < kSlice ? n - fed : kSlice;
            zs.next_in = const_cast<Bytef *>(bytes + fed);
            zs.avail_in = static_cast<uInt>(take);
            fed += take;
        }
        zs.next_out = chunk;
        zs.avail_out = sizeof chunk;
        rc = deflate(&zs, fed == n && zs.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH);
        out->insert(out->end(), chunk, chunk + (sizeof chunk - zs.avail_out));
    } while (rc == Z_OK || rc == Z_BUF_ERROR);
    deflateEnd(&zs);
    if (rc != Z_STREAM_END) {
        *err = {"zor:writeFailed", "zlib could not compress the file"};
        return false;
    }
    return true;
}
