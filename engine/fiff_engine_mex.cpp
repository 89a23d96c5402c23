// fiff_engine: the toolbox's private entry point to the raw-reading engine
// (engine/zor_engine.h), a MEX function for MATLAB and GNU Octave. It is
// built into the toolbox's private folder, so only the toolbox calls it:
//
//   [kind, type, size, next, fpos, bpos, B, cut, tail] = fiff_engine('scan', file, keep_max)
//   [...] = fiff_engine('scan', file, keep_max, bytes)
//       the tag table of the file (or of its bytes held in memory, a uint8
//       row; `file` then only names it): 1 x ntags double rows, the kept
//       tags' bytes B (uint8 row), and cut and tail (see ZorScan)
//   X = fiff_engine('read', first, n, have, pos, type, width, part, nchan, picks, cals,
//                   start, stop, file1, mem1, file2, mem2, ...)
//       calibrated samples start .. stop - 1 (0-based) of the channels
//       picks (1-based, double row; [] for all channels in order), each
//       times its entry of cals: a numel(picks) x (stop - start) double
//       matrix. first .. part are the rows of the segment table (see
//       ZorReadRequest), of one length; part k is file k, read from disk
//       when mem k is [] and from the uint8 row mem k otherwise
//   X = fiff_engine('epochs', file, pos, nchan, ntimes, nepochs, type, cals [, bytes])
//       the data of an epochs file: nepochs x nchan x ntimes values of FIFF
//       type `type` (4 float, 5 double) stored from byte pos on, as an
//       nchan x ntimes x nepochs double array, each channel times its cal
//   b = fiff_engine('bytes', file, pos, n [, bytes])
//       n bytes of the file from byte pos (0-based) on, as a uint8 row
//   [B, bad] = fiff_engine('encode', X, div, type, buflen)
//       the data-buffer tags of the writers (fiff/zor_fiff_encode.h) for the
//       samples X (real double, nchan x n, SI units), each divided by its
//       entry of div, stored as FIFF type `type` (2 or 16 int16, 3 int32,
//       4 float, 5 double) in buffers of buflen samples (the last may be
//       shorter): a uint8 column, and bad = 0. When an integer type cannot
//       hold a value, B is empty and bad is the 1-based (column-major)
//       index of the first such value; asked for B alone, that is the
//       error zor:outOfRange
//   B = fiff_engine('encode_epochs', D, e0, ne, mul, type)
//       the data of an epochs file's matrix for epochs e0 .. e0 + ne - 1
//       (1-based) of D (real double or single, nchan x ntimes x n_epochs),
//       each value times its channel's entry of mul, as FIFF type 4 (float)
//       or 5 (double), epoch after epoch, channel after channel: a uint8
//       column
//   [blk, owner] = fiff_engine('tree', f)
//       the block tree of file_open's struct f (fields file, len, kind,
//       type, size, fpos, bpos, B, mem): blk.kind, first, level, last, open
//       (logical), parent as 1 x nblocks rows (1-based tags and blocks, 0
//       for none), and owner, the innermost block of each tag (0: none)
//   [info, mi, invert_dev_head, make_dev_ctf] = fiff_engine('info', f, 'meas', clean_bads)
//       the measurement info of f (engine/zor_info.h, zor_InfoMeas), the
//       1-based measurement-info block, and what the caller finishes: the
//       head-to-device transform to invert, dev_ctf_t to make (logicals);
//       clean_bads 1 drops bad channels that are not channels of the file
//   [info, mi] = fiff_engine('info', f, 'nchan')
//       the checks a later split part needs, and a struct of nchan alone
//   [chs, mapping] = fiff_engine('info', f, 'chs', block, recs)
//       the channels of block `block` (1-based, 0 the whole file) from the
//       channel-record tags recs (1-based double row), and the 2 x n cell
//       of cut names over whole names
//   projs = fiff_engine('info', f, 'projs', parent)
//   bads = fiff_engine('info', f, 'bads', parent)
//       the projectors of the first projector block inside block `parent`
//       (0: the whole file), the bad channels named inside it (1 x n cell)
//   table = fiff_engine('info', f, 'raw', cut, nchan)
//       the buffer table of a raw file (zor_InfoRawTable); cut is file_open's
//       1-based cut tag or 0
//   K = fiff_engine('kinds')
//       the engine's table of FIFF kinds, a struct of groups (block, tag,
//       ...), each a struct of names and numbers
//   f = fiff_engine('open', file [, lean])
//       file_open's struct f of the file (engine/zor_open.h): opened,
//       gzipped ones decompressed, listed and its block tree built in one
//       call; lean 1 leaves tags over 4 MB in the file whatever its size
//   [v, warnings] = fiff_engine('load', what, file)
//       what the whole-file reader `what` (engine/zor_readers.h: events,
//       trans) returns for the file, and the warnings to issue for it: an
//       n x 2 cell of ids and texts (texts without the file's name)
//   words = fiff_engine('check', what, f)
//       check_missing's ('missing') or check_holds's ('holds') words for
//       file_open's struct f ('' for a file that ends cleanly)
//   made = fiff_engine('link', from, to)
//       gives the file `from` the second name `to` (a hard link, never
//       replacing an existing `to`): true, or false when there is no file
//       `from` (nothing is done)
//   fiff_engine('sync', name)
//       syncs the file or folder `name` to the disk (fsync)
//
// Every argument and every range is checked before an output is created;
// faults are host errors "zor:<fault>" whose messages name the file. No C++
// object is alive when the error is raised (the hosts may unwind without
// running destructors).
#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mex.h"
#include "zor_checks.h"
#include "zor_engine.h"
#include "zor_engine_files.h"
#include "zor_fiff_encode.h"
#include "zor_info.h"
#include "zor_info_kinds.h"
#include "zor_open.h"
#include "zor_readers.h"

namespace {

char g_id[64];
char g_message[1024];

struct Failure {};

[[noreturn]] void raise(const char *id, const std::string &msg) {
    std::snprintf(g_id, sizeof g_id, "%s", id);
    std::snprintf(g_message, sizeof g_message, "fiff_engine: %s", msg.c_str());
    throw Failure();
}
[[noreturn]] void raise(const ZorEngineError &e) { raise(e.id.c_str(), e.message); }

bool is_real_full(const mxArray *a) { return !mxIsComplex(a) && !mxIsSparse(a); }

// A char row as UTF-8 (the hosts' mxChar is a byte in Octave, a UTF-16 code
// unit in MATLAB).
std::string text(const mxArray *a, const char *what) {
    if (!a || mxGetClassID(a) != mxCHAR_CLASS)
        raise("zor:badArgument", std::string(what) + " must be a character row");
    size_t n = mxGetNumberOfElements(a);
    std::string s;
    if (sizeof(mxChar) == 1) {
        const char *p = static_cast<const char *>(mxGetData(a));
        if (n) s.assign(p, n);
    } else {
        const auto *u = static_cast<const char16_t *>(mxGetData(a));
        for (size_t i = 0; i < n; ++i) {
            uint32_t c = u[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
            if (c < 0x80) {
                s += static_cast<char>(c);
            } else if (c < 0x800) {
                s += static_cast<char>(0xC0 | (c >> 6));
                s += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                s += static_cast<char>(0xE0 | (c >> 12));
                s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                s += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                s += static_cast<char>(0xF0 | (c >> 18));
                s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                s += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
    }
    if (s.find('\0') != std::string::npos)
        raise("zor:badArgument", std::string(what) + " holds a NUL character");
    return s;
}

const double *doubles(const mxArray *a, const char *what) {
    if (!a || mxGetClassID(a) != mxDOUBLE_CLASS || !is_real_full(a))
        raise("zor:badArgument", std::string(what) + " must be a real double array");
    return static_cast<const double *>(mxGetData(a));
}

// A whole number from lo to hi.
int64_t whole(const mxArray *a, const char *what, double lo, double hi) {
    const double *p = doubles(a, what);
    if (mxGetNumberOfElements(a) != 1 || !(p[0] >= lo && p[0] <= hi) || std::trunc(p[0]) != p[0]) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s must be a whole number from %.0f to %.0f", what, lo, hi);
        raise("zor:badArgument", buf);
    }
    return static_cast<int64_t>(p[0]);
}

const mxArray *arg(int nrhs, const mxArray *prhs[], int k, const char *what) {
    if (k >= nrhs) raise("zor:badArgument", std::string("missing argument: ") + what);
    return prhs[k];
}

constexpr double kMaxBytes = 9007199254740992.0;   // 2^53

// A source: file `name`, or the uint8 row `mem` when it is not empty.
void open_source(const std::string &name, const mxArray *mem, ZorSource *src) {
    if (mem && mxGetNumberOfElements(mem) > 0) {
        if (mxGetClassID(mem) != mxUINT8_CLASS || !is_real_full(mem))
            raise("zor:badArgument", zor_EngineFileLabel(name) + ": the bytes in memory must be a uint8 array");
        src->set_memory(static_cast<const char *>(mxGetData(mem)),
                        static_cast<int64_t>(mxGetNumberOfElements(mem)), name);
        return;
    }
    ZorEngineError err;
    if (!src->open_file(name, &err)) raise(err);
}

mxArray *row(const std::vector<double> &v) {
    mxArray *a = mxCreateDoubleMatrix(1, static_cast<mwSize>(v.size()), mxREAL);
    if (!v.empty()) std::memcpy(mxGetData(a), v.data(), v.size() * sizeof(double));
    return a;
}
template <typename T>
std::vector<double> widen(const std::vector<T> &v) {
    return std::vector<double>(v.begin(), v.end());
}

void scan(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    std::string name = text(arg(nrhs, prhs, 1, "the file name"), "the file name");
    int64_t keep_max = whole(arg(nrhs, prhs, 2, "the largest kept payload"), "the largest kept payload",
                             0, kMaxBytes);
    ZorSource src;
    open_source(name, nrhs > 3 ? prhs[3] : nullptr, &src);
    ZorScan s;
    ZorEngineError err;
    if (!zor_EngineScan(src, keep_max, &s, &err)) raise(err);
    if (s.kind.size() > static_cast<size_t>(INT32_MAX) || s.kept.size() > static_cast<size_t>(INT32_MAX))
        raise("zor:outOfMemory", zor_EngineFileLabel(name) + ": the tag table is too large for the host");
    int slots = nlhs < 1 ? 1 : nlhs;
    std::vector<double> d;
    for (int k = 0; k < slots && k < 9; ++k) {
        switch (k) {
            case 0: d = widen(s.kind); break;
            case 1: d = widen(s.type); break;
            case 2: d = widen(s.size); break;
            case 3: d = widen(s.next); break;
            case 4: d = widen(s.fpos); break;
            case 5: d = widen(s.bpos); break;
            case 6: {
                plhs[6] = mxCreateNumericMatrix(1, static_cast<mwSize>(s.kept.size()), mxUINT8_CLASS, mxREAL);
                if (!s.kept.empty()) std::memcpy(mxGetData(plhs[6]), s.kept.data(), s.kept.size());
                continue;
            }
            case 7: d = {static_cast<double>(s.cut)}; break;
            default: d = {static_cast<double>(s.tail)}; break;
        }
        plhs[k] = row(d);
    }
}

void bytes(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    (void)nlhs;
    std::string name = text(arg(nrhs, prhs, 1, "the file name"), "the file name");
    int64_t pos = whole(arg(nrhs, prhs, 2, "the position"), "the position", 0, kMaxBytes);
    int64_t n = whole(arg(nrhs, prhs, 3, "the count"), "the count", 0, INT32_MAX);
    ZorSource src;
    open_source(name, nrhs > 4 ? prhs[4] : nullptr, &src);
    ZorEngineError err;
    if (pos > src.length() || n > src.length() - pos) {
        zor_EngineBytes(src, pos, n, nullptr, &err);
        raise(err);
    }
    plhs[0] = mxCreateNumericMatrix(1, static_cast<mwSize>(n), mxUINT8_CLASS, mxREAL);
    if (!zor_EngineBytes(src, pos, n, static_cast<char *>(mxGetData(plhs[0])), &err)) {
        mxDestroyArray(plhs[0]);
        plhs[0] = nullptr;
        raise(err);
    }
}

void read(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    (void)nlhs;
    ZorReadRequest req;
    for (int f = 0; f < ZOR_SEG_FIELDS; ++f) {
        const mxArray *row = arg(nrhs, prhs, 1 + f, "a row of the segment table");
        req.seg[f] = doubles(row, "a row of the segment table");
        size_t n = mxGetNumberOfElements(row);
        if (f == 0) req.nseg = static_cast<int64_t>(n);
        else if (static_cast<int64_t>(n) != req.nseg)
            raise("zor:badArgument", "the rows of the segment table differ in length");
    }
    req.nchan = whole(arg(nrhs, prhs, 8, "the channel count"), "the channel count", 1, INT32_MAX);
    const mxArray *pk = arg(nrhs, prhs, 9, "the picks");
    const double *P = doubles(pk, "the picks");
    size_t np = mxGetNumberOfElements(pk);
    req.picks.reserve(np);
    for (size_t i = 0; i < np; ++i) {
        if (!(P[i] >= 1 && P[i] <= static_cast<double>(req.nchan)) || std::trunc(P[i]) != P[i]) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "pick %zu (%g) is not a channel number from 1 to %lld", i + 1,
                          P[i], static_cast<long long>(req.nchan));
            raise("zor:badArgument", buf);
        }
        req.picks.push_back(static_cast<int32_t>(P[i]) - 1);
    }
    const mxArray *cl = arg(nrhs, prhs, 10, "the calibrations");
    req.cals = doubles(cl, "the calibrations");
    req.ncals = static_cast<int64_t>(mxGetNumberOfElements(cl));
    req.start = whole(arg(nrhs, prhs, 11, "the first sample"), "the first sample", 0, kMaxBytes);
    req.stop = whole(arg(nrhs, prhs, 12, "the end sample"), "the end sample", 0, kMaxBytes);
    if (nrhs < 15 || (nrhs - 13) % 2 != 0)
        raise("zor:badArgument", "the parts must come as pairs of a file name and its bytes ([] on disk)");
    std::vector<ZorSource> sources((nrhs - 13) / 2);
    std::vector<const ZorSource *> ptrs;
    for (size_t k = 0; k < sources.size(); ++k) {
        std::string name = text(prhs[13 + 2 * k], "a part's file name");
        open_source(name, prhs[14 + 2 * k], &sources[k]);
        ptrs.push_back(&sources[k]);
    }
    ZorReadPlan plan;
    ZorEngineError err;
    if (!zor_EnginePlanRead(ptrs, req, &plan, &err)) raise(err);
    if (plan.npick > INT32_MAX || plan.ncols > INT32_MAX ||
        static_cast<double>(plan.npick) * static_cast<double>(plan.ncols) > 2147483647.0)
        raise("zor:badArgument", zor_EngineFileLabel(ptrs[0]->name()) +
                                     ": the result would have more elements than the host allows");
    plhs[0] = mxCreateDoubleMatrix(static_cast<mwSize>(plan.npick), static_cast<mwSize>(plan.ncols), mxREAL);
    if (!zor_EngineRunRead(ptrs, plan, static_cast<double *>(mxGetData(plhs[0])), 0, &err)) {
        mxDestroyArray(plhs[0]);
        plhs[0] = nullptr;
        raise(err);
    }
}

void epochs(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    (void)nlhs;
    std::string name = text(arg(nrhs, prhs, 1, "the file name"), "the file name");
    ZorBlocksRequest req;
    req.pos = whole(arg(nrhs, prhs, 2, "the position"), "the position", 0, kMaxBytes);
    req.nrow = whole(arg(nrhs, prhs, 3, "the channel count"), "the channel count", 1, INT32_MAX);
    req.ncol = whole(arg(nrhs, prhs, 4, "the sample count"), "the sample count", 0, INT32_MAX);
    req.nblock = whole(arg(nrhs, prhs, 5, "the epoch count"), "the epoch count", 0, INT32_MAX);
    req.fiff_type = static_cast<int32_t>(whole(arg(nrhs, prhs, 6, "the data type"), "the data type", 0, INT32_MAX));
    const mxArray *cl = arg(nrhs, prhs, 7, "the calibrations");
    req.cals = doubles(cl, "the calibrations");
    req.ncals = static_cast<int64_t>(mxGetNumberOfElements(cl));
    ZorSource src;
    open_source(name, nrhs > 8 ? prhs[8] : nullptr, &src);
    ZorEngineError err;
    if (!zor_EngineCheckBlocks(src, req, &err)) raise(err);
    if (static_cast<double>(req.nrow) * static_cast<double>(req.ncol) * static_cast<double>(req.nblock) >
        2147483647.0)
        raise("zor:badArgument", zor_EngineFileLabel(name) + ": the result would have more elements than the host allows");
    const mwSize dims[3] = {static_cast<mwSize>(req.nrow), static_cast<mwSize>(req.ncol),
                            static_cast<mwSize>(req.nblock)};
    plhs[0] = mxCreateNumericArray(3, dims, mxDOUBLE_CLASS, mxREAL);
    if (!zor_EngineRunBlocks(src, req, static_cast<double *>(mxGetData(plhs[0])), 0, &err)) {
        mxDestroyArray(plhs[0]);
        plhs[0] = nullptr;
        raise(err);
    }
}

// ---- Encoding for the writers (fiff/zor_fiff_encode.h) ----------------------

void encode(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    const mxArray *xa = arg(nrhs, prhs, 1, "the samples");
    if (mxGetClassID(xa) != mxDOUBLE_CLASS || !is_real_full(xa) || mxGetNumberOfDimensions(xa) != 2)
        raise("zor:badArgument", "the samples must be a real double matrix (nchan x n)");
    const double *X = static_cast<const double *>(mxGetData(xa));
    const int64_t nchan = static_cast<int64_t>(mxGetM(xa)), n = static_cast<int64_t>(mxGetN(xa));
    const mxArray *da = arg(nrhs, prhs, 2, "the divisors");
    const double *div = doubles(da, "the divisors");
    if (static_cast<int64_t>(mxGetNumberOfElements(da)) != nchan)
        raise("zor:badArgument", "the divisors must hold one value a channel");
    const int32_t type = static_cast<int32_t>(whole(arg(nrhs, prhs, 3, "the data type"), "the data type", 0, 16));
    if (zor_EncodeWidth(type) == 0)
        raise("zor:badArgument", "the data type must be 2, 16 (int16), 3 (int32), 4 (float) or 5 (double)");
    const int64_t buflen = whole(arg(nrhs, prhs, 4, "the buffer length"), "the buffer length", 1, INT32_MAX);
    const int64_t nbytes = zor_EncodeBuffersSize(nchan, n, buflen, type);
    if (nbytes < 0 || nbytes > INT32_MAX)
        raise("zor:badArgument", "the buffers would be too large for one call");
    mxArray *out = mxCreateNumericMatrix(static_cast<mwSize>(nbytes), 1, mxUINT8_CLASS, mxREAL);
    const int64_t bad = zor_EncodeBuffers(X, nchan, n, div, type, buflen, static_cast<uint8_t *>(mxGetData(out)), 0);
    if (bad >= 0) {
        mxDestroyArray(out);
        if (nlhs < 2) raise("zor:outOfRange", zor_EngineOutOfRange(bad, nchan, type));
        plhs[0] = mxCreateNumericMatrix(0, 1, mxUINT8_CLASS, mxREAL);
        plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);
        *mxGetPr(plhs[1]) = static_cast<double>(bad + 1);
        return;
    }
    plhs[0] = out;
    if (nlhs > 1) plhs[1] = mxCreateDoubleMatrix(1, 1, mxREAL);  // zero
}

void encode_epochs(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    (void)nlhs;
    const mxArray *da = arg(nrhs, prhs, 1, "the epochs");
    const bool single = mxGetClassID(da) == mxSINGLE_CLASS;
    if (!(single || mxGetClassID(da) == mxDOUBLE_CLASS) || !is_real_full(da) || mxGetNumberOfDimensions(da) > 3)
        raise("zor:badArgument", "the epochs must be a real double or single array (nchan x ntimes x n_epochs)");
    const mwSize *d = mxGetDimensions(da);
    const int64_t nchan = static_cast<int64_t>(d[0]), ns = static_cast<int64_t>(d[1]);
    const int64_t have = mxGetNumberOfDimensions(da) > 2 ? static_cast<int64_t>(d[2]) : 1;
    const int64_t e0 = whole(arg(nrhs, prhs, 2, "the first epoch"), "the first epoch", 1, kMaxBytes);
    const int64_t ne = whole(arg(nrhs, prhs, 3, "the epoch count"), "the epoch count", 0, kMaxBytes);
    if (ne > 0 && (e0 > have || ne > have - e0 + 1))
        raise("zor:badArgument", "the epochs asked for lie outside the array");
    const mxArray *ma = arg(nrhs, prhs, 4, "the multipliers");
    const double *mul = doubles(ma, "the multipliers");
    if (static_cast<int64_t>(mxGetNumberOfElements(ma)) != nchan)
        raise("zor:badArgument", "the multipliers must hold one value a channel");
    const int32_t type = static_cast<int32_t>(whole(arg(nrhs, prhs, 5, "the data type"), "the data type", 4, 5));
    const double bytes = static_cast<double>(nchan) * ns * ne * zor_EncodeWidth(type);
    if (bytes > 2147483647.0) raise("zor:badArgument", "the epochs would be too large for one call");
    plhs[0] = mxCreateNumericMatrix(static_cast<mwSize>(bytes), 1, mxUINT8_CLASS, mxREAL);
    uint8_t *o = static_cast<uint8_t *>(mxGetData(plhs[0]));
    const int64_t skip = ne > 0 ? (e0 - 1) * nchan * ns : 0;
    if (single)
        zor_EncodeEpochsSingle(static_cast<const float *>(mxGetData(da)) + skip, nchan, ns, ne, mul, type, o, 0);
    else
        zor_EncodeEpochs(static_cast<const double *>(mxGetData(da)) + skip, nchan, ns, ne, mul, type, o, 0);
}

// ---- The block tree and the measurement info (engine/zor_info.h) -----------

// Whether v and every value inside it has dimensions and element counts
// the host's sizes can hold.
bool fits_host(const ZorValue &v) {
    constexpr int64_t kMax = INT32_MAX;
    double n = 1;
    for (int64_t d : v.dims) {
        if (d < 0 || d > kMax) return false;
        n *= static_cast<double>(d);
    }
    if (n > static_cast<double>(kMax)) return false;
    if (v.kind == ZorValue::kStruct && n * static_cast<double>(v.fields.size()) > static_cast<double>(kMax))
        return false;
    if (v.kind == ZorValue::kSparse && v.num.size() > static_cast<size_t>(kMax)) return false;
    for (const ZorValue &e : v.elems)
        if (!fits_host(e)) return false;
    return true;
}

// A 0 x 0 double: left unset in a cell or struct.
bool is_unset(const ZorValue &v) {
    return v.kind == ZorValue::kDouble && v.dims.size() == 2 && v.dims[0] == 0 && v.dims[1] == 0;
}

// An engine value as the mxArray of the same shape (fits_host first: every
// size below is in range). A 0 x 0 double inside a cell or struct is left
// unset, which the hosts read as [].
mxArray *to_mx(const ZorValue &v) {
    mwSize d[3] = {1, 1, 1};
    const mwSize nd = static_cast<mwSize>(v.dims.size());
    for (size_t k = 0; k < v.dims.size(); ++k) d[k] = static_cast<mwSize>(v.dims[k]);
    const size_t n = static_cast<size_t>(v.numel());
    switch (v.kind) {
        case ZorValue::kDouble: {
            mxArray *a = mxCreateNumericArray(nd, d, mxDOUBLE_CLASS, mxREAL);
            double *p = static_cast<double *>(mxGetData(a));
            if (v.num.empty()) {
                if (n == 1) p[0] = v.one;
            } else {
                std::memcpy(p, v.num.data(), sizeof(double) * std::min(n, v.num.size()));
            }
            return a;
        }
        case ZorValue::kLogical: {
            mxArray *a = mxCreateLogicalArray(nd, d);
            mxLogical *p = static_cast<mxLogical *>(mxGetData(a));
            if (v.num.empty()) {
                if (n == 1) p[0] = v.one != 0;
            } else {
                for (size_t k = 0; k < n && k < v.num.size(); ++k) p[k] = v.num[k] != 0;
            }
            return a;
        }
        case ZorValue::kChar: {
            // FIFF text is Latin-1: each byte is one character.
            mxArray *a = mxCreateCharArray(nd, d);
            const size_t m = std::min(n, v.text.size());
            if (sizeof(mxChar) == 1) {
                if (m) std::memcpy(mxGetData(a), v.text.data(), m);
            } else {
                mxChar *p = static_cast<mxChar *>(mxGetData(a));
                for (size_t k = 0; k < m; ++k) p[k] = static_cast<mxChar>(static_cast<unsigned char>(v.text[k]));
            }
            return a;
        }
        case ZorValue::kUint8: {
            mxArray *a = mxCreateNumericArray(nd, d, mxUINT8_CLASS, mxREAL);
            const size_t m = std::min(n, v.bytes.size());
            if (m) std::memcpy(mxGetData(a), v.bytes.data(), m);
            return a;
        }
        case ZorValue::kCell: {
            mxArray *a = mxCreateCellArray(nd, d);
            for (size_t k = 0; k < n && k < v.elems.size(); ++k)
                if (!is_unset(v.elems[k])) mxSetCell(a, static_cast<mwIndex>(k), to_mx(v.elems[k]));
            return a;
        }
        case ZorValue::kStruct: {
            const size_t nf = v.fields.size();
            std::vector<const char *> names(nf);
            for (size_t j = 0; j < nf; ++j) names[j] = v.fields[j].c_str();
            mxArray *a = mxCreateStructArray(nd, d, static_cast<int>(nf), nf ? names.data() : nullptr);
            for (size_t e = 0; e < n; ++e)
                for (size_t j = 0; j < nf && e * nf + j < v.elems.size(); ++j) {
                    const ZorValue &x = v.elems[e * nf + j];
                    if (!is_unset(x)) mxSetFieldByNumber(a, static_cast<mwIndex>(e), static_cast<int>(j), to_mx(x));
                }
            return a;
        }
        case ZorValue::kSparse: {
            const mwSize rows = d[0], cols = d[1];
            // Only entries whose column starts are in order and whose rows
            // lie inside the matrix are copied.
            const bool ok = v.jc.size() == static_cast<size_t>(cols) + 1 && v.ir.size() == v.num.size() &&
                            v.jc[0] == 0 && v.jc.back() == static_cast<int64_t>(v.num.size());
            const size_t nz = ok ? v.num.size() : 0;
            mxArray *a = mxCreateSparse(rows, cols, static_cast<mwSize>(nz), mxREAL);
            if (!ok) return a;
            double *pr = mxGetPr(a);
            mwIndex *ir = mxGetIr(a), *jc = mxGetJc(a);
            for (size_t k = 0; k < nz; ++k) {
                pr[k] = v.num[k];
                ir[k] = static_cast<mwIndex>(v.ir[k] >= 0 && v.ir[k] < rows ? v.ir[k] : 0);
            }
            for (size_t c = 0; c < v.jc.size(); ++c) jc[c] = static_cast<mwIndex>(v.jc[c]);
            return a;
        }
    }
    return mxCreateDoubleMatrix(0, 0, mxREAL);
}

// Values made into mxArrays, checked before the first is created.
void check_fits(std::initializer_list<const ZorValue *> values, const std::string &file) {
    for (const ZorValue *v : values)
        if (!fits_host(*v))
            raise("zor:outOfMemory", zor_EngineFileLabel(file) + ": the result is too large for the host");
}

// A field of file_open's struct f (null for a field never set: []).
const mxArray *f_field(const mxArray *f, const char *name) {
    if (mxGetFieldNumber(f, name) < 0) raise("zor:badArgument", std::string("the file struct lacks its field ") + name);
    return mxGetField(f, 0, name);
}

// A double array of whole numbers from lo to hi into `out` ([] when unset).
template <typename T>
void whole_row(const mxArray *a, const char *what, double lo, double hi, std::vector<T> *out) {
    out->clear();
    if (!a) return;
    const double *p = doubles(a, what);
    const size_t n = mxGetNumberOfElements(a);
    out->resize(n);
    for (size_t i = 0; i < n; ++i) {
        if (!(p[i] >= lo && p[i] <= hi) || std::trunc(p[i]) != p[i])
            raise("zor:badArgument", std::string(what) + " must hold whole numbers in range");
        (*out)[i] = static_cast<T>(p[i]);
    }
}

// The tag table of f, checked; its bytes stay in f's arrays.
void tag_table(const mxArray *f, ZorTagTable *t) {
    if (!f || !mxIsStruct(f) || mxGetNumberOfElements(f) != 1)
        raise("zor:badArgument", "the file must be file_open's struct");
    t->file = text(f_field(f, "file"), "the file name");
    t->len = whole(f_field(f, "len"), "the file length", 0, kMaxBytes);
    ZorEngineError err;
    for (int r = 0; r < ZOR_TABLE_ROWS; ++r) {
        const mxArray *row = f_field(f, zor_InfoTableRowNames[r]);
        const double *v = row ? doubles(row, "a row of the tag table") : nullptr;
        const int64_t n = row ? static_cast<int64_t>(mxGetNumberOfElements(row)) : 0;
        if (!zor_InfoSetTableRow(t, r, v, n, &err)) raise(err);
    }
    const mxArray *b = f_field(f, "B");
    if (!b || mxGetClassID(b) != mxUINT8_CLASS || !is_real_full(b))
        raise("zor:badArgument", "the kept bytes must be a uint8 array");
    t->B = static_cast<const uint8_t *>(mxGetData(b));
    t->nB = static_cast<int64_t>(mxGetNumberOfElements(b));
    const mxArray *m = f_field(f, "mem");
    if (m && mxGetNumberOfElements(m) > 0) {
        if (mxGetClassID(m) != mxUINT8_CLASS || !is_real_full(m))
            raise("zor:badArgument", "the bytes in memory must be a uint8 array");
        t->mem = static_cast<const uint8_t *>(mxGetData(m));
        t->nmem = static_cast<int64_t>(mxGetNumberOfElements(m));
    }
    if (!zor_InfoCheckTable(*t, &err)) raise(err);
}

mxArray *scalar_mx(double v) {
    mxArray *a = mxCreateDoubleMatrix(1, 1, mxREAL);
    *mxGetPr(a) = v;
    return a;
}
mxArray *logical_mx(bool v) {
    const mwSize d[2] = {1, 1};
    mxArray *a = mxCreateLogicalArray(2, d);
    *static_cast<mxLogical *>(mxGetData(a)) = v;
    return a;
}

void tree(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    ZorTagTable t;
    tag_table(arg(nrhs, prhs, 1, "the file"), &t);
    ZorTree T;
    ZorEngineError err;
    if (!zor_InfoTree(t, &T, &err)) raise(err);
    ZorValue owner;
    const ZorValue blk = zor_TreeValue(T, &owner);
    check_fits({&blk, &owner}, t.file);
    plhs[0] = to_mx(blk);
    if (nlhs > 1) plhs[1] = to_mx(owner);
}

void info(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    ZorTagTable t;
    tag_table(arg(nrhs, prhs, 1, "the file"), &t);
    const std::string part = text(arg(nrhs, prhs, 2, "the part"), "the part");
    ZorTree T;
    ZorEngineError err;
    if (!zor_InfoTree(t, &T, &err)) raise(err);
    const double nb = static_cast<double>(T.nblocks());
    if (part == "meas" || part == "nchan") {
        const bool clean =
            part == "meas" && whole(arg(nrhs, prhs, 3, "the bad-channel rule"), "the bad-channel rule", 0, 1);
        ZorValue v;
        int64_t mi = -1;
        ZorInfoTodo todo;
        if (!zor_InfoMeas(t, T, clean, part == "nchan", &v, &mi, &todo, &err)) raise(err);
        check_fits({&v}, t.file);
        plhs[0] = to_mx(v);
        if (nlhs > 1) plhs[1] = scalar_mx(static_cast<double>(mi + 1));
        if (nlhs > 2) plhs[2] = logical_mx(todo.invert_dev_head);
        if (nlhs > 3) plhs[3] = logical_mx(todo.make_dev_ctf);
        return;
    }
    if (part == "raw") {
        const int64_t cut =
            whole(arg(nrhs, prhs, 3, "the cut tag"), "the cut tag", 0, static_cast<double>(t.ntags())) - 1;
        const mxArray *nv = arg(nrhs, prhs, 4, "the channel count");
        const double *n = doubles(nv, "the channel count");
        if (mxGetNumberOfElements(nv) != 1) raise("zor:badArgument", "the channel count must be one number");
        ZorValue v;
        if (!zor_InfoRawTable(t, T, n[0], cut, &v, &err)) raise(err);
        check_fits({&v}, t.file);
        plhs[0] = to_mx(v);
        return;
    }
    const int64_t block = whole(arg(nrhs, prhs, 3, "the block"), "the block", 0, nb) - 1;
    ZorValue v, w;
    if (part == "chs") {
        std::vector<int64_t> recs;
        whole_row(arg(nrhs, prhs, 4, "the channel records"), "the channel records", 1,
                  static_cast<double>(t.ntags()), &recs);
        for (int64_t &r : recs) --r;
        if (!zor_InfoChs(t, T, block, recs, &v, &w, &err)) raise(err);
        check_fits({&v, &w}, t.file);
        plhs[0] = to_mx(v);
        if (nlhs > 1) plhs[1] = to_mx(w);
        return;
    }
    if (part == "projs") {
        if (!zor_InfoProjs(t, T, block, &v, &err)) raise(err);
    } else if (part == "bads") {
        if (!zor_InfoBads(t, T, block, &v, &err)) raise(err);
    } else {
        raise("zor:badArgument", "unknown part '" + part + "' of the info (meas, nchan, chs, projs, bads or raw)");
    }
    check_fits({&v}, t.file);
    plhs[0] = to_mx(v);
}

// ---- Opening and whole-file readers (engine/zor_open.h, zor_readers.h) ------

// The largest array the host holds (the sizes of the host interface this is
// built for), for a decompressed file.
constexpr int64_t kHostBytes = INT32_MAX;

// A file name: a char row, else '' (which zor_OpenPath refuses, saying what
// a file name must be).
std::string file_name(const mxArray *a) {
    return mxGetClassID(a) == mxCHAR_CLASS && mxGetM(a) == 1 ? text(a, "the file name") : std::string();
}

void open(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    (void)nlhs;
    const std::string name = file_name(arg(nrhs, prhs, 1, "the file name"));
    const bool lean = nrhs > 2 && whole(prhs[2], "the lean flag", 0, 1);
    ZorOpenFile f;
    ZorEngineError err;
    if (!zor_OpenPath(name, lean, kHostBytes, &f, &err)) raise(err);
    const ZorValue v = zor_OpenTakeValue(&f);
    check_fits({&v}, f.table.file);
    plhs[0] = to_mx(v);
}

void load(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    const std::string what = text(arg(nrhs, prhs, 1, "the reader"), "the reader");
    const std::string name = file_name(arg(nrhs, prhs, 2, "the file name"));
    ZorLoad L;
    ZorEngineError err;
    if (!zor_Load(what, name, kHostBytes, &L, &err)) raise(err);
    const ZorValue w = L.warnings_value();
    check_fits({&L.value, &w}, name);
    plhs[0] = to_mx(L.value);
    if (nlhs > 1) plhs[1] = to_mx(w);
}

void check(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    (void)nlhs;
    const std::string what = text(arg(nrhs, prhs, 1, "the check"), "the check");
    const mxArray *f = arg(nrhs, prhs, 2, "the file");
    ZorTagTable t;
    tag_table(f, &t);
    const int64_t cut = whole(f_field(f, "cut"), "the cut tag", 0, static_cast<double>(t.ntags()));
    const int64_t tail = whole(f_field(f, "tail"), "the tail", 0, 15);
    std::string words;
    ZorEngineError err;
    if (!zor_CheckWords(what, t, cut, tail, &words, &err)) raise(err);
    plhs[0] = to_mx(words.empty() ? ZorValue::no_text() : ZorValue::str(words));
}

// The engine's table of kinds, group by group, in the table's order.
void kinds(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    (void)nlhs;
    (void)nrhs;
    (void)prhs;
    ZorValue groups = ZorValue::record({});
    for (const ZorKindEntry &e : zor_InfoKinds) {
        ZorValue &g = groups[e.group];
        if (g.kind != ZorValue::kStruct) g = ZorValue::record({});
        g[e.name] = ZorValue::scalar(static_cast<double>(e.value));
    }
    plhs[0] = to_mx(groups);
}

// The writers' file operations (engine/zor_engine_files.h).
void link_file(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    (void)nlhs;
    const std::string from = text(arg(nrhs, prhs, 1, "the file name"), "the file name");
    const std::string to = text(arg(nrhs, prhs, 2, "the second name"), "the second name");
    bool made = false;
    ZorEngineError err;
    if (!zor_EngineLink(from, to, &made, &err)) raise(err);
    plhs[0] = logical_mx(made);
}

void sync_file(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    (void)nlhs;
    (void)plhs;
    const std::string name = text(arg(nrhs, prhs, 1, "the file name"), "the file name");
    ZorEngineError err;
    if (!zor_EngineSync(name, &err)) raise(err);
}

// Runs the call; false when it failed (g_id and g_message say why), with
// every C++ object of the call already destroyed.
bool run(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    try {
        std::string op = text(arg(nrhs, prhs, 0, "the operation"), "the operation");
        if (op == "scan") scan(nlhs, plhs, nrhs, prhs);
        else if (op == "read") read(nlhs, plhs, nrhs, prhs);
        else if (op == "bytes") bytes(nlhs, plhs, nrhs, prhs);
        else if (op == "epochs") epochs(nlhs, plhs, nrhs, prhs);
        else if (op == "encode") encode(nlhs, plhs, nrhs, prhs);
        else if (op == "encode_epochs") encode_epochs(nlhs, plhs, nrhs, prhs);
        else if (op == "tree") tree(nlhs, plhs, nrhs, prhs);
        else if (op == "info") info(nlhs, plhs, nrhs, prhs);
        else if (op == "kinds") kinds(nlhs, plhs, nrhs, prhs);
        else if (op == "open") open(nlhs, plhs, nrhs, prhs);
        else if (op == "load") load(nlhs, plhs, nrhs, prhs);
        else if (op == "check") check(nlhs, plhs, nrhs, prhs);
        else if (op == "link") link_file(nlhs, plhs, nrhs, prhs);
        else if (op == "sync") sync_file(nlhs, plhs, nrhs, prhs);
        else raise("zor:badArgument", "unknown operation '" + op +
                                          "' (scan, read, epochs, bytes, encode, encode_epochs, tree, info, kinds, open, "
                                          "load, check, link or sync)");
        return true;
    } catch (const Failure &) {
        return false;
    } catch (const std::bad_alloc &) {
        std::snprintf(g_id, sizeof g_id, "zor:outOfMemory");
        std::snprintf(g_message, sizeof g_message, "fiff_engine: out of memory");
        return false;
    }
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray *plhs[],
                                                                 int nrhs, const mxArray *prhs[]) {
    if (!run(nlhs, plhs, nrhs, prhs)) mexErrMsgIdAndTxt(g_id, "%s", g_message);
}
