#include "zor_readers.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

#include "zor_bigendian.h"
#include "zor_checks.h"
#include "zor_info_kinds.h"

// ---- The registry ----------------------------------------------------------

bool zor_ReadEvents(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);   // zor_read_events.cpp
bool zor_ReadTrans(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);    // zor_read_trans.cpp
bool zor_ReadBem(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);      // zor_read_bem.cpp
bool zor_ReadSourceSpaces(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);   // zor_read_source_spaces.cpp
bool zor_ReadEvoked(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);   // zor_read_evoked.cpp
bool zor_ReadEpochs(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);   // zor_read_epochs.cpp
bool zor_ReadForward(const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);  // zor_read_forward.cpp

namespace {

const ZorReaderEntry kReaders[] = {
    // name     function        complete  lean
    {"events", zor_ReadEvents, true, false},
    {"trans", zor_ReadTrans, false, false},
    {"bem", zor_ReadBem, true, false},
    {"source_spaces", zor_ReadSourceSpaces, true, false},
    {"evoked", zor_ReadEvoked, true, false},
    {"epochs", zor_ReadEpochs, true, true},   // one part; the data matrix stays in the file
    {"forward", zor_ReadForward, true, true},
};

}  // namespace

const ZorReaderEntry *zor_FindReader(const std::string &what) {
    for (const ZorReaderEntry &r : kReaders)
        if (what == r.name) return &r;
    return nullptr;
}

const ZorReaderEntry *zor_ReaderTable(size_t *count) {
    *count = sizeof kReaders / sizeof kReaders[0];
    return kReaders;
}

bool zor_LoadOpened(const ZorReaderEntry &r, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    try {
        if (r.complete) {
            const std::string missing = zor_CheckMissing(f.table, f.tree, f.cut, f.tail);
            if (!missing.empty()) return zor_ReaderFail(f, err, "zor:truncated", "%s", missing.c_str());
        }
        return r.read(f, out, err);
    } catch (const std::bad_alloc &) {
        return zor_ReaderFail(f, err, "zor:outOfMemory", "what the file holds does not fit in memory");
    }
}

bool zor_Load(const std::string &what, const std::string &name, int64_t max_bytes, ZorLoad *out,
              ZorEngineError *err) {
    const ZorReaderEntry *r = zor_FindReader(what);
    if (!r) {
        std::string names;
        const size_t n = sizeof kReaders / sizeof kReaders[0];
        for (size_t k = 0; k < n; ++k) names += std::string(k == 0 ? "" : k + 1 == n ? " or " : ", ") + kReaders[k].name;
        *err = {"zor:badArgument", "unknown reader '" + what + "' (" + names + ")"};
        return false;
    }
    ZorOpenFile f;
    return zor_OpenPath(name, r->lean, max_bytes, &f, err) && zor_LoadOpened(*r, f, out, err);
}

ZorValue ZorLoad::warnings_value() const {
    ZorValue c;
    c.kind = ZorValue::kCell;
    const int64_t n = static_cast<int64_t>(warnings.size());
    c.dims = {n, 2};
    c.elems.resize(static_cast<size_t>(2 * n));
    for (int64_t k = 0; k < n; ++k) {   // column-major: the ids, then the texts
        c.elems[static_cast<size_t>(k)] = ZorValue::str(warnings[static_cast<size_t>(k)].first);
        c.elems[static_cast<size_t>(n + k)] = ZorValue::str(warnings[static_cast<size_t>(k)].second);
    }
    return c;
}

// ---- Helpers ---------------------------------------------------------------

bool zor_ReaderFail(const ZorOpenFile &f, ZorEngineError *err, const char *id, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    zor_OpenFailV(err, id, f.table.file, fmt, ap);
    va_end(ap);
    return false;
}

bool zor_ReaderCutOk(const ZorOpenFile &f, bool whole, const char *what, ZorLoad *out, ZorEngineError *err) {
    const std::string missing = zor_CheckMissing(f.table, f.tree, f.cut, f.tail);
    if (missing.empty()) return true;
    if (!whole) return zor_ReaderFail(f, err, "zor:truncated", "%s", missing.c_str());
    out->warn("zor:truncated", "the file is cut short (" + missing + "): " + what);
    return true;
}

std::vector<int64_t> zor_ReaderBlocks(const ZorOpenFile &f, int32_t kind) {
    std::vector<int64_t> out;
    for (int64_t b = 0; b < f.tree.nblocks(); ++b)
        if (f.tree.kind[static_cast<size_t>(b)] == kind) out.push_back(b);
    return out;
}

std::vector<int64_t> zor_ReaderOwnTags(const ZorOpenFile &f, int64_t b) {
    const ZorTree &T = f.tree;
    std::vector<int64_t> out;
    int64_t lo = 0, hi = f.table.ntags() - 1;
    if (b >= 0) {
        lo = T.first[static_cast<size_t>(b)] + 1;
        hi = T.last[static_cast<size_t>(b)] - (T.open[static_cast<size_t>(b)] ? 0 : 1);
    }
    for (int64_t i = lo; i <= hi; ++i) {
        int64_t x = T.owner[static_cast<size_t>(i)];
        if (x == b) {
            out.push_back(i);
            continue;
        }
        // A tag of a sub-block: the whole child of b that holds it is hopped over.
        while (x >= 0 && T.parent[static_cast<size_t>(x)] != b) x = T.parent[static_cast<size_t>(x)];
        if (x >= 0) i = T.last[static_cast<size_t>(x)];
    }
    return out;
}

int64_t zor_ReaderFirst(const ZorOpenFile &f, const std::vector<int64_t> &tags, int32_t k) {
    for (int64_t i : tags)
        if (f.table.kind[static_cast<size_t>(i)] == k) return i;
    return -1;
}

bool zor_ReaderPayload(const ZorOpenFile &f, int64_t i, std::vector<char> *scratch, const uint8_t **p,
                       ZorEngineError *err) {
    const ZorTagTable &t = f.table;
    const size_t k = static_cast<size_t>(i);
    const int64_t n = t.size[k], at = t.fpos[k] + 16;
    auto truncated = [&] {
        return zor_ReaderFail(f, err, "zor:truncated", "the file ends inside the tag of kind %d at byte %lld", t.kind[k],
                              static_cast<long long>(t.fpos[k]));
    };
    if (at + n > t.len) return truncated();
    if (t.bpos[k] >= 0) {
        *p = t.B + t.bpos[k] + 16;
        return true;
    }
    if (t.mem) {
        if (at + n > t.nmem) return truncated();
        *p = t.mem + at;
        return true;
    }
    ZorSource src;
    if (!src.open_file(t.file, err)) return false;
    scratch->resize(static_cast<size_t>(n));
    if (n > 0 && src.read(at, n, scratch->data()) != n) return truncated();
    *p = reinterpret_cast<const uint8_t *>(scratch->data());
    return true;
}

bool zor_ReaderNumbers(const ZorOpenFile &f, int64_t i, std::vector<double> *v, ZorEngineError *err) {
    using namespace zor_kind;
    const ZorTagTable &t = f.table;
    const size_t k = static_cast<size_t>(i);
    const int32_t ty = t.type[k];
    int w = 0;
    switch (ty) {
        case type::byte: w = 1; break;
        case type::short_: case type::ushort: case type::dau_pack16: w = 2; break;
        case type::int_: case type::float_: case type::julian: case type::uint: w = 4; break;
        case type::double_: w = 8; break;
        default:
            return zor_ReaderFail(f, err, "zor:badStructure", "the tag of kind %d at byte %lld has type %d, not a number",
                                  t.kind[k], static_cast<long long>(t.fpos[k]), ty);
    }
    std::vector<char> scratch;
    const uint8_t *p = nullptr;
    if (!zor_ReaderPayload(f, i, &scratch, &p, err)) return false;
    const int64_t n = t.size[k] / w;
    v->resize(static_cast<size_t>(n));
    double *o = v->data();
    for (int64_t j = 0; j < n; ++j) {
        const uint8_t *q = p + j * w;
        switch (ty) {
            case type::byte: o[j] = q[0]; break;
            case type::short_: case type::dau_pack16: o[j] = static_cast<int16_t>(zor_LoadBE16(q)); break;
            case type::ushort: o[j] = zor_LoadBE16(q); break;
            case type::int_: case type::julian: o[j] = static_cast<int32_t>(zor_LoadBE32(q)); break;
            case type::uint: o[j] = zor_LoadBE32(q); break;
            case type::float_: {
                const uint32_t u = zor_LoadBE32(q);
                float x;
                std::memcpy(&x, &u, 4);
                o[j] = x;
                break;
            }
            default: {
                const uint64_t u = zor_LoadBE64(q);
                std::memcpy(o + j, &u, 8);
            }
        }
    }
    return true;
}
