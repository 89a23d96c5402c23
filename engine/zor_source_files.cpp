// Source estimates and labels (zor_source_files.h).
#include "zor_source_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "zor_bigendian.h"
#include "zor_open.h"
#include "zor_read_util.h"
#include "zor_text.h"

namespace {

// A file's first bytes are read once, up to this many: the headers and, in
// most files, the vertex numbers after them.
constexpr int64_t kHeadBytes = 4096;
// An .stc's values are read straight into the data array, about this many
// bytes at a time, and turned there while they are in the processor's
// cache.
constexpr int64_t kPiece = int64_t(256) << 10;

// A fault whose text holds a number written as the host's %d writes it.
bool fail_num(ZorEngineError *err, const char *id, const std::string &file, const char *before, double v,
              const char *after) {
    return zor_OpenFail(err, id, file, "%s%s%s", before, zor_decode::num_text(v).c_str(), after);
}

long long ll(int64_t v) { return static_cast<long long>(v); }

// A number as the host's %.9g writes it (NaN and Inf by name).
std::string g9(double v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Inf" : "-Inf";
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

bool ends(const std::string &s, const char *tail) {
    const size_t n = std::strlen(tail);
    return s.size() >= n && s.compare(s.size() - n, n, tail) == 0;
}

// Whether `path` names something that is not a folder (the host's exist(...,
// 'file') == 2).
bool is_file(const std::string &path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

// Opens `path` for reading; with `bytes`, reads it whole into them, and src
// then reads those.
bool open_plain(const std::string &path, ZorSource *src, std::vector<char> *bytes, ZorEngineError *err) {
    // Not opened when it is no regular file: a pipe without a writer would
    // wait for one.
    struct stat st;
    const bool there = ::stat(path.c_str(), &st) == 0;
    if (there && S_ISDIR(st.st_mode)) return zor_OpenFail(err, "zor:fileNotFound", path, "is a folder, not a file");
    if (there && !S_ISREG(st.st_mode)) return zor_OpenFail(err, "zor:fileNotFound", path, "is not a regular file");
    ZorEngineError ignored;
    if (!src->open_file(path, &ignored))
        return zor_OpenFail(err, "zor:fileNotFound", path, "no such file, or it cannot be opened for reading");
    const int64_t n = src->length();
    if (!bytes) return true;
    bytes->resize(static_cast<size_t>(n));
    const int64_t got = src->read(0, n, bytes->data());
    if (got != n)
        return zor_OpenFail(err, "zor:readFailed", path, "reading the file failed after %lld of %lld bytes", ll(got),
                            ll(n));
    src->set_memory(bytes->data(), n, path);
    return true;
}

bool read_failed(const ZorSource &src, ZorEngineError *err) {
    return zor_OpenFail(err, "zor:readFailed", src.name(), "reading the file failed");
}

float be_float(const char *p) {
    const uint32_t u = zor_LoadBE32(p);
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

uint32_t be24(const char *p) {
    const auto *q = reinterpret_cast<const unsigned char *>(p);
    return static_cast<uint32_t>(q[0]) << 16 | static_cast<uint32_t>(q[1]) << 8 | q[2];
}

// The bytes of a file from its start, read once (kHeadBytes at most).
struct Head {
    const char *p = nullptr;
    int64_t have = 0;
    std::vector<char> bytes, rest;
};

// n bytes at pos of src, from the head when they lie in it; null when a read
// gives fewer.
const char *head_at(const ZorSource &src, int64_t pos, int64_t n, Head &h) {
    if (!h.p) {
        h.have = std::min(src.length(), kHeadBytes);
        h.p = src.fetch(0, h.have, h.bytes);
        if (!h.p) return nullptr;
    }
    return pos + n <= h.have ? h.p + pos : src.fetch(pos, n, h.rest);
}

// The file's first `size` bytes (its header), or null with err set.
const char *header(const ZorSource &src, int64_t size, Head &head, ZorEngineError *err) {
    const int64_t n = src.length();
    if (n < size) {
        zor_OpenFail(err, "zor:truncated", src.name(), "the file ends after %lld bytes, inside its %lld-byte header",
                     ll(n), ll(size));
        return nullptr;
    }
    const char *p = head_at(src, 0, size, head);
    if (!p) read_failed(src, err);
    return p;
}

bool stc_head(const ZorSource &src, ZorStcHalf *h, ZorEngineError *err) {
    const int64_t n = src.length();
    const std::string &file = h->file;
    Head head;
    const char *p = header(src, 12, head, err);
    if (!p) return false;
    h->tmin = static_cast<double>(be_float(p)) / 1000;
    h->tstep = static_cast<double>(be_float(p + 4)) / 1000;
    const int64_t nv = zor_LoadBE32(p + 8);
    if (n < 16 + 4 * nv)
        return zor_OpenFail(err, "zor:truncated", file, "the file of %lld bytes ends inside its %lld vertex numbers",
                            ll(n), ll(nv));
    p = head_at(src, 12, 4 * nv + 4, head);
    if (!p) return read_failed(src, err);
    h->vertices.resize(static_cast<size_t>(nv));
    for (int64_t k = 0; k < nv; ++k)
        h->vertices[static_cast<size_t>(k)] = static_cast<double>(zor_LoadBE32(p + 4 * k)) + 1;
    const int64_t nt = zor_LoadBE32(p + 4 * nv);
    // The data words after the header, as MNE counts them (whole words): MNE
    // refuses a count that is not a whole number of nv x nt blocks, and reads
    // the first block.
    const int64_t words = n / 4 - 4 - nv;
    if (nv > 0) {
        if (nt == 0)
            return zor_OpenFail(err, "zor:badStructure", file, "the file has %lld vertices but no time points", ll(nv));
        if (nt > words / nv)
            return zor_OpenFail(err, "zor:truncated", file, "the file ends inside its data: %lld of %lld x %lld values",
                                ll(words), ll(nv), ll(nt));
        if (words % (nv * nt) != 0)
            return zor_OpenFail(err, "zor:badStructure", file,
                                "the file size (%lld bytes) does not fit %lld vertices x %lld times", ll(n), ll(nv),
                                ll(nt));
    }
    h->nv = nv;
    h->nt = nt;
    h->data_pos = 16 + 4 * nv;
    return true;
}

bool w_head(const ZorSource &src, ZorStcHalf *h, ZorEngineError *err) {
    const int64_t n = src.length();
    Head head;
    const char *p = header(src, 5, head, err);
    if (!p) return false;
    const int64_t nv = be24(p + 2);
    if (n < 5 + 7 * nv)
        return zor_OpenFail(err, "zor:truncated", h->file, "the file of %lld bytes ends inside its %lld records", ll(n),
                            ll(nv));
    if (5 + 7 * nv <= head.have) {
        h->records.assign(p + 5, p + 5 + 7 * nv);
    } else {
        h->records.resize(static_cast<size_t>(7 * nv));
        if (src.read(5, 7 * nv, h->records.data()) != 7 * nv) return read_failed(src, err);
    }
    h->vertices.resize(static_cast<size_t>(nv));
    for (int64_t k = 0; k < nv; ++k) h->vertices[static_cast<size_t>(k)] = be24(h->records.data() + 7 * k) + 1.0;
    h->nv = nv;
    h->nt = 1;
    h->tmin = 0;
    h->tstep = 1;
    return true;
}

bool increasing(const std::vector<double> &v) {
    for (size_t k = 1; k < v.size(); ++k)
        if (!(v[k] > v[k - 1])) return false;
    return true;
}

// The stable order that sorts v (v sorted with it); a repeated vertex is
// zor:badStructure naming `file` and the vertex as the file stores it (v
// minus `base`).
bool sort_unique(std::vector<double> *v, double base, std::vector<int64_t> *order, const std::string &file,
                 ZorEngineError *err) {
    order->resize(v->size());
    std::iota(order->begin(), order->end(), int64_t(0));
    std::stable_sort(order->begin(), order->end(),
                     [v](int64_t a, int64_t b) { return (*v)[static_cast<size_t>(a)] < (*v)[static_cast<size_t>(b)]; });
    std::vector<double> sorted(v->size());
    for (size_t k = 0; k < v->size(); ++k) sorted[k] = (*v)[static_cast<size_t>((*order)[k])];
    for (size_t k = 1; k < sorted.size(); ++k)
        if (sorted[k] == sorted[k - 1])
            return fail_num(err, "zor:badStructure", file, "vertex ", sorted[k] - base, " appears more than once");
    *v = std::move(sorted);
    return true;
}

// The values of an .stc half (nv x nt from data_pos) into rows row0 ..
// row0 + nv - 1 of out, whose columns are ld long: each column of the half
// read straight into its place (columns of about kPiece bytes at a time;
// one piece where the half's columns follow each other in out), then
// turned in place.
bool stc_values(const ZorSource &src, const ZorStcHalf &h, float *out, int64_t ld, int64_t row0, ZorEngineError *err) {
    if (h.nv == 0) return true;
    const int64_t column = 4 * h.nv;
    const int64_t batch = std::max<int64_t>(1, std::min(kPiece / column, h.nt));
    const bool whole = ld == h.nv;
    std::vector<char *> dst(static_cast<size_t>(whole ? 1 : batch));
    std::vector<int64_t> len(dst.size(), column);
    for (int64_t c0 = 0; c0 < h.nt; c0 += batch) {
        const int64_t m = std::min(batch, h.nt - c0), places = whole ? 1 : m;
        for (int64_t j = 0; j < places; ++j)
            dst[static_cast<size_t>(j)] = reinterpret_cast<char *>(out + (c0 + j) * ld + row0);
        if (whole) len[0] = m * column;
        if (src.read_scattered(h.data_pos + c0 * column, dst.data(), len.data(), places) != m * column)
            return read_failed(src, err);
        for (int64_t j = 0; j < m; ++j) {
            float *col = out + (c0 + j) * ld + row0;
            zor_SwapBytes32(col, col, static_cast<size_t>(h.nv));
        }
    }
    return true;
}

}  // namespace

// ---- Source estimates --------------------------------------------------------

bool zor_StcHead(const ZorSource &src, bool w, ZorStcHalf *h, ZorEngineError *err) {
    h->file = src.name();
    h->w = w;
    return w ? w_head(src, h, err) : stc_head(src, h, err);
}

bool zor_StcCheck(ZorStc *s, ZorEngineError *err) {
    ZorStcHalf &a = s->half[0];
    s->order.clear();
    if (s->count == 1) {
        if (a.w) a.tstep = 0;
        if (!increasing(a.vertices)) {
            // MNE refuses a volume estimate whose vertices are not increasing.
            std::vector<double> v = a.vertices;
            std::vector<int64_t> order;
            if (!sort_unique(&v, 1, &order, a.file, err)) return false;
            return zor_OpenFail(err, "zor:badStructure", a.file,
                                "the vertex numbers of a volume estimate are not increasing");
        }
        s->nrows = a.nv;
        s->ncols = a.nt;
        s->tmin = a.tmin;
        s->tstep = a.tstep;
        return true;
    }
    ZorStcHalf &b = s->half[1];
    if (!a.w && !(a.tmin == b.tmin && a.tstep == b.tstep && a.nt == b.nt)) {
        const std::string fa = zor_EngineFileLabel(a.file), fb = zor_EngineFileLabel(b.file);
        return zor_OpenFail(
            err, "zor:badStructure", b.file,
            "the hemispheres disagree: %s has %lld times from %s s every %s s, %s %lld times from %s s every %s s",
            fa.c_str(), ll(a.nt), g9(a.tmin).c_str(), g9(a.tstep).c_str(), fb.c_str(), ll(b.nt), g9(b.tmin).c_str(),
            g9(b.tstep).c_str());
    }
    s->nrows = a.nv + b.nv;
    s->ncols = a.nt;
    s->tmin = a.tmin;
    s->tstep = a.tstep;
    // MNE sorts each hemisphere's vertices (and the data rows with them) when
    // they are not increasing.
    if (!increasing(a.vertices) || !increasing(b.vertices)) {
        std::vector<int64_t> oa, ob;
        if (!sort_unique(&a.vertices, 1, &oa, a.file, err) || !sort_unique(&b.vertices, 1, &ob, b.file, err))
            return false;
        s->order = std::move(oa);
        for (int64_t r : ob) s->order.push_back(a.nv + r);
    }
    return true;
}

bool zor_StcData(const ZorStc &s, const ZorSource *srcs, float *out, ZorEngineError *err) {
    int64_t row0 = 0;
    for (int k = 0; k < s.count; ++k) {
        const ZorStcHalf &h = s.half[k];
        if (h.w) {
            for (int64_t r = 0; r < h.nv; ++r) out[row0 + r] = be_float(h.records.data() + 7 * r + 3);
        } else if (!stc_values(srcs[k], h, out, s.nrows, row0, err)) {
            return false;
        }
        row0 += h.nv;
    }
    if (!s.order.empty()) {
        std::vector<float> column(static_cast<size_t>(s.nrows));
        for (int64_t c = 0; c < s.ncols; ++c) {
            float *col = out + c * s.nrows;
            for (int64_t r = 0; r < s.nrows; ++r) column[static_cast<size_t>(r)] = col[s.order[static_cast<size_t>(r)]];
            std::copy(column.begin(), column.end(), col);
        }
    }
    return true;
}

bool zor_StcFind(const std::string &name, std::vector<std::string> *files, bool *w, ZorEngineError *err) {
    files->clear();
    *w = false;
    std::string stem = name;
    bool w_named = false;
    if (is_file(name)) {
        // The name's ending, as read_source_estimate tells the kind by it.
        if (ends(name, "-vl.stc") || ends(name, "-vol.stc") || ends(name, "-vl.w") || ends(name, "-vol.w")) {
            *w = ends(name, ".w");
            files->push_back(name);
            return true;
        }
        if (ends(name, "-lh.stc") || ends(name, "-rh.stc")) {
            stem = name.substr(0, name.size() - 7);
        } else if (ends(name, "-lh.w") || ends(name, "-rh.w")) {
            w_named = true;
            stem = name.substr(0, name.size() - 5);
        } else if (ends(name, ".stc") || ends(name, ".w")) {
            const char *t = ends(name, ".w") ? ".w" : ".stc";
            return zor_OpenFail(
                err, "zor:badArgument", name,
                "a %s file name must end in -lh%s or -rh%s (a hemisphere), or -vl%s or -vol%s (a volume)", t, t, t, t,
                t);
        } else if (ends(name, ".h5")) {
            return zor_OpenFail(err, "zor:wrongKind", name, "an HDF5 source estimate: only .stc and .w files are read");
        } else {
            return zor_OpenFail(err, "zor:wrongKind", name, "not a source-estimate file name (.stc or .w)");
        }
    }
    const std::string halves[4] = {stem + "-lh.stc", stem + "-rh.stc", stem + "-lh.w", stem + "-rh.w"};
    const bool have_stc[2] = {is_file(halves[0]), is_file(halves[1])};
    if (have_stc[0] && have_stc[1] && !w_named) {
        files->assign(halves, halves + 2);
        return true;
    }
    const bool have_w[2] = {is_file(halves[2]), is_file(halves[3])};
    if (have_w[0] && have_w[1]) {
        *w = true;
        files->assign(halves + 2, halves + 4);
        return true;
    }
    if (is_file(stem + ".h5") || is_file(stem + "-stc.h5"))
        return zor_OpenFail(err, "zor:wrongKind", name, "an HDF5 source estimate: only .stc and .w files are read");
    const bool have[4] = {have_stc[0], have_stc[1], have_w[0], have_w[1]};
    for (int k = 0; k < 4; ++k)
        if (have[k])
            return zor_OpenFail(err, "zor:fileNotFound", name,
                                "a hemisphere is missing: %s is there without its other half",
                                zor_EngineFileLabel(halves[k]).c_str());
    return zor_OpenFail(err, "zor:fileNotFound", name,
                        "no source-estimate files (-lh.stc and -rh.stc, -lh.w and -rh.w)");
}

bool zor_StcOpenName(const std::string &name, ZorStcOpen *o, ZorEngineError *err) {
    std::vector<std::string> files;
    bool w = false;
    if (!zor_StcFind(name, &files, &w, err)) return false;
    ZorStc &s = o->stc;
    s.count = static_cast<int>(files.size());
    for (int k = 0; k < s.count; ++k) {
        const std::string &f = files[static_cast<size_t>(k)];
        if (!open_plain(f, &o->src[k], nullptr, err) || !zor_StcHead(o->src[k], w, &s.half[k], err)) return false;
    }
    return zor_StcCheck(&s, err);
}

// ---- Labels ------------------------------------------------------------------

bool zor_LabelName(const std::string &file, std::string *hemi, std::string *name, ZorEngineError *err) {
#ifdef _WIN32
    const size_t slash = file.find_last_of("/\\");
#else
    const size_t slash = file.find_last_of('/');
#endif
    const std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    const bool prefixed_lh = base.compare(0, 3, "lh.") == 0, prefixed_rh = base.compare(0, 3, "rh.") == 0;
    if (ends(base, "lh.label") || prefixed_lh) {
        *hemi = "lh";
    } else if (ends(base, "rh.label") || prefixed_rh) {
        *hemi = "rh";
    } else {
        return zor_OpenFail(
            err, "zor:badArgument", file,
            "cannot tell the hemisphere: the file name must end in lh.label or rh.label, or start with lh. or rh.");
    }
    std::string stem;
    if (prefixed_lh || prefixed_rh) {
        // MNE takes the name after the prefix, but then, for a name ending in
        // .label, the whole base name without .label (prefix kept).
        stem = ends(base, ".label") ? base.substr(0, base.size() - 6) : base.substr(3);
    } else {
        stem = base.size() > 9 ? base.substr(0, base.size() - 9) : std::string();
    }
    *name = stem + "-" + *hemi;
    return true;
}

namespace {

// White space as the count line's pattern takes it (\s).
bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The vertex count of the label's second line (an optional sign and digits
// between white space, as int() takes it), or false.
bool label_count(const char *p, int64_t n, double *nv) {
    int64_t a = 0, b = n;
    while (a < b && is_space(p[a])) ++a;
    while (b > a && is_space(p[b - 1])) --b;
    int64_t d = a;
    if (d < b && (p[d] == '+' || p[d] == '-')) ++d;
    if (d == b) return false;
    for (int64_t k = d; k < b; ++k)
        if (p[k] < '0' || p[k] > '9') return false;
    *nv = std::strtod(std::string(p + a, static_cast<size_t>(b - a)).c_str(), nullptr);
    return std::isfinite(*nv);
}

// The line as a message shows it: without the white space at its ends, a
// NUL character as \0 (a message ends at a NUL), cut after 200 characters.
std::string shown_line(const char *p, int64_t n) {
    int64_t a = 0, b = n;
    while (a < b && is_space(p[a])) ++a;
    while (b > a && is_space(p[b - 1])) --b;
    std::string s;
    for (int64_t k = a; k < b && s.size() < 200; ++k) s += p[k] == '\0' ? std::string("\\0") : std::string(1, p[k]);
    return b - a > 200 ? s + "..." : s;
}

}  // namespace

bool zor_LabelDecode(const std::string &file, const std::string &hemi, const std::string &name, const char *bytes,
                     int64_t n, ZorValue *label, ZorEngineError *err) {
    // Python reads the text with universal newlines: "\r\n" and a lone "\r"
    // end a line as "\n" does.
    std::vector<char> plain;
    if (n > 0 && std::memchr(bytes, '\r', static_cast<size_t>(n))) {
        plain.reserve(static_cast<size_t>(n));
        for (int64_t k = 0; k < n; ++k) {
            if (bytes[k] != '\r')
                plain.push_back(bytes[k]);
            else if (k + 1 < n && bytes[k + 1] == '\n')
                continue;
            else
                plain.push_back('\n');
        }
        bytes = plain.data();
        n = static_cast<int64_t>(plain.size());
    }
    const char *end = bytes + n;
    const char *br1 = n > 0 ? static_cast<const char *>(std::memchr(bytes, '\n', static_cast<size_t>(n))) : nullptr;
    if (!br1) return zor_OpenFail(err, "zor:truncated", file, "the file ends inside its first line (the comment)");
    const std::string comment = br1 - bytes > 1 ? std::string(bytes + 1, br1) : std::string();
    const char *line = br1 + 1;
    const char *br2 = static_cast<const char *>(std::memchr(line, '\n', static_cast<size_t>(end - line)));
    const char *line_end = br2 ? br2 : end;
    const char *rest = br2 ? br2 + 1 : end;
    double nv = 0;
    if (!label_count(line, line_end - line, &nv) || nv < 0)
        return zor_OpenFail(err, "zor:badStructure", file, "the second line holds no vertex count: '%s'",
                            shown_line(line, line_end - line).c_str());
    // The rows: one a line, five numbers each, read as float() reads them
    // (MNE refuses a line of another count and rows past the count; it
    // would leave rows missing unset).
    const int64_t nrest = end - rest;
    const ZorTextCounts counts = zor_TextCount(rest, nrest);
    std::vector<double> data(static_cast<size_t>(counts.fields)), per_line(static_cast<size_t>(counts.lines), 0.0);
    const int64_t bad = zor_TextNumbers(rest, nrest, data.data(), per_line.data());
    const int64_t rows = counts.lines;
    if (rows < nv)
        return fail_num(err, "zor:truncated", file, ("the file holds " + std::to_string(rows) + " of its ").c_str(), nv,
                        " rows");
    if (rows > nv)
        return fail_num(err, "zor:badStructure", file,
                        ("the file holds " + std::to_string(rows) + " rows where its count says ").c_str(), nv, "");
    if (bad > 0) {
        double sum = 0;
        int64_t r = 0;
        for (; r + 1 < rows; ++r) {
            sum += per_line[static_cast<size_t>(r)];
            if (sum >= static_cast<double>(bad)) break;
        }
        return zor_OpenFail(err, "zor:badStructure", file, "row %lld holds a field that is not a number", ll(r + 1));
    }
    for (int64_t r = 0; r < rows; ++r)
        if (per_line[static_cast<size_t>(r)] != 5)
            return zor_OpenFail(err, "zor:badStructure", file,
                                "row %lld holds %lld fields, not the five numbers of a row", ll(r + 1),
                                ll(static_cast<int64_t>(per_line[static_cast<size_t>(r)])));
    std::vector<double> vertices(static_cast<size_t>(rows));
    bool negative = false, infinite = false;
    double least = 0;
    for (int64_t r = 0; r < rows; ++r) {
        const double v = std::trunc(data[static_cast<size_t>(5 * r)]);
        vertices[static_cast<size_t>(r)] = v;
        if (v < 0 && (!negative || v < least)) {
            least = v;
            negative = true;
        }
        if (!std::isfinite(v)) infinite = true;
    }
    if (negative) return fail_num(err, "zor:badStructure", file, "a vertex number is negative (", least, ")");
    if (infinite) return zor_OpenFail(err, "zor:badStructure", file, "a vertex number is not finite");
    std::vector<int64_t> order;
    if (!sort_unique(&vertices, 0, &order, file, err)) return false;
    std::vector<double> pos(static_cast<size_t>(3 * rows)), values(static_cast<size_t>(rows));
    for (int64_t i = 0; i < rows; ++i) {
        const double *row = data.data() + 5 * order[static_cast<size_t>(i)];
        for (int j = 0; j < 3; ++j) pos[static_cast<size_t>(i + rows * j)] = 1e-3 * row[1 + j];
        values[static_cast<size_t>(i)] = row[4];
        vertices[static_cast<size_t>(i)] += 1;
    }
    ZorValue v = ZorValue::record({"vertices", "pos", "values", "hemi", "comment", "name", "subject", "filename"});
    int j = 0;
    v.slot(0, j++) = ZorValue::matrix(rows, 1, std::move(vertices));
    v.slot(0, j++) = ZorValue::matrix(rows, 3, std::move(pos));
    v.slot(0, j++) = ZorValue::matrix(rows, 1, std::move(values));
    v.slot(0, j++) = ZorValue::str(hemi);
    v.slot(0, j++) = ZorValue::str(comment);
    v.slot(0, j++) = ZorValue::str(name);
    v.slot(0, j++) = ZorValue::no_text();
    v.slot(0, j++) = ZorValue::str(file);
    *label = std::move(v);
    return true;
}

bool zor_LabelRead(const std::string &file, ZorValue *label, ZorEngineError *err) {
    std::string hemi, name;
    if (!zor_LabelName(file, &hemi, &name, err)) return false;
    ZorSource src;
    std::vector<char> bytes;
    if (!open_plain(file, &src, &bytes, err)) return false;
    return zor_LabelDecode(file, hemi, name, bytes.data(), static_cast<int64_t>(bytes.size()), label, err);
}
