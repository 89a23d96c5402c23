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
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "zor_checks.h"
#include "zor_engine.h"
#include "zor_engine_files.h"
#include "zor_fiff_encode.h"
#include "zor_info.h"
#include "zor_info_kinds.h"
#include "zor_open.h"
#include "zor_readers.h"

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
    // The result's memory from operator new, owned by the array: Octave's
    // own constructors would zero it first, a pass over the whole result
    // that the read then writes again (zeros only where a skip or the
    // table leaves columns unread).
    const dim_vector dv(static_cast<octave_idx_type>(plan.npick), static_cast<octave_idx_type>(plan.ncols));
    // safe_numel refuses a size past Octave's index range (the product
    // never wraps); allocate refuses a count too large for bytes.
    const size_t count = static_cast<size_t>(dv.safe_numel());
    double *o = std::allocator<double>().allocate(count);
    NDArray out(Array<double>(o, dv));   // owns o from here (freed if the read fails)
    if (!plan.covered && count > 0) std::memset(o, 0, sizeof(double) * count);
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

// ---- Encoding for the writers (fiff/zor_fiff_encode.h) ----------------------

// [B, bad] = fiff_engine('encode', X, div, type, buflen): the data buffers
// of the samples X (see the MEX gateway's header).
octave_value_list encode(const octave_value_list &args, int nargout) {
    const octave_value &xv = arg(args, 1, "the samples");
    if (!xv.is_double_type() || xv.iscomplex() || xv.issparse() || xv.ndims() != 2)
        raise("zor:badArgument", "the samples must be a real double matrix (nchan x n)");
    NDArray X = xv.array_value();
    const int64_t nchan = X.rows(), n = X.cols();
    NDArray div = doubles(arg(args, 2, "the divisors"), "the divisors");
    if (div.numel() != nchan) raise("zor:badArgument", "the divisors must hold one value a channel");
    const int32_t type = static_cast<int32_t>(whole(arg(args, 3, "the data type"), "the data type", 0, 16));
    if (zor_EncodeWidth(type) == 0)
        raise("zor:badArgument", "the data type must be 2, 16 (int16), 3 (int32), 4 (float) or 5 (double)");
    const int64_t buflen = whole(arg(args, 4, "the buffer length"), "the buffer length", 1, INT32_MAX);
    const int64_t nbytes = zor_EncodeBuffersSize(nchan, n, buflen, type);
    if (nbytes < 0) raise("zor:badArgument", "the buffers would be too large for a FIFF tag");
    uint8NDArray out(dim_vector(static_cast<octave_idx_type>(nbytes), 1));
    const int64_t bad = zor_EncodeBuffers(X.data(), nchan, n, div.data(), type, buflen,
                                          reinterpret_cast<uint8_t *>(out.fortran_vec()), 0);
    if (bad >= 0) {
        if (nargout < 2) raise("zor:outOfRange", zor_EngineOutOfRange(bad, nchan, type));
        octave_value_list r;
        r(0) = uint8NDArray(dim_vector(0, 1));
        r(1) = static_cast<double>(bad + 1);
        return r;
    }
    octave_value_list r;
    r(0) = out;
    if (nargout > 1) r(1) = 0.0;
    return r;
}

// B = fiff_engine('encode_epochs', D, e0, ne, mul, type): the data matrix of
// epochs e0 .. e0 + ne - 1 of D (see the MEX gateway's header).
octave_value_list encode_epochs(const octave_value_list &args) {
    const octave_value &dv = arg(args, 1, "the epochs");
    const bool single = dv.is_single_type();
    if (!(dv.is_double_type() || single) || dv.iscomplex() || dv.issparse() || dv.ndims() > 3)
        raise("zor:badArgument", "the epochs must be a real double or single array (nchan x ntimes x n_epochs)");
    const dim_vector d = dv.dims();
    const int64_t nchan = d(0), ns = d(1), have = dv.ndims() > 2 ? d(2) : 1;
    const int64_t e0 = whole(arg(args, 2, "the first epoch"), "the first epoch", 1, kMaxBytes);
    const int64_t ne = whole(arg(args, 3, "the epoch count"), "the epoch count", 0, kMaxBytes);
    if (ne > 0 && (e0 > have || ne > have - e0 + 1))
        raise("zor:badArgument", "the epochs asked for lie outside the array");
    NDArray mul = doubles(arg(args, 4, "the multipliers"), "the multipliers");
    if (mul.numel() != nchan) raise("zor:badArgument", "the multipliers must hold one value a channel");
    const int32_t type = static_cast<int32_t>(whole(arg(args, 5, "the data type"), "the data type", 4, 5));
    const double bytes = static_cast<double>(nchan) * ns * ne * zor_EncodeWidth(type);
    if (bytes > 4611686018427387904.0) raise("zor:badArgument", "the epochs would be too large");
    uint8NDArray out(dim_vector(static_cast<octave_idx_type>(bytes), 1));
    uint8_t *o = reinterpret_cast<uint8_t *>(out.fortran_vec());
    const int64_t skip = ne > 0 ? (e0 - 1) * nchan * ns : 0;   // inside the array when ne > 0
    if (single) {
        FloatNDArray D = dv.float_array_value();
        zor_EncodeEpochsSingle(D.data() + skip, nchan, ns, ne, mul.data(), type, o, 0);
    } else {
        NDArray D = dv.array_value();
        zor_EncodeEpochs(D.data() + skip, nchan, ns, ne, mul.data(), type, o, 0);
    }
    return octave_value_list(octave_value(out));
}

// ---- The block tree and the measurement info (engine/zor_info.h) -----------

// An engine value as the Octave value of the same shape.
octave_value to_octave(const ZorValue &v) {
    // Scalars and text rows as the host makes them for its own literals.
    const bool one = v.numel() == 1 && v.dims.size() == 2;
    if (v.kind == ZorValue::kDouble && one) return octave_value(v.value());
    if (v.kind == ZorValue::kLogical && one) return octave_value(v.value() != 0);
    dim_vector dv;
    dv.resize(static_cast<int>(v.dims.size()));
    for (size_t k = 0; k < v.dims.size(); ++k) dv(static_cast<int>(k)) = static_cast<octave_idx_type>(v.dims[k]);
    switch (v.kind) {
        case ZorValue::kDouble: {
            NDArray a(dv);
            if (!v.num.empty()) std::memcpy(a.fortran_vec(), v.num.data(), sizeof(double) * v.num.size());
            return octave_value(a);
        }
        case ZorValue::kLogical: {
            boolNDArray a(dv);
            bool *p = a.fortran_vec();
            for (size_t k = 0; k < v.num.size(); ++k) p[k] = v.num[k] != 0;
            return octave_value(a);
        }
        case ZorValue::kChar: {
            charNDArray a(dv);
            if (!v.text.empty()) std::memcpy(a.fortran_vec(), v.text.data(), v.text.size());
            return octave_value(a, '\'');
        }
        case ZorValue::kUint8: {
            uint8NDArray a(dv);
            if (!v.bytes.empty()) std::memcpy(a.fortran_vec(), v.bytes.data(), v.bytes.size());
            return octave_value(a);
        }
        case ZorValue::kCell: {
            Cell c(dv);
            for (size_t k = 0; k < v.elems.size(); ++k) c(static_cast<octave_idx_type>(k)) = to_octave(v.elems[k]);
            return octave_value(c);
        }
        case ZorValue::kStruct: {
            octave_map m(dv);
            const size_t nf = v.fields.size(), n = static_cast<size_t>(v.numel());
            for (size_t j = 0; j < nf; ++j) {
                Cell c(dv);
                for (size_t e = 0; e < n; ++e) c(static_cast<octave_idx_type>(e)) = to_octave(v.elems[e * nf + j]);
                m.setfield(v.fields[j], c);
            }
            return octave_value(m);
        }
        case ZorValue::kSparse: {
            const octave_idx_type nz = static_cast<octave_idx_type>(v.num.size());
            SparseMatrix S(static_cast<octave_idx_type>(v.dims[0]), static_cast<octave_idx_type>(v.dims[1]), nz);
            for (octave_idx_type k = 0; k < nz; ++k) {
                S.xridx(k) = static_cast<octave_idx_type>(v.ir[static_cast<size_t>(k)]);
                S.xdata(k) = v.num[static_cast<size_t>(k)];
            }
            for (size_t c = 0; c < v.jc.size(); ++c) S.xcidx(static_cast<octave_idx_type>(c)) = static_cast<octave_idx_type>(v.jc[c]);
            return octave_value(S);
        }
    }
    return octave_value(Matrix());
}

// A field of file_open's struct f.
octave_value f_field(const octave_scalar_map &f, const char *name) {
    if (!f.isfield(name)) raise("zor:badArgument", std::string("the file struct lacks its field ") + name);
    return f.getfield(name);
}

// A row of whole numbers from lo to hi into `out`.
template <typename T>
void whole_row(const octave_value &v, const char *what, double lo, double hi, std::vector<T> *out) {
    NDArray a = doubles(v, what);
    out->resize(static_cast<size_t>(a.numel()));
    const double *p = a.data();
    for (octave_idx_type i = 0; i < a.numel(); ++i) {
        if (!(p[i] >= lo && p[i] <= hi) || std::trunc(p[i]) != p[i])
            raise("zor:badArgument", std::string(what) + " must hold whole numbers in range");
        (*out)[static_cast<size_t>(i)] = static_cast<T>(p[i]);
    }
}

// The tag table of f, checked; `B` and `mem` hold the byte arrays alive.
void tag_table(const octave_value &fv, ZorTagTable *t, uint8NDArray *B, uint8NDArray *mem) {
    if (!fv.isstruct() || fv.numel() != 1) raise("zor:badArgument", "the file must be file_open's struct");
    const octave_scalar_map f = fv.scalar_map_value();
    t->file = text(f_field(f, "file"), "the file name");
    t->len = whole(f_field(f, "len"), "the file length", 0, kMaxBytes);
    ZorEngineError err;
    for (int r = 0; r < ZOR_TABLE_ROWS; ++r) {
        const NDArray row = doubles(f_field(f, zor_InfoTableRowNames[r]), "a row of the tag table");
        if (!zor_InfoSetTableRow(t, r, row.data(), row.numel(), &err)) raise(err);
    }
    const octave_value b = f_field(f, "B");
    if (!b.is_uint8_type()) raise("zor:badArgument", "the kept bytes must be a uint8 array");
    *B = b.uint8_array_value();
    t->B = reinterpret_cast<const uint8_t *>(B->data());
    t->nB = B->numel();
    const octave_value m = f_field(f, "mem");
    if (!m.isempty()) {
        if (!m.is_uint8_type()) raise("zor:badArgument", "the bytes in memory must be a uint8 array");
        *mem = m.uint8_array_value();
        t->mem = reinterpret_cast<const uint8_t *>(mem->data());
        t->nmem = mem->numel();
    }
    if (!zor_InfoCheckTable(*t, &err)) raise(err);
}

// [blk, owner] = fiff_engine('tree', f): the block tree of file_open's f.
octave_value_list tree(const octave_value_list &args, int nargout) {
    ZorTagTable t;
    uint8NDArray B, mem;
    tag_table(arg(args, 1, "the file"), &t, &B, &mem);
    ZorTree T;
    ZorEngineError err;
    if (!zor_InfoTree(t, &T, &err)) raise(err);
    ZorValue owner;
    octave_value_list out;
    out(0) = to_octave(zor_TreeValue(T, &owner));
    if (nargout > 1) out(1) = to_octave(owner);
    return out;
}

// fiff_engine('info', f, part, ...): a part of the measurement info of f
// (see the MEX gateway's header).
octave_value_list info(const octave_value_list &args, int nargout) {
    ZorTagTable t;
    uint8NDArray B, mem;
    tag_table(arg(args, 1, "the file"), &t, &B, &mem);
    const std::string part = text(arg(args, 2, "the part"), "the part");
    ZorTree T;
    ZorEngineError err;
    if (!zor_InfoTree(t, &T, &err)) raise(err);
    const double nb = static_cast<double>(T.nblocks());
    octave_value_list out;
    if (part == "meas" || part == "nchan") {
        const bool clean = part == "meas" && whole(arg(args, 3, "the bad-channel rule"), "the bad-channel rule", 0, 1);
        ZorValue v;
        int64_t mi = -1;
        ZorInfoTodo todo;
        if (!zor_InfoMeas(t, T, clean, part == "nchan", &v, &mi, &todo, &err)) raise(err);
        out(0) = to_octave(v);
        if (nargout > 1) out(1) = static_cast<double>(mi + 1);
        if (nargout > 2) out(2) = todo.invert_dev_head;
        if (nargout > 3) out(3) = todo.make_dev_ctf;
        return out;
    }
    if (part == "raw") {
        const int64_t cut = whole(arg(args, 3, "the cut tag"), "the cut tag", 0, static_cast<double>(t.ntags())) - 1;
        const octave_value &nv = arg(args, 4, "the channel count");
        const NDArray n = doubles(nv, "the channel count");
        if (n.numel() != 1) raise("zor:badArgument", "the channel count must be one number");
        ZorValue v;
        if (!zor_InfoRawTable(t, T, n(0), cut, &v, &err)) raise(err);
        return octave_value_list(to_octave(v));
    }
    const int64_t block = whole(arg(args, 3, "the block"), "the block", 0, nb) - 1;
    ZorValue v, w;
    if (part == "chs") {
        std::vector<int64_t> recs;
        whole_row(arg(args, 4, "the channel records"), "the channel records", 1, static_cast<double>(t.ntags()), &recs);
        for (int64_t &r : recs) --r;
        if (!zor_InfoChs(t, T, block, recs, &v, &w, &err)) raise(err);
        out(0) = to_octave(v);
        if (nargout > 1) out(1) = to_octave(w);
        return out;
    }
    if (part == "projs") {
        if (!zor_InfoProjs(t, T, block, &v, &err)) raise(err);
    } else if (part == "bads") {
        if (!zor_InfoBads(t, T, block, &v, &err)) raise(err);
    } else {
        raise("zor:badArgument", "unknown part '" + part + "' of the info (meas, nchan, chs, projs, bads or raw)");
    }
    out(0) = to_octave(v);
    return out;
}

// ---- Opening and whole-file readers (engine/zor_open.h, zor_readers.h) ------

// The largest array Octave holds, for a decompressed file.
const int64_t kHostBytes = std::numeric_limits<octave_idx_type>::max();

// A file name: a char row, else '' (which zor_OpenPath refuses, saying what
// a file name must be).
std::string file_name(const octave_value &v) { return v.is_string() && v.rows() == 1 ? v.string_value() : ""; }

// f = fiff_engine('open', file, lean): file_open's struct f.
octave_value_list open(const octave_value_list &args) {
    const std::string name = file_name(arg(args, 1, "the file name"));
    const bool lean = args.length() > 2 && whole(args(2), "the lean flag", 0, 1);
    ZorOpenFile f;
    ZorEngineError err;
    if (!zor_OpenPath(name, lean, kHostBytes, &f, &err)) raise(err);
    return octave_value_list(to_octave(zor_OpenTakeValue(&f)));
}

// [v, warnings] = fiff_engine('load', what, file): what a reader returns.
octave_value_list load(const octave_value_list &args, int nargout) {
    const std::string what = text(arg(args, 1, "the reader"), "the reader");
    const std::string name = file_name(arg(args, 2, "the file name"));
    ZorLoad L;
    ZorEngineError err;
    if (!zor_Load(what, name, kHostBytes, &L, &err)) raise(err);
    octave_value_list out;
    out(0) = to_octave(L.value);
    if (nargout > 1) out(1) = to_octave(L.warnings_value());
    return out;
}

// words = fiff_engine('check', what, f): check_missing's or check_holds's
// words for file_open's f.
octave_value_list check(const octave_value_list &args) {
    const std::string what = text(arg(args, 1, "the check"), "the check");
    ZorTagTable t;
    uint8NDArray B, mem;
    tag_table(arg(args, 2, "the file"), &t, &B, &mem);
    const octave_scalar_map f = args(2).scalar_map_value();
    const int64_t cut = whole(f_field(f, "cut"), "the cut tag", 0, static_cast<double>(t.ntags()));
    const int64_t tail = whole(f_field(f, "tail"), "the tail", 0, 15);
    std::string words;
    ZorEngineError err;
    if (!zor_CheckWords(what, t, cut, tail, &words, &err)) raise(err);
    return octave_value_list(to_octave(words.empty() ? ZorValue::no_text() : ZorValue::str(words)));
}

// fiff_engine('kinds'): the engine's table of kinds, group by group.
octave_value_list kinds() {
    octave_scalar_map groups;
    for (const ZorKindEntry &e : zor_InfoKinds) {
        octave_scalar_map g = groups.isfield(e.group) ? groups.getfield(e.group).scalar_map_value() : octave_scalar_map();
        g.setfield(e.name, static_cast<double>(e.value));
        groups.setfield(e.group, g);
    }
    return octave_value_list(octave_value(groups));
}

// ---- The writers' file operations (engine/zor_engine_files.h) --------------

// made = fiff_engine('link', from, to): a second name for a file (see the
// MEX gateway's header).
octave_value_list link_file(const octave_value_list &args) {
    const std::string from = text(arg(args, 1, "the file name"), "the file name");
    const std::string to = text(arg(args, 2, "the second name"), "the second name");
    bool made = false;
    ZorEngineError err;
    if (!zor_EngineLink(from, to, &made, &err)) raise(err);
    return octave_value_list(octave_value(made));
}

// fiff_engine('sync', name): a file or folder synced to the disk.
octave_value_list sync_file(const octave_value_list &args) {
    const std::string name = text(arg(args, 1, "the file name"), "the file name");
    ZorEngineError err;
    if (!zor_EngineSync(name, &err)) raise(err);
    return octave_value_list();
}

}  // namespace

DEFUN_DLD(fiff_engine, args, nargout,
          "-*- texinfo -*-\n"
          "@deftypefn {} {} fiff_engine (@var{op}, @dots{})\n"
          "The toolbox's private raw-reading engine (scan, read, epochs, bytes), the block tree and measurement info (tree, info, kinds), opening and whole-file readers (open, load, check) and the writers' encoder and file operations (encode, encode_epochs, link, sync).\n"
          "@end deftypefn")
{
    std::string op = text(arg(args, 0, "the operation"), "the operation");
    if (op == "scan") return scan(args, nargout);
    if (op == "read") return read(args);
    if (op == "bytes") return bytes(args);
    if (op == "epochs") return epochs(args);
    if (op == "encode") return encode(args, nargout);
    if (op == "encode_epochs") return encode_epochs(args);
    if (op == "tree") return tree(args, nargout);
    if (op == "info") return info(args, nargout);
    if (op == "kinds") return kinds();
    if (op == "open") return open(args);
    if (op == "load") return load(args, nargout);
    if (op == "check") return check(args);
    if (op == "link") return link_file(args);
    if (op == "sync") return sync_file(args);
    raise("zor:badArgument", "unknown operation '" + op +
                                 "' (scan, read, epochs, bytes, encode, encode_epochs, tree, info, kinds, open, load, check, link or sync)");
}
