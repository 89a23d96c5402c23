/*
 * Maps the name of a kind of file to the function that decodes it, and runs that function on an
 * opened file. zor_Load looks the name up in the table, opens the file as the entry asks and
 * passes both to zor_LoadOpened, which checks for a cut file where the entry demands it and then
 * calls the reader. A reader may report failure by returning false with the error filled in or by
 * throwing; callers of zor_LoadOpened see thrown decoding faults and memory exhaustion as a false
 * return too. The helpers at the end give readers one way to fail and one way to accept a file cut
 * short.
 */
#include "zor_readers.h"

#include <cstdarg>
#include <new>

#include "zor_checks.h"

// ---- The registry ----------------------------------------------------------

using zor_decode::Reader;

// The table below takes the address of each of these, so they share one signature. A new reader
// needs a declaration here and a row there.
bool zor_ReadEvents(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);   // zor_read_events.cpp
bool zor_ReadTrans(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);    // zor_read_trans.cpp
bool zor_ReadProj(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);     // zor_read_proj.cpp
bool zor_ReadCov(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);      // zor_read_cov.cpp
bool zor_ReadBem(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);      // zor_read_bem.cpp
bool zor_ReadSourceSpaces(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);   // zor_read_source_spaces.cpp
bool zor_ReadEvoked(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);   // zor_read_evoked.cpp
bool zor_ReadEpochs(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);   // zor_read_epochs.cpp
bool zor_ReadForward(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);  // zor_read_forward.cpp
bool zor_ReadAnnotations(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);   // zor_read_annotations.cpp
bool zor_ReadDig(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);          // zor_read_dig.cpp
bool zor_ReadFiducials(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);    // zor_read_dig.cpp
bool zor_ReadMorphMap(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);     // zor_read_morph_map.cpp
bool zor_ReadBemSolution(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);  // zor_read_bem_solution.cpp
bool zor_ReadIca(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);      // zor_read_ica.cpp
bool zor_ReadInverse(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err);  // zor_read_inverse.cpp

namespace {

// With complete set, zor_LoadOpened refuses a cut file before the reader runs. The trans and proj
// readers have it off because they call zor_ReaderCutOk themselves and can still deliver what lies
// before the cut. The lean flag is passed on to zor_OpenPath.
const ZorReaderEntry kReaders[] = {
    // name     function        complete  lean
    {"events", zor_ReadEvents, true, false},
    {"trans", zor_ReadTrans, false, false},
    {"proj", zor_ReadProj, false, false},
    {"cov", zor_ReadCov, true, false},
    {"bem", zor_ReadBem, true, false},
    {"source_spaces", zor_ReadSourceSpaces, true, false},
    {"evoked", zor_ReadEvoked, true, false},
    {"epochs", zor_ReadEpochs, true, true},   // one part; the data matrix stays in the file
    {"forward", zor_ReadForward, true, true},
    {"annotations", zor_ReadAnnotations, true, false},
    {"dig", zor_ReadDig, true, false},
    {"fiducials", zor_ReadFiducials, true, false},
    {"morph_map", zor_ReadMorphMap, true, false},
    {"bem_solution", zor_ReadBemSolution, true, false},
    {"ica", zor_ReadIca, true, false},
    {"inverse", zor_ReadInverse, true, true},   // the eigenleads of a large one stay in the file
};

}  // namespace

// The match is exact, including case. The pointer leads into the static table, so it stays valid
// and must not be freed; an unknown name gives nullptr.
const ZorReaderEntry *zor_FindReader(const std::string &what) {
    for (const ZorReaderEntry &r : kReaders)
        if (what == r.name) return &r;
    return nullptr;
}

const ZorReaderEntry *zor_ReaderTable(size_t *count) {
    *count = sizeof kReaders / sizeof kReaders[0];
    return kReaders;
}

// On false, out may already hold a warning, since zor_ReaderCutOk adds it before the reader
// decodes; the return value decides whether out counts.
bool zor_LoadOpened(const ZorReaderEntry &r, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    try {
        if (r.complete) {
            const std::string missing = zor_CheckMissing(f.table, f.tree, f.cut, f.tail);
            // The text goes in as an argument, not as the format, so a percent sign in it is
            // printed as it stands.
            if (!missing.empty()) return zor_ReaderFail(f, err, "zor:truncated", "%s", missing.c_str());
        }
        Reader R(f.table, f.tree);
        return r.read(R, f, out, err);
    } catch (const zor_decode::Thrown &t) {
        *err = t.e;
        return false;
    } catch (const std::bad_alloc &) {
        return zor_ReaderFail(f, err, "zor:outOfMemory", "what the file holds does not fit in memory");
    }
}

bool zor_Load(const std::string &what, const std::string &name, int64_t max_bytes, ZorLoad *out,
              ZorEngineError *err) {
    // The lookup comes before opening because the entry says how to open, and an unknown name then
    // fails without touching the file.
    const ZorReaderEntry *r = zor_FindReader(what);
    if (!r) {
        std::string names;
        const size_t n = sizeof kReaders / sizeof kReaders[0];
        // Names are joined by commas, with "or" before the last, so the list ends in "ica or
        // inverse" and follows the table by itself.
        for (size_t k = 0; k < n; ++k) names += std::string(k == 0 ? "" : k + 1 == n ? " or " : ", ") + kReaders[k].name;
        *err = {"zor:badArgument", "unknown reader '" + what + "' (" + names + ")"};
        return false;
    }
    ZorOpenFile f;
    // The reader runs only if opening succeeded; otherwise err is left as zor_OpenPath filled it.
    return zor_OpenPath(name, r->lean, max_bytes, &f, err) && zor_LoadOpened(*r, f, out, err);
}

ZorValue ZorLoad::warnings_value() const {
    ZorValue c;
    c.kind = ZorValue::kCell;
    const int64_t n = static_cast<int64_t>(warnings.size());
    c.dims = {n, 2};
    // Two warnings are laid out as id 1, id 2, text 1, text 2. Without warnings the cell is 0 x 2.
    c.elems.resize(static_cast<size_t>(2 * n));
    for (int64_t k = 0; k < n; ++k) {   // column-major: the ids, then the texts
        c.elems[static_cast<size_t>(k)] = ZorValue::str(warnings[static_cast<size_t>(k)].first);
        c.elems[static_cast<size_t>(n + k)] = ZorValue::str(warnings[static_cast<size_t>(k)].second);
    }
    return c;
}

// ---- Helpers ---------------------------------------------------------------

bool zor_ReaderFail(const ZorOpenFile &f, ZorEngineError *err, const char *id, const char *fmt, ...) {
    // The result is false in every case, so a reader can report and leave in one return statement.
    va_list ap;
    va_start(ap, fmt);
    zor_OpenFailV(err, id, f.table.file, fmt, ap);
    va_end(ap);
    return false;
}

bool zor_ReaderCutOk(const ZorOpenFile &f, bool whole, const char *what, ZorLoad *out, ZorEngineError *err) {
    const std::string missing = zor_CheckMissing(f.table, f.tree, f.cut, f.tail);
    // A complete file passes whatever whole says. This lets zor_ReadTrans go on with no
    // transformation found and report the wrong kind of file instead of a cut one.
    if (missing.empty()) return true;
    if (!whole) return zor_ReaderFail(f, err, "zor:truncated", "%s", missing.c_str());
    // The part wanted lies before the cut, so the load goes on with a warning that names both what
    // is missing and what is still whole.
    out->warn("zor:truncated", "the file is cut short (" + missing + "): " + what);
    return true;
}
