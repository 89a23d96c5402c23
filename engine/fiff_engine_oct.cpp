// fiff_engine for GNU Octave: the same entry point as the MEX gateway
// (engine/fiff_engine_mex.cpp, whose header gives the call forms), as an
// oct-file. Octave copies every array a MEX function returns; an oct-file
// writes the calibrated samples straight into the array the caller gets, so
// a whole-recording read needs its result's memory once, not twice.
// Every argument and range is checked before an output is created; faults
// are Octave errors "zor:<fault>" whose messages name the file.
#include <octave/oct.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "zor_engine.h"

namespace {

[[noreturn]] void raise(const char *id, const std::string &msg) {
    error_with_id(id, "fiff_engine: %s", msg.c_str());
}
[[noreturn]] void raise(const ZorEngineError &e) { raise(e.id.c_str(), e.message); }

constexpr double kMaxBytes = 9007199254740992.0;   // 2^53

const octave_value &arg(const octave_value_list &args, int k, const char *what) {
    if (k >= args.length()) raise("zor:badArgument", std::string("missing argument: ") + what);
    return args(k);
}

std::string text(const octave_value &v, const char *what) {
    if (!v.is_string() || v.rows() > 1)
        raise("zor:badArgument", std::string(what) + " must be a character row");
    std::string s = v.string_value();
    if (s.find('\0') != std::string::npos)
        raise("zor:badArgument", std::string(what) + " holds a NUL character");
    return s;
}

NDArray doubles(const octave_value &v, const char *what) {
    if (!v.is_double_type() || v.iscomplex() || v.issparse())
        raise("zor:badArgument", std::string(what) + " must be a real double array");
    return v.array_value();
}

int64_t whole(const octave_value &v, const char *what, double lo, double hi) {
    NDArray a = doubles(v, what);
    if (a.numel() != 1 || !(a(0) >= lo && a(0) <= hi) || std::trunc(a(0)) != a(0)) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "%s must be a whole number from %.0f to %.0f", what, lo, hi);
        raise("zor:badArgument", buf);
    }
    return static_cast<int64_t>(a(0));
}

// A source: file `name`, or the uint8 bytes `mem` when not empty. `hold`
// keeps the bytes' array alive while the source is used.
void open_source(const std::string &name, const octave_value *mem, ZorSource *src,
                 uint8NDArray *hold) {
    if (mem && !mem->isempty()) {
        if (!mem->is_uint8_type() || mem->iscomplex() || mem->issparse())
            raise("zor:badArgument", zor_EngineFileLabel(name) + ": the bytes in memory must be a uint8 array");
        *hold = mem->uint8_array_value();
        src->set_memory(reinterpret_cast<const char *>(hold->data()), hold->numel(), name);
        return;
    }
    ZorEngineError err;
    if (!src->open_file(name, &err)) raise(err);
}

template <typename T>
octave_value row(const std::vector<T> &v) {
    RowVector r(static_cast<octave_idx_type>(v.size()));
    double *p = r.fortran_vec();
    for (size_t i = 0; i < v.size(); ++i) p[i] = static_cast<double>(v[i]);
    return octave_value(r);
}

octave_value_list scan(const octave_value_list &args, int nargout) {
    std::string name = text(arg(args, 1, "the file name"), "the file name");
    int64_t keep_max = whole(arg(args, 2, "the largest kept payload"), "the largest kept payload", 0, kMaxBytes);
    ZorSource src;
    uint8NDArray hold;
    open_source(name, args.length() > 3 ? &args(3) : nullptr, &src, &hold);
    ZorScan s;
    ZorEngineError err;
    if (!zor_EngineScan(src, keep_max, &s, &err)) raise(err);
    octave_value_list out;
    out(0) = row(s.kind);
    if (nargout > 1) out(1) = row(s.type);
    if (nargout > 2) out(2) = row(s.size);
    if (nargout > 3) out(3) = row(s.next);
    if (nargout > 4) out(4) = row(s.fpos);
    if (nargout > 5) out(5) = row(s.bpos);
    if (nargout > 6) {
        uint8NDArray b(dim_vector(1, static_cast<octave_idx_type>(s.kept.size())));
        if (!s.kept.empty()) std::memcpy(b.fortran_vec(), s.kept.data(), s.kept.size());
        out(6) = b;
    }
    if (nargout > 7) out(7) = static_cast<double>(s.cut);
    if (nargout > 8) out(8) = static_cast<double>(s.tail);
    return out;
}

octave_value_list bytes(const octave_value_list &args) {
    std::string name = text(arg(args, 1, "the file name"), "the file name");
    int64_t pos = whole(arg(args, 2, "the position"), "the position", 0, kMaxBytes);
    int64_t n = whole(arg(args, 3, "the count"), "the count", 0, kMaxBytes);
    ZorSource src;
    uint8NDArray hold;
    open_source(name, args.length() > 4 ? &args(4) : nullptr, &src, &hold);
    ZorEngineError err;
    if (pos > src.length() || n > src.length() - pos) {
        zor_EngineBytes(src, pos, n, nullptr, &err);
        raise(err);
    }
    uint8NDArray b(dim_vector(1, static_cast<octave_idx_type>(n)));
    if (!zor_EngineBytes(src, pos, n, reinterpret_cast<char *>(b.fortran_vec()), &err)) raise(err);
    return octave_value_list(octave_value(b));
}

octave_value_list read(const octave_value_list &args) {
    ZorReadRequest req;
    NDArray rows[ZOR_SEG_FIELDS];
    for (int f = 0; f < ZOR_SEG_FIELDS; ++f) {
        rows[f] = doubles(arg(args, 1 + f, "a row of the segment table"), "a row of the segment table");
        req.seg[f] = rows[f].data();
        if (f == 0) req.nseg = rows[0].numel();
        else if (rows[f].numel() != req.nseg)
            raise("zor:badArgument", "the rows of the segment table differ in length");
    }
    req.nchan = whole(arg(args, 8, "the channel count"), "the channel count", 1, INT32_MAX);
    NDArray P = doubles(arg(args, 9, "the picks"), "the picks");
    req.picks.reserve(P.numel());
    for (octave_idx_type i = 0; i < P.numel(); ++i) {
        if (!(P(i) >= 1 && P(i) <= static_cast<double>(req.nchan)) || std::trunc(P(i)) != P(i)) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "pick %lld (%g) is not a channel number from 1 to %lld",
                          static_cast<long long>(i + 1), P(i), static_cast<long long>(req.nchan));
            raise("zor:badArgument", buf);
        }
        req.picks.push_back(static_cast<int32_t>(P(i)) - 1);
    }
    NDArray cals = doubles(arg(args, 10, "the calibrations"), "the calibrations");
    req.cals = cals.data();
    req.ncals = cals.numel();
    req.start = whole(arg(args, 11, "the first sample"), "the first sample", 0, kMaxBytes);
    req.stop = whole(arg(args, 12, "the end sample"), "the end sample", 0, kMaxBytes);
    int nargs = args.length();
    if (nargs < 15 || (nargs - 13) % 2 != 0)
        raise("zor:badArgument", "the parts must come as pairs of a file name and its bytes ([] on disk)");
    size_t nparts = static_cast<size_t>((nargs - 13) / 2);
    std::vector<ZorSource> sources(nparts);
    std::vector<uint8NDArray> holds(nparts);
    std::vector<const ZorSource *> ptrs;
    for (size_t k = 0; k < nparts; ++k) {
        std::string name = text(args(13 + 2 * k), "a part's file name");
        open_source(name, &args(14 + 2 * k), &sources[k], &holds[k]);
        ptrs.push_back(&sources[k]);
    }
    ZorReadPlan plan;
    ZorEngineError err;
    if (!zor_EnginePlanRead(ptrs, req, &plan, &err)) raise(err);
    Matrix out(static_cast<octave_idx_type>(plan.npick), static_cast<octave_idx_type>(plan.ncols));
    double *o = out.fortran_vec();
    if (!plan.covered && out.numel() > 0)
        std::memset(o, 0, sizeof(double) * static_cast<size_t>(out.numel()));
    if (!zor_EngineRunRead(ptrs, plan, o, 0, &err)) raise(err);
    return octave_value_list(octave_value(out));
}

octave_value_list epochs(const octave_value_list &args) {
    std::string name = text(arg(args, 1, "the file name"), "the file name");
    ZorBlocksRequest req;
    req.pos = whole(arg(args, 2, "the position"), "the position", 0, kMaxBytes);
    req.nrow = whole(arg(args, 3, "the channel count"), "the channel count", 1, INT32_MAX);
    req.ncol = whole(arg(args, 4, "the sample count"), "the sample count", 0, kMaxBytes);
    req.nblock = whole(arg(args, 5, "the epoch count"), "the epoch count", 0, kMaxBytes);
    req.fiff_type = static_cast<int32_t>(whole(arg(args, 6, "the data type"), "the data type", 0, INT32_MAX));
    NDArray cals = doubles(arg(args, 7, "the calibrations"), "the calibrations");
    req.cals = cals.data();
    req.ncals = cals.numel();
    ZorSource src;
    uint8NDArray hold;
    open_source(name, args.length() > 8 ? &args(8) : nullptr, &src, &hold);
    ZorEngineError err;
    if (!zor_EngineCheckBlocks(src, req, &err)) raise(err);
    NDArray out(dim_vector(static_cast<octave_idx_type>(req.nrow), static_cast<octave_idx_type>(req.ncol),
                           static_cast<octave_idx_type>(req.nblock)));
    if (!zor_EngineRunBlocks(src, req, out.fortran_vec(), 0, &err)) raise(err);
    return octave_value_list(octave_value(out));
}

}  // namespace

DEFUN_DLD(fiff_engine, args, nargout,
          "-*- texinfo -*-\n"
          "@deftypefn {} {} fiff_engine (@var{op}, @dots{})\n"
          "The toolbox's private raw-reading engine (scan, read, epochs, bytes).\n"
          "@end deftypefn")
{
    std::string op = text(arg(args, 0, "the operation"), "the operation");
    if (op == "scan") return scan(args, nargout);
    if (op == "read") return read(args);
    if (op == "bytes") return bytes(args);
    if (op == "epochs") return epochs(args);
    raise("zor:badArgument", "unknown operation '" + op + "' (scan, read, epochs or bytes)");
}
