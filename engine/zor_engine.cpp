#include "zor_engine.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#include "zor_bigendian.h"
#include "zor_fiff_calib.h"
#include "zor_fiff_encode.h"
#include "zor_fiff_kinds.h"
#include "zor_fiff_stream.h"

// ---- Sources -------------------------------------------------------------

ZorSource::ZorSource(ZorSource &&o) noexcept
    : fd_(o.fd_), mem_(o.mem_), length_(o.length_), name_(std::move(o.name_)) {
    o.fd_ = -1;
}

ZorSource &ZorSource::operator=(ZorSource &&o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        mem_ = o.mem_;
        length_ = o.length_;
        name_ = std::move(o.name_);
        o.fd_ = -1;
    }
    return *this;
}

ZorSource::~ZorSource() {
    if (fd_ >= 0) ::close(fd_);
}

std::string zor_EngineFileLabel(const std::string &path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

namespace {

void fail(ZorEngineError *err, const char *fault, const std::string &file, const char *fmt, ...)
    __attribute__((format(printf, 4, 5)));

void fail(ZorEngineError *err, const char *fault, const std::string &file, const char *fmt, ...) {
    char text[512];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    err->id = std::string("zor:") + fault;
    err->message = zor_EngineFileLabel(file) + ": " + text;
}

}  // namespace

bool ZorSource::open_file(const std::string &path, ZorEngineError *err) {
    name_ = path;
    mem_ = nullptr;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail(err, "fileNotFound", path, "cannot be opened for reading (%s)", std::strerror(errno));
        return false;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        fail(err, "fileNotFound", path, "is not a regular file");
        return false;
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    length_ = static_cast<int64_t>(st.st_size);
    return true;
}

void ZorSource::set_memory(const char *bytes, int64_t n, const std::string &name) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    mem_ = bytes;
    length_ = n < 0 ? 0 : n;
    name_ = name;
}

int64_t ZorSource::read(int64_t pos, int64_t n, char *dst) const {
    if (pos < 0 || n <= 0 || pos >= length_) return 0;
    if (n > length_ - pos) n = length_ - pos;
    if (mem_) {
        std::memcpy(dst, mem_ + pos, static_cast<size_t>(n));
        return n;
    }
    int64_t got = 0;
    while (got < n) {
        ssize_t r = ::pread(fd_, dst + got, static_cast<size_t>(n - got), pos + got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += r;
    }
    return got;
}

int64_t ZorSource::read_scattered(int64_t pos, char *const *dst, const int64_t *len, int64_t count) const {
    int64_t got = 0, k = 0, done = 0;   // place k, of which `done` bytes are read
    if (mem_) {
        for (; k < count && pos + got < length_; ++k) {
            const int64_t m = std::min(len[k], length_ - pos - got);
            std::memcpy(dst[k], mem_ + pos + got, static_cast<size_t>(m));
            got += m;
        }
        return got;
    }
#ifdef IOV_MAX
    constexpr int64_t kMaxPlaces = IOV_MAX < 1024 ? IOV_MAX : 1024;
#else
    constexpr int64_t kMaxPlaces = 16;
#endif
    struct iovec iov[kMaxPlaces];
    while (k < count) {
        int c = 0;
        for (int64_t j = k; j < count && c < kMaxPlaces; ++j, ++c) {
            const int64_t skip = j == k ? done : 0;
            iov[c].iov_base = dst[j] + skip;
            iov[c].iov_len = static_cast<size_t>(len[j] - skip);
        }
        const ssize_t r = ::preadv(fd_, iov, c, pos + got);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        got += r;
        for (int64_t left = r; left > 0;) {
            const int64_t rest = len[k] - done;
            if (left < rest) {
                done += left;
                left = 0;
            } else {
                left -= rest;
                ++k;
                done = 0;
            }
        }
    }
    return got;
}

const char *ZorSource::fetch(int64_t pos, int64_t n, std::vector<char> &scratch) const {
    if (pos < 0 || n < 0 || pos > length_ || n > length_ - pos) return nullptr;
    if (mem_) return mem_ + pos;
    if (static_cast<int64_t>(scratch.size()) < n) scratch.resize(static_cast<size_t>(n));
    return read(pos, n, scratch.data()) == n ? scratch.data() : nullptr;
}

bool zor_EngineBytes(const ZorSource &src, int64_t pos, int64_t n, char *dst,
                     ZorEngineError *err) {
    if (pos < 0 || n < 0 || pos > src.length() || n > src.length() - pos) {
        fail(err, "truncated", src.name(),
             "bytes %lld to %lld are asked, but the file holds %lld bytes",
             static_cast<long long>(pos), static_cast<long long>(pos + n),
             static_cast<long long>(src.length()));
        return false;
    }
    if (n > 0 && src.read(pos, n, dst) != n) {
        fail(err, "truncated", src.name(), "the file ends before byte %lld (it was cut while open)",
             static_cast<long long>(pos + n));
        return false;
    }
    return true;
}

// ---- The scan ------------------------------------------------------------
//
// The file is read in windows and each window is listed by the module's tag
// walker. A window that ends inside a tag ends the walk there; the next
// window starts at the next tag, wherever it lies, so the payloads of data
// buffers (and of other large tags) are hopped over, never read. After such
// a hop the next window is small: in a recording of large buffers every
// window then holds one header.

namespace {

constexpr int64_t kWindow = 1 << 20;      // bytes of a first window
constexpr int64_t kMaxWindow = 16 << 20;  // windows grow by 4 up to this
constexpr int64_t kHopWindow = 1 << 12;   // the window after a hop
constexpr int64_t kHopMin = 1 << 16;      // a payload this large is hopped over
constexpr int32_t kListChunk = 4096;      // walker entries per call
constexpr int64_t kReadSlice = 2 << 20;   // a large window is read in slices side by side
constexpr int kReadThreads = 8;

// n bytes at pos into scratch (or a pointer into memory): a large window of
// a file is read in slices on several threads, all joined before return,
// since copying from the page cache is what a scan of small tags waits for.
const char *fetch_window(const ZorSource &src, int64_t pos, int64_t n, std::vector<char> &scratch) {
    if (src.memory() || n < 2 * kReadSlice) return src.fetch(pos, n, scratch);
    if (pos < 0 || n > src.length() - pos) return nullptr;
    if (static_cast<int64_t>(scratch.size()) < n) scratch.resize(static_cast<size_t>(n));
    const int64_t slices = (n + kReadSlice - 1) / kReadSlice;
    std::atomic<int64_t> next{0};
    std::atomic<bool> short_read{false};
    auto work = [&]() {
        for (;;) {
            int64_t k = next.fetch_add(1);
            if (k >= slices) break;
            int64_t a = k * kReadSlice, m = std::min(kReadSlice, n - a);
            if (src.read(pos + a, m, scratch.data() + a) != m) short_read = true;
        }
    };
    std::vector<std::thread> ts;
    try {
        for (int64_t t = 1; t < std::min<int64_t>(slices, kReadThreads); ++t) ts.emplace_back(work);
    } catch (const std::system_error &) {
    }
    work();
    for (std::thread &t : ts) t.join();
    return short_read ? nullptr : scratch.data();
}

}  // namespace

bool zor_EngineScan(const ZorSource &src, int64_t keep_max, ZorScan *out, ZorEngineError *err) {
    ZorScan s;
    const int64_t len = src.length();
    std::vector<char> scratch;
    int32_t kind[kListChunk], type[kListChunk], size[kListChunk], next[kListChunk];
    int64_t pos = 0;          // the next tag
    int64_t want = kWindow;
    try {
        while (pos < len) {
            if (len - pos < ZOR_TAG_HEADER_BYTES) {
                s.tail = len - pos;
                break;
            }
            int64_t n = std::min(want, len - pos);
            const char *w = fetch_window(src, pos, n, scratch);
            if (!w) {
                fail(err, "truncated", src.name(), "the file cannot be read at byte %lld",
                     static_cast<long long>(pos));
                return false;
            }
            ZorFiffWalk walk;
            int64_t local = 0;   // the walker's position, mirrored
            bool stop = false;
            bool hopped = false;
            while (!walk.ended && !stop) {
                int32_t m = zor_SetFiffList(w, n, static_cast<int32_t>(n), &walk, kind, type,
                                            size, next, kListChunk);
                if (m == 0) break;
                for (int32_t e = 0; e < m; ++e) {
                    int64_t at = pos + local;
                    if (size[e] < 0) {
                        fail(err, "badStructure", src.name(),
                             "the tag at byte %lld has a negative size (%d)",
                             static_cast<long long>(at), size[e]);
                        return false;
                    }
                    int64_t total = ZOR_TAG_HEADER_BYTES + static_cast<int64_t>(size[e]);
                    s.kind.push_back(kind[e]);
                    s.type.push_back(type[e]);
                    s.size.push_back(size[e]);
                    s.next.push_back(next[e]);
                    s.fpos.push_back(at);
                    if (at + total > len) {
                        // The end of the file cuts this payload short: the
                        // last tag listed.
                        s.bpos.push_back(-1);
                        s.cut = static_cast<int64_t>(s.kind.size());
                        stop = true;
                        break;
                    }
                    bool keep = kind[e] != zor_kind::tag::data_buffer && size[e] <= keep_max;
                    if (keep) {
                        s.bpos.push_back(static_cast<int64_t>(s.kept.size()));
                        size_t base = s.kept.size();
                        s.kept.resize(base + static_cast<size_t>(total));
                        if (local + total <= n) {
                            std::memcpy(s.kept.data() + base, w + local, static_cast<size_t>(total));
                        } else if (src.read(at, total, s.kept.data() + base) != total) {
                            fail(err, "truncated", src.name(),
                                 "the tag at byte %lld cannot be read whole",
                                 static_cast<long long>(at));
                            return false;
                        }
                    } else {
                        s.bpos.push_back(-1);
                    }
                    hopped = local + total > n && size[e] >= kHopMin;
                    local += total;
                }
            }
            if (stop) break;
            // The walk stops at the first tag whose header the window does
            // not hold whole, or after a tag that reaches the window's end.
            pos += local;
            if (hopped) want = kHopWindow;
            else want = want < kWindow ? kWindow : std::min(4 * want, kMaxWindow);
        }
    } catch (const std::bad_alloc &) {
        fail(err, "outOfMemory", src.name(), "the tag table does not fit in memory");
        return false;
    }
    *out = std::move(s);
    return true;
}

// ---- The read ------------------------------------------------------------

namespace {

constexpr int64_t kPieceBytes = 1 << 18;   // pieces of a buffer, so that threads share it
constexpr int64_t kGapBytes = 1 << 16;     // gaps read through rather than seeked over
constexpr int64_t kThreadBytes = 1 << 20;  // bytes a thread must have to be worth starting
constexpr int kMaxThreads = 8;
// The most one positioned read takes: the buffers of all threads together
// hold at most 4 MB beside the result, whatever the read's size (groups of
// 4 MB a thread made a whole read hold 32 MB more than its result, and
// reads of 512 KB are as fast).
constexpr int64_t kGroupBytes = (4 << 20) / kMaxThreads;
constexpr double kExact = 9007199254740992.0;  // 2^53

bool whole(double v, double lo, double hi) {
    return v >= lo && v <= hi && std::trunc(v) == v;
}

// The scratch buffer of the positioned reads, kept between calls so that a
// read of a small window does not fault in fresh pages each time. Only one
// of up to 1 MB is kept, from a read on one thread (a small window's), so
// that what stays allocated between calls is small whatever the reads were:
// it is memory the host's arrays cannot use. The buffers of a read on
// several threads are freed, for the host to use.
class ScratchPool {
   public:
    std::vector<char> take() {
        std::lock_guard<std::mutex> lock(m_);
        if (free_.empty()) return {};
        std::vector<char> v = std::move(free_.back());
        free_.pop_back();
        return v;
    }
    void give(std::vector<char> &&v) {
        std::lock_guard<std::mutex> lock(m_);
        if (free_.empty() && v.capacity() <= static_cast<size_t>(1 << 20))
            free_.push_back(std::move(v));
    }

   private:
    std::mutex m_;
    std::vector<std::vector<char>> free_;
};

ScratchPool &pool() {
    static ScratchPool p;
    return p;
}

// Runs task(k, scratch, err) for k = 0 .. ntasks - 1 on up to `threads`
// threads (0: as many as `bytes` in all pay for), each with a scratch buffer
// from the pool with room for `scratch_bytes`. The buffers are made here, on
// the calling thread, before any thread starts: a worker that allocates gets
// an arena of its own from the C library, whose freed pages stay resident
// after the read and cannot hold the host's arrays. A task that needs more
// than its buffer's room still grows it.
// The first task that fails (returns false, having filled err) stops the
// others; every thread is joined before this returns.
template <typename Task>
bool run_tasks(int64_t ntasks, int threads, int64_t bytes, int64_t scratch_bytes, const std::string &name,
               Task task, ZorEngineError *err) {
    int n = threads;
    if (n <= 0) {
        unsigned hw = std::thread::hardware_concurrency();
        n = static_cast<int>(std::min<int64_t>({hw ? hw : 1, kMaxThreads, bytes / kThreadBytes, ntasks}));
        if (n < 1) n = 1;
    }
    std::vector<std::vector<char>> scratch;
    try {
        scratch.resize(static_cast<size_t>(n));
        for (std::vector<char> &v : scratch) {
            v = pool().take();
            v.reserve(static_cast<size_t>(std::max<int64_t>(scratch_bytes, 0)));
        }
    } catch (const std::bad_alloc &) {
        for (std::vector<char> &v : scratch) pool().give(std::move(v));
        fail(err, "outOfMemory", name, "no memory for the read's buffers");
        return false;
    }
    std::atomic<int64_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex m;
    ZorEngineError first;
    auto work = [&](std::vector<char> &mine_scratch) {
        ZorEngineError mine;
        bool ok = true;
        try {
            while (ok && !failed.load(std::memory_order_relaxed)) {
                int64_t k = next.fetch_add(1);
                if (k >= ntasks) break;
                ok = task(k, mine_scratch, &mine);
            }
        } catch (const std::bad_alloc &) {
            ok = false;
            fail(&mine, "outOfMemory", name, "no memory for the read's buffers");
        }
        if (!ok) {
            std::lock_guard<std::mutex> lock(m);
            if (!failed.exchange(true)) first = mine;
        }
    };
    std::vector<std::thread> ts;
    try {
        ts.reserve(static_cast<size_t>(n));
        for (int t = 1; t < n; ++t) ts.emplace_back(work, std::ref(scratch[static_cast<size_t>(t)]));
    } catch (const std::system_error &) {
        // Fewer threads than asked: the ones started and this one do it all.
    } catch (const std::bad_alloc &) {
    }
    work(scratch[0]);
    for (std::thread &t : ts) t.join();
    if (n == 1) pool().give(std::move(scratch[0]));
    if (failed.load()) {
        *err = first;
        return false;
    }
    return true;
}

// Marks the groups of an all-channel plan that are read in place: their
// bytes put at the end of the result's own columns for them and turned into
// doubles there, front to back, so that no buffer beside the result holds
// them (the kernel reads every value before it writes over it; see
// zor_fiff_calib.h). That holds for a group of a file whose pieces fill its
// columns one after another (no skip between them) and whose every piece's
// bytes end at or after its doubles: stored values narrower than doubles
// leave room for the headers between the buffers; doubles, only a group
// without gaps.
void mark_in_place(const std::vector<const ZorSource *> &sources, ZorReadPlan *plan) {
    if (!plan->all_channels) return;
    const int64_t column_bytes = plan->nchan * static_cast<int64_t>(sizeof(double));
    for (ZorReadPlan::Group &g : plan->groups) {
        const ZorReadPlan::Piece &f = plan->pieces[g.first_piece];
        if (sources[f.source]->memory()) continue;
        const ZorReadPlan::Piece &l = plan->pieces[g.end_piece - 1];
        const int64_t region = column_bytes * (l.column + l.nsamp - f.column);
        // Where the group's bytes start in its columns (inside them when the
        // first piece passes: its doubles are as wide as its values or wider).
        const int64_t lead = region - g.bytes;
        bool ok = true;
        for (int64_t i = g.first_piece; ok && i < g.end_piece; ++i) {
            const ZorReadPlan::Piece &pc = plan->pieces[i];
            const int64_t stride = plan->nchan * zor_SampleWidth(static_cast<ZorSampleType>(pc.type));
            if (i > g.first_piece) {
                const ZorReadPlan::Piece &prev = plan->pieces[i - 1];
                ok = pc.column == prev.column + prev.nsamp;
            }
            ok = ok && lead + (pc.pos - g.pos) + pc.nsamp * stride >=
                           column_bytes * (pc.column - f.column + pc.nsamp);
        }
        g.in_place = ok;
    }
}

}  // namespace

bool zor_EnginePlanRead(const std::vector<const ZorSource *> &sources, const ZorReadRequest &req,
                        ZorReadPlan *plan, ZorEngineError *err) {
    const std::string first_name = sources.empty() ? std::string("fiff_engine") : sources[0]->name();
    ZorReadPlan p;
    if (!(req.nchan >= 1 && req.nchan <= INT32_MAX)) {
        fail(err, "badArgument", first_name, "the number of channels (%lld) must be 1 or more",
             static_cast<long long>(req.nchan));
        return false;
    }
    p.nchan = req.nchan;
    p.all_channels = req.picks.empty();
    p.npick = p.all_channels ? req.nchan : static_cast<int64_t>(req.picks.size());
    for (int32_t c : req.picks)
        if (c < 0 || c >= req.nchan) {
            fail(err, "badArgument", first_name, "channel %d is not a channel of the file (1 to %lld)",
                 c + 1, static_cast<long long>(req.nchan));
            return false;
        }
    if (req.ncals != p.npick || !req.cals) {
        fail(err, "badArgument", first_name, "%lld calibrations are given for %lld channels",
             static_cast<long long>(req.ncals), static_cast<long long>(p.npick));
        return false;
    }
    if (!(req.start >= 0 && req.start <= req.stop)) {
        fail(err, "badArgument", first_name, "samples %lld to %lld are in the wrong order",
             static_cast<long long>(req.start), static_cast<long long>(req.stop));
        return false;
    }
    p.ncols = req.stop - req.start;
    // Picks 1 .. nchan in order read as all channels.
    if (!p.all_channels && p.npick == req.nchan) {
        bool in_order = true;
        for (int64_t r = 0; r < p.npick && in_order; ++r) in_order = req.picks[r] == r;
        p.all_channels = in_order;
    }
    if (!p.all_channels) p.picks = req.picks;
    p.cals.assign(req.cals, req.cals + req.ncals);

    // The first segment that ends after `start`: the table is in sample
    // order, so a binary search on first + n finds it. (A table out of order
    // reads zeros where its entries are missed, never outside a range.)
    auto field = [&](int64_t k, int f) { return req.seg[f][k * req.seg_stride]; };
    int64_t lo = 0, hi = req.nseg;
    while (lo < hi) {
        int64_t mid = lo + (hi - lo) / 2;
        double end = field(mid, ZOR_SEG_FIRST) + field(mid, ZOR_SEG_N);
        if (end <= static_cast<double>(req.start)) lo = mid + 1;
        else hi = mid;
    }
    int64_t covered = 0;
    try {
        for (int64_t k = lo; k < req.nseg; ++k) {
            double first = field(k, ZOR_SEG_FIRST), n = field(k, ZOR_SEG_N);
            double have = field(k, ZOR_SEG_HAVE), pos = field(k, ZOR_SEG_POS);
            if (!whole(first, -kExact, kExact) || !whole(n, 0, kExact)) {
                fail(err, "badArgument", first_name, "entry %lld of the segment table is not a sample range",
                     static_cast<long long>(k + 1));
                return false;
            }
            if (first >= static_cast<double>(req.stop)) break;
            if (first + n <= static_cast<double>(req.start) || n == 0) continue;
            if (!(pos >= 0)) continue;   // a skip: zeros
            double type = field(k, ZOR_SEG_TYPE), width = field(k, ZOR_SEG_WIDTH);
            double part = field(k, ZOR_SEG_PART);
            ZorSampleType st;
            if (!whole(type, 0, INT32_MAX) || !zor_SampleTypeOfFiff(static_cast<int32_t>(type), &st) ||
                width != zor_SampleWidth(st)) {
                fail(err, "unsupportedType", first_name,
                     "entry %lld of the segment table has type %g of width %g, not int16, int32, float or double",
                     static_cast<long long>(k + 1), type, width);
                return false;
            }
            if (!whole(part, 1, static_cast<double>(sources.size()))) {
                fail(err, "badArgument", first_name, "entry %lld of the segment table names part %g of %zu",
                     static_cast<long long>(k + 1), part, sources.size());
                return false;
            }
            const ZorSource &src = *sources[static_cast<size_t>(part) - 1];
            if (!whole(have, 0, n) || !whole(pos, 0, kExact)) {
                fail(err, "badArgument", src.name(), "entry %lld of the segment table has a bad position or count",
                     static_cast<long long>(k + 1));
                return false;
            }
            int64_t ifirst = static_cast<int64_t>(first);
            int64_t a = std::max<int64_t>(req.start - ifirst, 0);
            int64_t b = std::min<int64_t>(req.stop - ifirst, static_cast<int64_t>(n));
            int64_t stride = req.nchan * zor_SampleWidth(st);   // bytes per sample
            int64_t ipos = static_cast<int64_t>(pos);
            int64_t room = ipos <= src.length() ? (src.length() - ipos) / stride : 0;
            if (b > static_cast<int64_t>(have) || b > room) {
                fail(err, "truncated", src.name(), "the file ends inside the data buffer at byte %lld",
                     static_cast<long long>(ipos - ZOR_TAG_HEADER_BYTES));
                return false;
            }
            // Pieces of at most kPieceBytes (at least one sample).
            int64_t per = std::max<int64_t>(1, kPieceBytes / stride);
            for (int64_t j = a; j < b; j += per) {
                int64_t m = std::min(per, b - j);
                ZorReadPlan::Piece pc;
                pc.source = static_cast<int32_t>(part) - 1;
                pc.type = st;
                pc.pos = ipos + j * stride;
                pc.nsamp = m;
                pc.column = ifirst + j - req.start;
                p.pieces.push_back(pc);
                p.bytes += m * stride;
            }
            covered += b - a;
        }
        // Groups: pieces of one source that follow each other in the file
        // with small gaps (the buffers' headers), up to a limit a read that
        // leaves a group for each thread (kPieceBytes to kGroupBytes).
        const int64_t np = static_cast<int64_t>(p.pieces.size());
        const int64_t limit = std::min(kGroupBytes, std::max(kPieceBytes, p.bytes / (2 * kMaxThreads)));
        for (int64_t i = 0; i < np;) {
            const ZorReadPlan::Piece &f = p.pieces[i];
            int64_t stride = p.nchan * zor_SampleWidth(static_cast<ZorSampleType>(f.type));
            ZorReadPlan::Group g{i, i + 1, f.pos, f.nsamp * stride, false};
            int64_t j = i + 1;
            for (; j < np; ++j) {
                const ZorReadPlan::Piece &q = p.pieces[j];
                int64_t qs = p.nchan * zor_SampleWidth(static_cast<ZorSampleType>(q.type));
                int64_t end = g.pos + g.bytes;
                if (q.source != f.source || q.pos < end || q.pos - end > kGapBytes ||
                    q.pos + q.nsamp * qs - g.pos > limit)
                    break;
                g.bytes = q.pos + q.nsamp * qs - g.pos;
            }
            g.end_piece = j;
            p.groups.push_back(g);
            i = j;
        }
    } catch (const std::bad_alloc &) {
        fail(err, "outOfMemory", first_name, "the read's table does not fit in memory");
        return false;
    }
    p.covered = covered == p.ncols;
    mark_in_place(sources, &p);
    *plan = std::move(p);
    return true;
}

namespace {

// Runs the groups of a plan on up to `threads` threads: the bytes of each
// group fetched with one positioned read (into the result `out`, when given,
// for a group marked in_place, else into the thread's buffer), then piece(pc, bytes,
// local) for each of its pieces, `bytes` its first sample's, `local` a
// buffer of the group's own (for what a piece needs beside the result).
template <typename PieceFn>
bool run_groups(const std::vector<const ZorSource *> &sources, const ZorReadPlan &plan, int threads,
                PieceFn piece, ZorEngineError *err, double *out = nullptr) {
    auto task = [&](int64_t gi, std::vector<char> &scratch, ZorEngineError *e) {
        const ZorReadPlan::Group &g = plan.groups[gi];
        const ZorSource &src = *sources[plan.pieces[g.first_piece].source];
        const char *bytes;
        if (out && g.in_place) {
            const ZorReadPlan::Piece &l = plan.pieces[g.end_piece - 1];
            char *dst = reinterpret_cast<char *>(out + (l.column + l.nsamp) * plan.npick) - g.bytes;
            bytes = src.read(g.pos, g.bytes, dst) == g.bytes ? dst : nullptr;
        } else {
            bytes = src.fetch(g.pos, g.bytes, scratch);
        }
        if (!bytes) {
            fail(e, "truncated", src.name(), "the file ends before byte %lld (it was cut while open)",
                 static_cast<long long>(g.pos + g.bytes));
            return false;
        }
        std::vector<double> local;
        for (int64_t i = g.first_piece; i < g.end_piece; ++i) {
            const ZorReadPlan::Piece &pc = plan.pieces[i];
            piece(pc, bytes + (pc.pos - g.pos), local);
        }
        return true;
    };
    // The room each thread's buffer needs: the largest group of a file not
    // read in place (bytes already in memory are used where they are).
    int64_t most = 0;
    for (const ZorReadPlan::Group &g : plan.groups) {
        if (!sources[plan.pieces[g.first_piece].source]->memory() && !(out && g.in_place))
            most = std::max(most, g.bytes);
    }
    return run_tasks(static_cast<int64_t>(plan.groups.size()), threads, plan.bytes, most, sources[0]->name(),
                     task, err);
}

}  // namespace

bool zor_EngineRunRead(const std::vector<const ZorSource *> &sources, const ZorReadPlan &plan,
                       double *out, int threads, ZorEngineError *err) {
    if (plan.groups.empty() || plan.npick == 0) return true;
    const int32_t *picks = plan.all_channels ? nullptr : plan.picks.data();
    const int32_t nchan = static_cast<int32_t>(plan.nchan);
    const int32_t npick = static_cast<int32_t>(plan.npick);
    auto piece = [&](const ZorReadPlan::Piece &pc, const char *bytes, std::vector<double> &) {
        zor_SetCalibrated(static_cast<ZorSampleType>(pc.type), bytes, pc.nsamp, nchan, picks, plan.cals.data(),
                          npick, out + pc.column * plan.npick);
    };
    return run_groups(sources, plan, threads, piece, err, out);
}

bool zor_EngineRunMixedRead(const std::vector<const ZorSource *> &sources, const ZorReadPlan &plan,
                            const ZorMix &mix, double *out, int threads, ZorEngineError *err) {
    if (plan.groups.empty() || plan.npick == 0 || mix.nout == 0) return true;
    if (plan.npick != mix.nin) {
        fail(err, "internal", sources[0]->name(), "the read and its correction disagree on the channels read");
        return false;
    }
    const int32_t *picks = plan.all_channels ? nullptr : plan.picks.data();
    const int32_t nchan = static_cast<int32_t>(plan.nchan);
    const int32_t nin = static_cast<int32_t>(plan.npick);
    int64_t most = 0;   // the longest piece, in samples
    for (const ZorReadPlan::Piece &pc : plan.pieces) most = std::max(most, pc.nsamp);
    // Each piece's inputs calibrated into the group's buffer (then the mix's
    // scratch), mixed into the result.
    auto piece = [&](const ZorReadPlan::Piece &pc, const char *bytes, std::vector<double> &y) {
        if (y.empty()) y.resize(static_cast<size_t>(nin * most + zor_MixScratch(mix)));
        zor_SetCalibrated(static_cast<ZorSampleType>(pc.type), bytes, pc.nsamp, nchan, picks, plan.cals.data(),
                          nin, y.data());
        zor_MixApply(mix, y.data(), pc.nsamp, out + pc.column * mix.nout, y.data() + nin * most);
    };
    return run_groups(sources, plan, threads, piece, err);
}

// ---- Blocks ----------------------------------------------------------------

bool zor_EngineCheckBlocks(const ZorSource &src, const ZorBlocksRequest &req, ZorEngineError *err) {
    ZorSampleType st;
    if (!zor_SampleTypeOfFiff(req.fiff_type, &st)) {
        fail(err, "unsupportedType", src.name(), "the data are of type %d, not int16, int32, float or double",
             req.fiff_type);
        return false;
    }
    if (req.nblock < 0 || req.nrow < 1 || req.nrow > INT32_MAX || req.ncol < 0 || req.pos < 0 ||
        req.ncals != req.nrow || !req.cals) {
        fail(err, "badArgument", src.name(), "the data are %lld x %lld x %lld values with %lld calibrations",
             static_cast<long long>(req.nblock), static_cast<long long>(req.nrow),
             static_cast<long long>(req.ncol), static_cast<long long>(req.ncals));
        return false;
    }
    // The bytes, without overflow: each factor bounded by what the source holds.
    const int64_t w = zor_SampleWidth(st);
    const int64_t room = req.pos <= src.length() ? src.length() - req.pos : -1;
    bool fits = room >= 0;
    if (fits && req.nblock > 0 && req.ncol > 0) {
        fits = req.ncol <= room / (w * req.nrow) &&
               req.nblock <= room / (w * req.nrow * req.ncol);
    }
    if (!fits) {
        fail(err, "truncated", src.name(), "the file ends inside the data that begin at byte %lld",
             static_cast<long long>(req.pos));
        return false;
    }
    return true;
}

bool zor_EngineRunBlocks(const ZorSource &src, const ZorBlocksRequest &req, double *out, int threads,
                         ZorEngineError *err, const ZorMix *mix) {
    ZorSampleType st;
    zor_SampleTypeOfFiff(req.fiff_type, &st);
    const int64_t w = zor_SampleWidth(st);
    const int64_t per = req.nrow * req.ncol;   // values a block
    if (req.nblock == 0 || per == 0) return true;
    // Chunks of whole blocks, about kPieceBytes a read (at least one block).
    const int64_t chunk = std::max<int64_t>(1, kPieceBytes / (w * per));
    const int64_t nchunks = (req.nblock + chunk - 1) / chunk;
    auto task = [&](int64_t k, std::vector<char> &scratch, ZorEngineError *e) {
        int64_t b0 = k * chunk, nb = std::min(chunk, req.nblock - b0);
        const char *bytes = src.fetch(req.pos + w * per * b0, w * per * nb, scratch);
        if (!bytes) {
            fail(e, "truncated", src.name(), "the file ends inside the data (it was cut while open)");
            return false;
        }
        zor_SetCalibratedBlocks(st, bytes, nb, static_cast<int32_t>(req.nrow), req.ncol, req.cals,
                                out + per * b0);
        if (mix && mix->k > 0) {
            std::vector<double> work(static_cast<size_t>(zor_MixScratch(*mix)));
            zor_MixApply(*mix, out + per * b0, nb * req.ncol, out + per * b0, work.data());
        }
        return true;
    };
    return run_tasks(nchunks, threads, w * per * req.nblock, src.memory() ? 0 : w * per * chunk, src.name(), task,
                     err);
}

std::string zor_EngineOutOfRange(int64_t bad, int64_t nchan, int32_t type) {
    char buf[200];
    std::snprintf(buf, sizeof buf, "the value of channel %lld, column %lld does not fit the format '%s'",
                  static_cast<long long>(bad % nchan + 1), static_cast<long long>(bad / nchan + 1),
                  zor_EncodeFormatName(type));
    return buf;
}
