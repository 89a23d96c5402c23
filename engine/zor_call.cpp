// fiff_engine's calls, for both gateways (zor_call.h): the operation table,
// the argument checks and every message. fiff_engine is the toolbox's
// private entry point to its engine (engine/zor_engine.h, engine/zor_info.h),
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
//   X = fiff_engine('read', correction, first, ...)
//       the same samples corrected as they are read (engine/zor_mix.h): rows
//       picks of (I + A * B) times the calibrated channels; the correction is
//       a struct of A (nchan x k), B (k x nchan) and cals (every channel's,
//       those of the picks equal to cals); only the channels the rows need
//       are read
//   X = fiff_engine('epochs', file, pos, nchan, ntimes, nepochs, type, cals [, bytes [, correction]])
//       the data of an epochs file: nepochs x nchan x ntimes values of FIFF
//       type `type` (4 float, 5 double) stored from byte pos on, as an
//       nchan x ntimes x nepochs double array, each channel times its cal;
//       with a correction (a struct of A and B), every sample (I + A * B) x
//   Y = fiff_engine('mix', X, correction)
//       X (nchan x n, or nchan x n x m) with every column x made
//       (I + A * B) x (a struct of A and B)
//   S = fiff_engine('inverse', K, w, combine, X, sel, epoch)
//   S = fiff_engine('inverse', K, w, combine, 'read', [correction,] first, ...)
//       source estimates (engine/zor_inverse.h): the kernel K (rows x
//       nchan) times the data, by the host's matrix product a block of
//       samples at a time, each block's three rows a source combined
//       (combine 1) and each row times its weight in w ([] for none): an
//       nout x n double matrix. The data are rows sel (1-based, [] for rows
//       1 .. nchan) of X (nchan x n, or of epoch `epoch` of an nchan x n x
//       m array; epoch [] for all its columns), or the samples a 'read'
//       with the arguments that follow gives, read a block at a time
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
//       the measurement info of f (zor_InfoMeas), the 1-based
//       measurement-info block, and what the caller finishes: the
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
//       syncs the file or folder `name` to the disk (fsync); no output
//   B = fiff_engine('tags', kinds, types, counts, values)
//       the whole tags of the small writers (fiff/zor_fiff_tags.h): tag k
//       of kind kinds(k) and type types(k) made of the next counts(k) of
//       the double values (a row or column each), as one uint8 column
//   left = fiff_engine('save', file, bytes, overwrite, sync, limit, faults)
//       writes the uint8 array `bytes` (or a cell of them, one after
//       another) as the new file `file`, safely
//       (zor_EngineSave): overwrite and sync true or false, limit the bytes
//       after which a write fails as on a full disk (-1: none), faults the
//       commit's steps that fail (comma-separated, '' for none); left
//       tells what could not be removed after the commit ('' for nothing)
//   left = fiff_engine('commit', sync, ready1, file1, faults1, ...)
//       puts the finished temporary files ready1, ... in place as file1,
//       ... (zor_EngineCommit), the first file's folder synced with sync
//   left = fiff_engine('write', what, file, head, tail, limit, faults, value..., options...)
//       a small writer's whole file (engine/zor_write_small.h: events,
//       trans, proj, cov, source_spaces, forward; engine/zor_write_kinds.h:
//       annotations, fiducials, bem, bem_solution): its value checked, its
//       tags made between the uint8 head and tail, gzipped for a .gz name
//       and saved as 'save' does, with the writer's options 'overwrite'
//       and 'sync'
//   B = fiff_engine('mne_blocks', 'src', src, inverses, what, file)
//   B = fiff_engine('mne_blocks', 'parent_meas', info, light, inverse, what, file)
//       the blocks of a writer that makes the rest of its file itself (the
//       inverse operator's), checked in the words of the field `what` of
//       the file `file`: the source spaces (engine/zor_write_source_spaces.h)
//       with the host's inverses of their transforms; the parent
//       measurement (engine/zor_write_forward.h) of the info and its light
//       info, with the host's inverse of its MEG-to-head transform. B is a
//       uint8 column
//   B = fiff_engine('projs', projs, ch_names, cut, what, file)
//       an info writer's projector block, its names mapped from ch_names to
//       cut (cells of names), faults named after the field `what`
//   B = fiff_engine('annotations', ann, orig_time, file)
//       a raw writer's annotation block (engine/zor_write_kinds.h; empty
//       for no annotations), the time origin [seconds microseconds] or []
//   [v, per_line, bad] = fiff_engine('numbers', text)
//       the white-space-separated fields of the uint8 array `text` read as
//       numbers (zor_text.h: as Python's float() reads them, correctly
//       rounded): v, one double a field, and per_line, the fields of each
//       line ('\n' ends a line), as columns; bad is 0, or the 1-based index
//       of the first field that is not a number (v is then zeros from it
//       on, per_line counts the fields up to it, its line's last). Asked
//       for fewer outputs, a bad field is the error zor:badArgument
//   [data, vertices, tmin, tstep, subject] = fiff_engine('stc', file, 'subject', s)
//       the source estimate `file` (engine/zor_source_files.h: a volume's
//       file, either half or the stem of a surface's pair, .stc or .w):
//       data (sources x times, single), vertices (a 1 x 1 or 1 x 2 cell of
//       1-based rows), tmin and tstep (s), and the option subject ('' when
//       not given)
//   label = fiff_engine('label', file, 'subject', s)
//       the FreeSurfer label `file` as zor_read_label's struct
//   B = fiff_engine('info_write', 'meas', info, file, data_type, reset_range, inverses)
//   B = fiff_engine('info_write', 'chs', info, file)
//   B = fiff_engine('info_write', 'check', info, file)
//       the measurement info of the info writers (engine/zor_write_info.h),
//       checked in the words of the file `file`: 'meas' its block and the
//       processing history after it, with the data-pack tag of FIFF type
//       data_type ([] for none), every channel's range 1 when reset_range
//       is 1, and the host's inverses of the info's transforms (a struct,
//       see ZorInfoWriteOptions); 'chs' its channel records and bad-channel
//       block (a forward's parent measurement); 'check' the checks alone,
//       B empty. B is a uint8 column
//
// Every argument and every range is checked before an output is made, and
// every count that becomes an array before the array is asked for: one past
// the file is zor:truncated, one past what the host's arrays hold is
// zor:outOfMemory, as is memory that runs out. A call with more arguments or
// outputs than its form has is zor:badArgument. Faults are "zor:<fault>"
// errors whose messages name the file (or the call, where there is none).
#include "zor_call.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "zor_checks.h"
#include "zor_engine.h"
#include "zor_engine_files.h"
#include "zor_fiff_encode.h"
#include "zor_fiff_tags.h"
#include "zor_info.h"
#include "zor_info_kinds.h"
#include "zor_inverse.h"
#include "zor_open.h"
#include "zor_readers.h"
#include "zor_source_files.h"
#include "zor_write_info.h"
#include "zor_write_kinds.h"
#include "zor_write_forward.h"
#include "zor_write_small.h"
#include "zor_write_source_spaces.h"
#include "zor_write_stream.h"
#include "zor_text.h"

namespace {

// The largest count or position taken from a caller: whole numbers up to it
// are exact doubles and fit every index type the engine uses.
constexpr double kMaxCount = 9007199254740992.0;   // 2^53

[[noreturn]] void raise(const char *id, const std::string &msg) {
    throw ZorCallError{id, "fiff_engine: " + msg};
}
[[noreturn]] void raise(const ZorEngineError &e) { raise(e.id.c_str(), e.message); }
void check(bool ok, const ZorEngineError &e) {
    if (!ok) raise(e);
}

// ---- Argument checks ------------------------------------------------------

bool real_full(const ZorArg &a) { return !a.complex() && !a.sparse(); }

std::string text(const ZorArg &a, const char *what) {
    if (a.cls() != ZorClass::kChar || a.ndims() != 2 || a.dim(0) > 1)
        raise("zor:badArgument", std::string(what) + " must be a character row");
    std::string s = a.chars();
    if (s.find('\0') != std::string::npos) raise("zor:badArgument", std::string(what) + " holds a NUL character");
    return s;
}

struct Doubles {
    const double *p;
    int64_t n;
};
Doubles doubles(const ZorArg &a, const char *what) {
    if (a.cls() != ZorClass::kDouble || !real_full(a))
        raise("zor:badArgument", std::string(what) + " must be a real double array");
    return {static_cast<const double *>(a.data()), a.numel()};
}

bool is_whole(double v, double lo, double hi) { return v >= lo && v <= hi && std::trunc(v) == v; }

// One whole number from lo to hi.
int64_t whole(const ZorArg &a, const char *what, double lo, double hi) {
    const Doubles d = doubles(a, what);
    if (d.n != 1 || !is_whole(d.p[0], lo, hi)) {
        char buf[192];
        std::snprintf(buf, sizeof buf, "%s must be a whole number from %.0f to %.0f", what, lo, hi);
        raise("zor:badArgument", buf);
    }
    return static_cast<int64_t>(d.p[0]);
}

// A double array of whole numbers from lo to hi.
std::vector<int64_t> whole_row(const ZorArg &a, const char *what, double lo, double hi) {
    const Doubles d = doubles(a, what);
    std::vector<int64_t> out(static_cast<size_t>(d.n));
    for (int64_t i = 0; i < d.n; ++i) {
        if (!is_whole(d.p[i], lo, hi)) raise("zor:badArgument", std::string(what) + " must hold whole numbers in range");
        out[static_cast<size_t>(i)] = static_cast<int64_t>(d.p[i]);
    }
    return out;
}

// A source: file `name`, or the uint8 bytes `mem` when it is given and not
// empty.
void open_source(const std::string &name, const ZorArg *mem, ZorSource *src) {
    if (mem && mem->numel() > 0) {
        if (mem->cls() != ZorClass::kUint8 || !real_full(*mem))
            raise("zor:badArgument", zor_EngineFileLabel(name) + ": the bytes in memory must be a uint8 array");
        src->set_memory(static_cast<const char *>(mem->data()), mem->numel(), name);
        return;
    }
    ZorEngineError err;
    check(src->open_file(name, &err), err);
}

// ---- One call -------------------------------------------------------------

class Call {
   public:
    Call(const ZorArgs &args, ZorOutputs &out) : args_(args), out(out) {}
    int count() const { return args_.count(); }
    const ZorArg &arg(int k, const char *what) const {
        if (k >= args_.count()) raise("zor:badArgument", std::string("missing argument: ") + what);
        return args_.at(k);
    }
    const ZorArg *optional(int k) const { return k < args_.count() ? &args_.at(k) : nullptr; }
    std::string text(int k, const char *what) const { return ::text(arg(k, what), what); }
    Doubles doubles(int k, const char *what) const { return ::doubles(arg(k, what), what); }
    int64_t whole(int k, const char *what, double lo, double hi) const { return ::whole(arg(k, what), what, lo, hi); }
    bool want(int k) const { return k < out.slots(); }
    bool product(const ZorArg &A, int64_t r0, int64_t nr, const double *B, int64_t n, double *C) const {
        return args_.product(A, r0, nr, B, n, C);
    }

    // Refuses an array of `count` elements that the host cannot hold, before
    // it is asked for; `label` names the file or the call.
    void fits(double count, const std::string &label) const {
        if (count > limit()) {
            char buf[96];
            std::snprintf(buf, sizeof buf, ": the result would have %.0f elements, more than the host allows", count);
            raise("zor:outOfMemory", label + buf);
        }
    }
    // The most elements an array may have: the host's limit, and never past
    // kMaxCount.
    int64_t max_count() const { return static_cast<int64_t>(limit()); }
    // The same for engine values and every value inside them.
    void fits(std::initializer_list<const ZorValue *> values, const std::string &file) const {
        for (const ZorValue *v : values)
            if (!value_fits(*v)) raise("zor:outOfMemory", zor_EngineFileLabel(file) + ": the result would have more elements than the host allows");
    }

    // Outputs, each made by the gateway and then written.
    void scalar(int k, double v) {
        const int64_t d[2] = {1, 1};
        *out.doubles(k, d, 2) = v;
    }
    template <typename T>
    void row(int k, const std::vector<T> &v) {
        const int64_t d[2] = {1, static_cast<int64_t>(v.size())};
        double *p = out.doubles(k, d, 2);
        for (size_t i = 0; i < v.size(); ++i) p[i] = static_cast<double>(v[i]);
    }

   private:
    double limit() const {
        const double host = static_cast<double>(out.max_elements());
        return host < kMaxCount ? host : kMaxCount;
    }
    bool value_fits(const ZorValue &v) const {
        double n = 1;
        for (int64_t d : v.dims) {
            if (d < 0 || static_cast<double>(d) > limit()) return false;
            n *= static_cast<double>(d);
        }
        if (n > limit()) return false;
        if (v.kind == ZorValue::kStruct && n * static_cast<double>(v.fields.size()) > limit()) return false;
        if (v.kind == ZorValue::kSparse && static_cast<double>(v.num.size()) > limit()) return false;
        for (const ZorValue &e : v.elems)
            if (!value_fits(e)) return false;
        return true;
    }

    const ZorArgs &args_;

   public:
    ZorOutputs &out;
};

// An operation (or a part of one): its name, its handler, the most
// arguments a call passes (the operation's name included; -1: any number)
// and the most outputs it gives, and its call form for messages.
template <typename Handler>
struct Row {
    const char *name;
    Handler run;
    int max_args;
    int max_out;
    const char *form;
};

// The row named `name`, or the error that lists the table's names; a call
// with more arguments or outputs than the row's form is refused.
template <typename Handler, size_t N>
const Row<Handler> &look_up(const Row<Handler> (&table)[N], const std::string &name, const char *what,
                            const Call &c) {
    for (const Row<Handler> &r : table) {
        if (name != r.name) continue;
        const std::string which = std::string(what) + " '" + r.name + "'";
        if (r.max_args >= 0 && c.count() > r.max_args)
            raise("zor:badArgument", "too many arguments for the " + which + ": its call is " + r.form);
        if (c.out.nargout() > r.max_out) {
            char buf[64];
            if (r.max_out == 0) std::snprintf(buf, sizeof buf, " gives no output: ");
            else std::snprintf(buf, sizeof buf, " gives at most %d output%s: ", r.max_out, r.max_out == 1 ? "" : "s");
            raise("zor:badArgument", "the " + which + buf + r.form);
        }
        return r;
    }
    std::string names;
    for (size_t k = 0; k < N; ++k) names += std::string(k == 0 ? "" : k + 1 == N ? " or " : ", ") + table[k].name;
    raise("zor:badArgument", "unknown " + std::string(what) + " '" + name + "' (" + names + ")");
}

// ---- The raw-reading operations (engine/zor_engine.h) ---------------------

void scan(Call &c) {
    const std::string name = c.text(1, "the file name");
    const int64_t keep_max = c.whole(2, "the largest kept payload", 0, kMaxCount);
    ZorSource src;
    open_source(name, c.optional(3), &src);
    ZorScan s;
    ZorEngineError err;
    check(zor_EngineScan(src, keep_max, &s, &err), err);
    c.fits(static_cast<double>(s.kind.size() > s.kept.size() ? s.kind.size() : s.kept.size()),
           zor_EngineFileLabel(name));
    c.row(0, s.kind);
    if (c.want(1)) c.row(1, s.type);
    if (c.want(2)) c.row(2, s.size);
    if (c.want(3)) c.row(3, s.next);
    if (c.want(4)) c.row(4, s.fpos);
    if (c.want(5)) c.row(5, s.bpos);
    if (c.want(6)) {
        uint8_t *b = c.out.bytes(6, 1, static_cast<int64_t>(s.kept.size()));
        if (!s.kept.empty()) std::memcpy(b, s.kept.data(), s.kept.size());
    }
    if (c.want(7)) c.scalar(7, static_cast<double>(s.cut));
    if (c.want(8)) c.scalar(8, static_cast<double>(s.tail));
}

void bytes(Call &c) {
    const std::string name = c.text(1, "the file name");
    const int64_t pos = c.whole(2, "the position", 0, kMaxCount);
    const int64_t n = c.whole(3, "the count", 0, kMaxCount);
    ZorSource src;
    open_source(name, c.optional(4), &src);
    ZorEngineError err;
    if (pos > src.length() || n > src.length() - pos) {
        zor_EngineBytes(src, pos, n, nullptr, &err);   // the message of a range past the file
        raise(err);
    }
    c.fits(static_cast<double>(n), zor_EngineFileLabel(name));
    uint8_t *b = c.out.bytes(0, 1, n);
    check(zor_EngineBytes(src, pos, n, reinterpret_cast<char *>(b), &err), err);
}

// A correction (engine/zor_mix.h): the struct of A (nchan x k), B (k x
// nchan) and, for a read of a recording, cals (one per channel: the
// calibrations of the channels read only for the correction).
struct MixArgs {
    const double *A = nullptr, *B = nullptr, *cals = nullptr;
    int64_t k = 0;
};
MixArgs mix_args(const ZorArg &s, int64_t nchan, bool with_cals) {
    const char *form = with_cals ? "the correction must be a struct of A (nchan x k), B (k x nchan) and cals (nchan)"
                                 : "the correction must be a struct of A (nchan x k) and B (k x nchan)";
    if (s.cls() != ZorClass::kStruct || s.numel() != 1) raise("zor:badArgument", form);
    const ZorArg *a = s.field("A"), *b = s.field("B"), *cl = with_cals ? s.field("cals") : nullptr;
    if (!a || !b || (with_cals && !cl)) raise("zor:badArgument", form);
    MixArgs m;
    const Doubles da = doubles(*a, "the correction's A"), db = doubles(*b, "the correction's B");
    m.k = a->ndims() == 2 ? a->dim(1) : -1;
    if (a->ndims() != 2 || a->dim(0) != nchan || b->ndims() != 2 || b->dim(0) != m.k || b->dim(1) != nchan)
        raise("zor:badArgument", std::string(form) + ", for " + std::to_string(nchan) + " channels");
    m.A = da.p;
    m.B = db.p;
    if (with_cals) {
        const Doubles dc = doubles(*cl, "the correction's cals");
        if (dc.n != nchan) raise("zor:badArgument", std::string(form) + ", for " + std::to_string(nchan) + " channels");
        m.cals = dc.p;
    }
    return m;
}

// The mix of rows `picks` of a correction.
void build_mix(const MixArgs &m, int64_t nchan, const std::vector<int32_t> &picks, ZorMix *mix,
               std::vector<int32_t> *inputs) {
    std::string why;
    if (m.k > 0 && !zor_MixBuild(m.A, m.B, nchan, m.k, picks, mix, inputs, &why)) raise("zor:badArgument", why);
}

// A read of a recording's samples: its request, the correction it applies
// and the parts it reads; req.cals may point into in_cals.
struct ReadArgs {
    ZorReadRequest req;
    ZorMix mix;
    std::vector<double> in_cals;
    std::vector<ZorSource> sources;
    std::vector<const ZorSource *> ptrs;
    ReadArgs() = default;
    ReadArgs(const ReadArgs &) = delete;
    ReadArgs &operator=(const ReadArgs &) = delete;
    int64_t rows() const { return mix.k > 0 ? mix.nout : static_cast<int64_t>(req.picks.empty() ? req.nchan : req.picks.size()); }
};

// The arguments of a read ([correction,] first, ..., stop, file1, mem1,
// ...), from argument `at` on to the last.
void read_args(Call &c, int at, ReadArgs *r) {
    // The correction comes first when there is one, so that a recording
    // keeps its whole argument list in one cell.
    const bool mixed = c.count() > at && c.arg(at, "the segment table").cls() == ZorClass::kStruct;
    const int o = at - 1 + (mixed ? 1 : 0);
    ZorReadRequest &req = r->req;
    for (int f = 0; f < ZOR_SEG_FIELDS; ++f) {
        const Doubles row = c.doubles(o + 1 + f, "a row of the segment table");
        req.seg[f] = row.p;
        if (f == 0) req.nseg = row.n;
        else if (row.n != req.nseg) raise("zor:badArgument", "the rows of the segment table differ in length");
    }
    req.nchan = c.whole(o + 8, "the channel count", 1, INT32_MAX);
    const Doubles picks = c.doubles(o + 9, "the picks");
    req.picks.reserve(static_cast<size_t>(picks.n));
    for (int64_t i = 0; i < picks.n; ++i) {
        if (!is_whole(picks.p[i], 1, static_cast<double>(req.nchan))) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "pick %lld (%g) is not a channel number from 1 to %lld",
                          static_cast<long long>(i + 1), picks.p[i], static_cast<long long>(req.nchan));
            raise("zor:badArgument", buf);
        }
        req.picks.push_back(static_cast<int32_t>(picks.p[i]) - 1);
    }
    const Doubles cals = c.doubles(o + 10, "the calibrations");
    req.cals = cals.p;
    req.ncals = cals.n;
    req.start = c.whole(o + 11, "the first sample", 0, kMaxCount);
    req.stop = c.whole(o + 12, "the end sample", 0, kMaxCount);
    if (c.count() < o + 15 || (c.count() - o - 13) % 2 != 0)
        raise("zor:badArgument", "the parts must come as pairs of a file name and its bytes ([] on disk)");
    // A corrected read reads the channels the correction needs, each with
    // its own calibration; the picks' calibrations must be theirs.
    if (mixed) {
        const MixArgs m = mix_args(c.arg(at, "the correction"), req.nchan, true);
        const int64_t npick = req.picks.empty() ? req.nchan : static_cast<int64_t>(req.picks.size());
        if (cals.n != npick) raise("zor:badArgument", "the calibrations must be one per pick");
        for (int64_t q = 0; q < npick; ++q)
            if (!(cals.p[q] == m.cals[req.picks.empty() ? q : req.picks[static_cast<size_t>(q)]]))
                raise("zor:badArgument", "the calibrations of the picks differ from the correction's");
        std::vector<int32_t> inputs;
        build_mix(m, req.nchan, req.picks, &r->mix, &inputs);
        if (r->mix.k > 0) {
            r->in_cals.resize(inputs.size());
            for (size_t i = 0; i < inputs.size(); ++i) r->in_cals[i] = m.cals[inputs[i]];
            req.picks = inputs;
            req.cals = r->in_cals.data();
            req.ncals = static_cast<int64_t>(r->in_cals.size());
        }
    }
    r->sources = std::vector<ZorSource>(static_cast<size_t>((c.count() - o - 13) / 2));
    for (size_t k = 0; k < r->sources.size(); ++k) {
        const int a = o + 13 + 2 * static_cast<int>(k);
        open_source(c.text(a, "a part's file name"), c.optional(a + 1), &r->sources[k]);
        r->ptrs.push_back(&r->sources[k]);
    }
}

// Reads what `plan` (of r's request) asks for into out (r.rows() x
// plan.ncols).
void run_read(const ReadArgs &r, const ZorReadPlan &plan, double *out) {
    // Zeros only where a skip or the table leaves columns unread.
    if (!plan.covered && r.rows() * plan.ncols > 0)
        std::memset(out, 0, sizeof(double) * static_cast<size_t>(r.rows() * plan.ncols));
    ZorEngineError err;
    if (r.mix.k > 0) check(zor_EngineRunMixedRead(r.ptrs, plan, r.mix, out, 0, &err), err);
    else check(zor_EngineRunRead(r.ptrs, plan, out, 0, &err), err);
}

void read(Call &c) {
    ReadArgs r;
    read_args(c, 1, &r);
    ZorReadPlan plan;
    ZorEngineError err;
    check(zor_EnginePlanRead(r.ptrs, r.req, &plan, &err), err);
    c.fits(static_cast<double>(r.rows()) * static_cast<double>(plan.ncols), zor_EngineFileLabel(r.ptrs[0]->name()));
    const int64_t dims[2] = {r.rows(), plan.ncols};
    // The result comes uninitialised (a whole recording is written once,
    // not zeroed first).
    run_read(r, plan, c.out.doubles(0, dims, 2));
}

void epochs(Call &c) {
    const std::string name = c.text(1, "the file name");
    ZorBlocksRequest req;
    req.pos = c.whole(2, "the position", 0, kMaxCount);
    req.nrow = c.whole(3, "the channel count", 1, INT32_MAX);
    req.ncol = c.whole(4, "the sample count", 0, kMaxCount);
    req.nblock = c.whole(5, "the epoch count", 0, kMaxCount);
    req.fiff_type = static_cast<int32_t>(c.whole(6, "the data type", 0, INT32_MAX));
    const Doubles cals = c.doubles(7, "the calibrations");
    req.cals = cals.p;
    req.ncals = cals.n;
    // A correction of every epoch (fiff_engine('epochs', ..., bytes, correction)).
    ZorMix mix;
    if (const ZorArg *m = c.optional(9)) {
        std::vector<int32_t> inputs;
        build_mix(mix_args(*m, req.nrow, false), req.nrow, {}, &mix, &inputs);
    }
    ZorSource src;
    open_source(name, c.optional(8), &src);
    ZorEngineError err;
    check(zor_EngineCheckBlocks(src, req, &err), err);
    c.fits(static_cast<double>(req.nrow) * static_cast<double>(req.ncol) * static_cast<double>(req.nblock),
           zor_EngineFileLabel(name));
    const int64_t dims[3] = {req.nrow, req.ncol, req.nblock};
    check(zor_EngineRunBlocks(src, req, c.out.doubles(0, dims, 3), 0, &err, mix.k > 0 ? &mix : nullptr), err);
}

// Y = fiff_engine('mix', X, correction): X (nchan x ...) with each column
// corrected (evoked data, held in memory).
void mix_data(Call &c) {
    const ZorArg &x = c.arg(1, "the data");
    if (x.cls() != ZorClass::kDouble || !real_full(x) || x.dim(0) < 1)
        raise("zor:badArgument", "the data must be a real double array of one row a channel");
    const int64_t nchan = x.dim(0), ncols = x.numel() / nchan;
    ZorMix mix;
    std::vector<int32_t> inputs;
    build_mix(mix_args(c.arg(2, "the correction"), nchan, false), nchan, {}, &mix, &inputs);
    std::vector<int64_t> dims(static_cast<size_t>(x.ndims()));
    for (int d = 0; d < x.ndims(); ++d) dims[static_cast<size_t>(d)] = x.dim(d);
    if (dims.size() > 3) raise("zor:badArgument", "the data must have at most three dimensions");
    double *out = c.out.doubles(0, dims.data(), static_cast<int>(dims.size()));
    if (x.numel() > 0) std::memcpy(out, x.data(), sizeof(double) * static_cast<size_t>(x.numel()));
    if (mix.k > 0) {
        std::vector<double> work(static_cast<size_t>(zor_MixScratch(mix)));
        zor_MixApply(mix, out, ncols, out, work.data());
    }
}

// S = fiff_engine('inverse', K, w, combine, X, sel, epoch)
// S = fiff_engine('inverse', K, w, combine, 'read', [correction,] first, ...)
// Source estimates (engine/zor_inverse.h): the kernel K (rows x nchan) times
// the data, a block of samples at a time by the host's product, each block
// combined (three rows a source) and weighted by w as it is made.
void inverse(Call &c) {
    const ZorArg &k = c.arg(1, "the kernel");
    if (k.cls() != ZorClass::kDouble || !real_full(k) || k.ndims() != 2 || k.dim(0) < 1 || k.dim(1) < 1)
        raise("zor:badArgument", "the kernel must be a real double matrix (rows x channels)");
    const int64_t rows = k.dim(0), nchan = k.dim(1);
    const Doubles w = c.doubles(2, "the weights");
    const bool combine = c.whole(3, "the combine flag", 0, 1) == 1;
    if (combine && rows % 3 != 0) raise("zor:badArgument", "a combined kernel must have three rows a source");
    const int64_t nout = combine ? rows / 3 : rows;
    if (w.n != 0 && w.n != nout) raise("zor:badArgument", "the weights must be one per estimate row, or none");
    // The data: a matrix (or epochs) in memory with the kernel's channels
    // among its rows, or samples read from a recording.
    const ZorArg &d = c.arg(4, "the data");
    const bool from_file = d.cls() == ZorClass::kChar;
    ReadArgs r;
    ZorReadPlan plan;
    const double *x = nullptr;
    int64_t ldx = 0, ncols = 0;
    std::vector<int64_t> sel;
    if (from_file) {
        if (c.text(4, "the data") != "read") raise("zor:badArgument", "the data must be a matrix or 'read'");
        read_args(c, 5, &r);
        if (r.rows() != nchan) raise("zor:badArgument", "the read must give one row a channel of the kernel");
        ZorEngineError err;
        check(zor_EnginePlanRead(r.ptrs, r.req, &plan, &err), err);
        ncols = plan.ncols;
    } else {
        if (c.count() > 7) raise("zor:badArgument", "too many arguments for data in memory");
        if (d.cls() != ZorClass::kDouble || !real_full(d) || d.ndims() > 3)
            raise("zor:badArgument", "the data must be a real double array (channels x samples [x epochs])");
        const Doubles rowsel = c.doubles(5, "the channel rows");
        const Doubles ep = c.doubles(6, "the epoch");
        ldx = d.dim(0);
        if (rowsel.n == 0 && ldx != nchan) raise("zor:badArgument", "the data must have one row a channel of the kernel");
        if (rowsel.n != 0 && rowsel.n != nchan) raise("zor:badArgument", "the channel rows must be one per channel of the kernel");
        bool plain = true;
        for (int64_t i = 0; i < rowsel.n; ++i) {
            if (!is_whole(rowsel.p[i], 1, static_cast<double>(ldx)))
                raise("zor:badArgument", "the channel rows must be whole numbers from 1 to the data's rows");
            sel.push_back(static_cast<int64_t>(rowsel.p[i]) - 1);
            plain = plain && sel.back() == i;
        }
        if (plain) sel.clear();
        x = static_cast<const double *>(d.data());
        ncols = d.dim(1) * d.dim(2);
        if (ep.n > 1 || (ep.n == 1 && !is_whole(ep.p[0], 1, static_cast<double>(d.dim(2)))))
            raise("zor:badArgument", "the epoch must be [] or a whole number from 1 to the data's epochs");
        if (ep.n == 1) {
            ncols = d.dim(1);
            if (x) x += (static_cast<int64_t>(ep.p[0]) - 1) * ldx * ncols;
        }
    }
    c.fits(static_cast<double>(nout) * static_cast<double>(ncols), from_file ? zor_EngineFileLabel(r.ptrs[0]->name()) : "inverse");
    const int64_t dims[2] = {nout, ncols};
    double *out = c.out.doubles(0, dims, 2);
    const ZorInverseBlocks blk = zor_InverseBlocks(rows, ncols);
    std::vector<double> prod(static_cast<size_t>(blk.rows * blk.cols));
    std::vector<double> block;
    if (from_file || !sel.empty()) block.resize(static_cast<size_t>(nchan * blk.cols));
    for (int64_t c0 = 0; c0 < ncols; c0 += blk.cols) {
        const int64_t n = std::min(blk.cols, ncols - c0);
        const double *b = x + c0 * ldx;   // the block's columns, whole, when no rows are picked
        if (from_file) {
            ZorReadRequest req = r.req;
            req.start = r.req.start + c0;
            req.stop = req.start + n;
            ZorReadPlan part;
            ZorEngineError err;
            check(zor_EnginePlanRead(r.ptrs, req, &part, &err), err);
            run_read(r, part, block.data());
            b = block.data();
        } else if (!sel.empty()) {
            for (int64_t t = 0; t < n; ++t)
                for (int64_t i = 0; i < nchan; ++i)
                    block[static_cast<size_t>(t * nchan + i)] = b[t * ldx + sel[static_cast<size_t>(i)]];
            b = block.data();
        }
        for (int64_t r0 = 0; r0 < rows; r0 += blk.rows) {
            const int64_t nr = std::min(blk.rows, rows - r0);
            if (!c.product(k, r0, nr, b, n, prod.data())) raise("zor:internal", "the host's matrix product failed");
            const int64_t o0 = combine ? r0 / 3 : r0;
            zor_InverseFinish(prod.data(), nr, n, combine, w.n ? w.p + o0 : nullptr, out + c0 * nout + o0, nout);
        }
    }
}

// ---- Encoding for the writers (fiff/zor_fiff_encode.h) --------------------

void encode(Call &c) {
    const ZorArg &x = c.arg(1, "the samples");
    if (x.cls() != ZorClass::kDouble || !real_full(x) || x.ndims() != 2)
        raise("zor:badArgument", "the samples must be a real double matrix (nchan x n)");
    const int64_t nchan = x.dim(0), n = x.dim(1);
    const Doubles div = c.doubles(2, "the divisors");
    if (div.n != nchan) raise("zor:badArgument", "the divisors must hold one value a channel");
    const int32_t type = static_cast<int32_t>(c.whole(3, "the data type", 0, 16));
    if (zor_EncodeWidth(type) == 0)
        raise("zor:badArgument", "the data type must be 2, 16 (int16), 3 (int32), 4 (float) or 5 (double)");
    const int64_t buflen = c.whole(4, "the buffer length", 1, INT32_MAX);
    const int64_t nbytes = zor_EncodeBuffersSize(nchan, n, buflen, type);
    if (nbytes < 0) raise("zor:badArgument", "the buffers would be too large for a FIFF tag");
    c.fits(static_cast<double>(nbytes), "encode");
    uint8_t *o = c.out.bytes(0, nbytes, 1);
    const int64_t bad = zor_EncodeBuffers(static_cast<const double *>(x.data()), nchan, n, div.p, type, buflen, o, 0);
    if (bad >= 0) {
        if (!c.want(1)) raise("zor:outOfRange", zor_EngineOutOfRange(bad, nchan, type));
        c.out.bytes(0, 0, 1);   // B empty: the buffers were not all written
        c.scalar(1, static_cast<double>(bad + 1));
        return;
    }
    if (c.want(1)) c.scalar(1, 0);
}

void encode_epochs(Call &c) {
    const ZorArg &d = c.arg(1, "the epochs");
    const bool single = d.cls() == ZorClass::kSingle;
    if (!(single || d.cls() == ZorClass::kDouble) || !real_full(d) || d.ndims() > 3)
        raise("zor:badArgument", "the epochs must be a real double or single array (nchan x ntimes x n_epochs)");
    const int64_t nchan = d.dim(0), ns = d.dim(1), have = d.dim(2);
    const int64_t e0 = c.whole(2, "the first epoch", 1, kMaxCount);
    const int64_t ne = c.whole(3, "the epoch count", 0, kMaxCount);
    if (ne > 0 && (e0 > have || ne > have - e0 + 1)) raise("zor:badArgument", "the epochs asked for lie outside the array");
    const Doubles mul = c.doubles(4, "the multipliers");
    if (mul.n != nchan) raise("zor:badArgument", "the multipliers must hold one value a channel");
    const int32_t type = static_cast<int32_t>(c.whole(5, "the data type", 4, 5));
    const double nbytes = static_cast<double>(nchan) * static_cast<double>(ns) * static_cast<double>(ne) *
                          zor_EncodeWidth(type);
    c.fits(nbytes, "encode_epochs");
    uint8_t *o = c.out.bytes(0, static_cast<int64_t>(nbytes), 1);
    const int64_t skip = ne > 0 ? (e0 - 1) * nchan * ns : 0;   // inside the array when ne > 0
    if (single)
        zor_EncodeEpochsSingle(static_cast<const float *>(d.data()) + skip, nchan, ns, ne, mul.p, type, o, 0);
    else
        zor_EncodeEpochs(static_cast<const double *>(d.data()) + skip, nchan, ns, ne, mul.p, type, o, 0);
}

// ---- The block tree and the measurement info (engine/zor_info.h) ----------

// Field `name` of file_open's struct f.
const ZorArg &file_field(const ZorArg &f, const char *name) {
    const ZorArg *v = f.field(name);
    if (!v) raise("zor:badArgument", std::string("the file struct lacks its field ") + name);
    return *v;
}

// The tag table of file_open's struct f, checked; its bytes stay in f's
// arrays.
ZorTagTable tag_table(const ZorArg &f) {
    if (f.cls() != ZorClass::kStruct || f.numel() != 1) raise("zor:badArgument", "the file must be file_open's struct");
    auto field = [&f](const char *name) -> const ZorArg & { return file_field(f, name); };
    ZorTagTable t;
    t.file = text(field("file"), "the file name");
    t.len = whole(field("len"), "the file length", 0, kMaxCount);
    ZorEngineError err;
    for (int r = 0; r < ZOR_TABLE_ROWS; ++r) {
        const Doubles row = doubles(field(zor_InfoTableRowNames[r]), "a row of the tag table");
        check(zor_InfoSetTableRow(&t, r, row.p, row.n, &err), err);
    }
    const ZorArg &b = field("B");
    if (b.cls() != ZorClass::kUint8 || !real_full(b)) raise("zor:badArgument", "the kept bytes must be a uint8 array");
    t.B = static_cast<const uint8_t *>(b.data());
    t.nB = b.numel();
    const ZorArg &m = field("mem");
    if (m.numel() > 0) {
        if (m.cls() != ZorClass::kUint8 || !real_full(m))
            raise("zor:badArgument", "the bytes in memory must be a uint8 array");
        t.mem = static_cast<const uint8_t *>(m.data());
        t.nmem = m.numel();
    }
    check(zor_InfoCheckTable(t, &err), err);
    return t;
}

void tree(Call &c) {
    const ZorTagTable t = tag_table(c.arg(1, "the file"));
    ZorTree T;
    ZorEngineError err;
    check(zor_InfoTree(t, &T, &err), err);
    ZorValue owner;
    const ZorValue blk = zor_TreeValue(T, &owner);
    c.fits({&blk, &owner}, t.file);
    c.out.value(0, blk);
    if (c.want(1)) c.out.value(1, owner);
}

using InfoPart = void (*)(Call &, const ZorTagTable &, const ZorTree &);

void info_head(Call &c, const ZorTagTable &t, const ZorTree &T, bool head_only) {
    const bool clean = !head_only && c.whole(3, "the bad-channel rule", 0, 1);
    ZorValue v;
    int64_t mi = -1;
    ZorInfoTodo todo;
    ZorEngineError err;
    check(zor_InfoMeas(t, T, clean, head_only, &v, &mi, &todo, &err), err);
    c.fits({&v}, t.file);
    c.out.value(0, v);
    if (c.want(1)) c.scalar(1, static_cast<double>(mi + 1));
    if (c.want(2)) c.out.value(2, ZorValue::logical(todo.invert_dev_head));
    if (c.want(3)) c.out.value(3, ZorValue::logical(todo.make_dev_ctf));
}
void info_meas(Call &c, const ZorTagTable &t, const ZorTree &T) { info_head(c, t, T, false); }
void info_nchan(Call &c, const ZorTagTable &t, const ZorTree &T) { info_head(c, t, T, true); }

// The 0-based block of argument 3 (0: the whole file, -1 here).
int64_t info_block(const Call &c, const ZorTree &T) {
    return c.whole(3, "the block", 0, static_cast<double>(T.nblocks())) - 1;
}

void info_chs(Call &c, const ZorTagTable &t, const ZorTree &T) {
    const int64_t block = info_block(c, T);
    std::vector<int64_t> recs = whole_row(c.arg(4, "the channel records"), "the channel records", 1,
                                          static_cast<double>(t.ntags()));
    for (int64_t &r : recs) --r;
    ZorValue v, w;
    ZorEngineError err;
    check(zor_InfoChs(t, T, block, recs, &v, &w, &err), err);
    c.fits({&v, &w}, t.file);
    c.out.value(0, v);
    if (c.want(1)) c.out.value(1, w);
}

// A part of one value: the projectors or the bad channels of a block.
template <bool (*Decode)(const ZorTagTable &, const ZorTree &, int64_t, ZorValue *, ZorEngineError *)>
void info_of_block(Call &c, const ZorTagTable &t, const ZorTree &T) {
    const int64_t block = info_block(c, T);
    ZorValue v;
    ZorEngineError err;
    check(Decode(t, T, block, &v, &err), err);
    c.fits({&v}, t.file);
    c.out.value(0, v);
}

void info_raw(Call &c, const ZorTagTable &t, const ZorTree &T) {
    const int64_t cut = c.whole(3, "the cut tag", 0, static_cast<double>(t.ntags())) - 1;
    const Doubles n = c.doubles(4, "the channel count");
    if (n.n != 1) raise("zor:badArgument", "the channel count must be one number");
    ZorValue v;
    ZorEngineError err;
    check(zor_InfoRawTable(t, T, n.p[0], cut, &v, &err), err);
    c.fits({&v}, t.file);
    c.out.value(0, v);
}

const Row<InfoPart> kInfoParts[] = {
    {"meas", info_meas, 4, 4, "fiff_engine('info', f, 'meas', clean_bads)"},
    {"nchan", info_nchan, 3, 2, "fiff_engine('info', f, 'nchan')"},
    {"chs", info_chs, 5, 2, "fiff_engine('info', f, 'chs', block, recs)"},
    {"projs", info_of_block<zor_InfoProjs>, 4, 1, "fiff_engine('info', f, 'projs', parent)"},
    {"bads", info_of_block<zor_InfoBads>, 4, 1, "fiff_engine('info', f, 'bads', parent)"},
    {"raw", info_raw, 5, 1, "fiff_engine('info', f, 'raw', cut, nchan)"},
};

void info(Call &c) {
    const ZorArg &f = c.arg(1, "the file");
    const Row<InfoPart> &part = look_up(kInfoParts, c.text(2, "the part"), "part", c);
    const ZorTagTable t = tag_table(f);
    ZorTree T;
    ZorEngineError err;
    check(zor_InfoTree(t, &T, &err), err);
    part.run(c, t, T);
}

// The engine's table of kinds, group by group, in the table's order.
void kinds(Call &c) {
    ZorValue groups = ZorValue::record({});
    for (const ZorKindEntry &e : zor_InfoKinds) {
        ZorValue &g = groups[e.group];
        if (g.kind != ZorValue::kStruct) g = ZorValue::record({});
        g[e.name] = ZorValue::scalar(static_cast<double>(e.value));
    }
    c.out.value(0, groups);
}

// ---- Opening and whole-file readers (engine/zor_open.h, zor_readers.h) -----

// A file to open: a char row, else '' (which zor_OpenPath refuses, saying
// what a file name must be).
std::string file_name(const Call &c, int k) {
    const ZorArg &a = c.arg(k, "the file name");
    return a.cls() == ZorClass::kChar && a.ndims() == 2 && a.dim(0) == 1 ? text(a, "the file name") : std::string();
}

void open_file(Call &c) {
    const std::string name = file_name(c, 1);
    const bool lean = c.optional(2) && whole(*c.optional(2), "the lean flag", 0, 1);
    ZorOpenFile f;
    ZorEngineError err;
    check(zor_OpenPath(name, lean, c.max_count(), &f, &err), err);
    const ZorValue v = zor_OpenTakeValue(&f);
    c.fits({&v}, name);
    c.out.value(0, v);
}

void load_file(Call &c) {
    const std::string what = c.text(1, "the reader");
    const std::string name = file_name(c, 2);
    ZorLoad L;
    ZorEngineError err;
    check(zor_Load(what, name, c.max_count(), &L, &err), err);
    const ZorValue w = L.warnings_value();
    c.fits({&L.value, &w}, name);
    c.out.value(0, L.value);
    if (c.want(1)) c.out.value(1, w);
}

void check_words(Call &c) {
    const std::string what = c.text(1, "the check");
    const ZorArg &f = c.arg(2, "the file");
    const ZorTagTable t = tag_table(f);
    const int64_t cut = whole(file_field(f, "cut"), "the cut tag", 0, static_cast<double>(t.ntags()));
    const int64_t tail = whole(file_field(f, "tail"), "the tail", 0, 15);
    std::string words;
    ZorEngineError err;
    check(zor_CheckWords(what, t, cut, tail, &words, &err), err);
    c.out.value(0, words.empty() ? ZorValue::no_text() : ZorValue::str(words));
}

// ---- The writers' file operations (engine/zor_engine_files.h) --------------

void link_file(Call &c) {
    const std::string from = c.text(1, "the file name");
    const std::string to = c.text(2, "the second name");
    bool made = false;
    ZorEngineError err;
    check(zor_EngineLink(from, to, &made, &err), err);
    c.out.value(0, ZorValue::logical(made));
}

void sync_file(Call &c) {
    ZorEngineError err;
    check(zor_EngineSync(c.text(1, "the file name"), &err), err);
}

// True or false: a double 0 or 1.
bool flag(const Call &c, int k, const char *what) {
    const Doubles d = c.doubles(k, what);
    if (d.n != 1 || !(d.p[0] == 0 || d.p[0] == 1)) raise("zor:badArgument", std::string(what) + " must be 0 or 1");
    return d.p[0] == 1;
}

// The text `left` as the one output ('' for none).
void left_text(Call &c, const std::string &left) {
    c.out.value(0, left.empty() ? ZorValue::no_text() : ZorValue::str(left));
}

void tags(Call &c) {
    const std::vector<int64_t> kinds = whole_row(c.arg(1, "the kinds"), "the kinds", INT32_MIN, INT32_MAX);
    const std::vector<int64_t> types = whole_row(c.arg(2, "the types"), "the types", INT32_MIN, INT32_MAX);
    const std::vector<int64_t> counts = whole_row(c.arg(3, "the counts"), "the counts", 0, kMaxCount);
    const Doubles v = c.doubles(4, "the values");
    if (types.size() != kinds.size() || counts.size() != kinds.size())
        raise("zor:badArgument", "tags: the kinds, types and counts must be as many");
    int64_t sum = 0;
    for (int64_t n : counts) {
        sum += n;   // each at most 2^53: stopping past the values keeps the sum far from overflow
        if (sum > v.n) break;
    }
    if (sum != v.n) raise("zor:badArgument", "tags: the counts must add up to the number of values");
    int64_t bad = 0;
    const char *why = "";
    const int64_t n = zor_TagsSize(kinds.data(), types.data(), counts.data(), static_cast<int64_t>(kinds.size()),
                                   v.p, v.n, &bad, &why);
    if (n < 0) {
        char buf[160];
        std::snprintf(buf, sizeof buf, "tags: tag %lld (of kind %lld, type %lld): ", static_cast<long long>(bad + 1),
                      static_cast<long long>(kinds[static_cast<size_t>(bad)]),
                      static_cast<long long>(types[static_cast<size_t>(bad)]));
        raise("zor:badArgument", buf + std::string(why));
    }
    c.fits(static_cast<double>(n), "fiff_engine('tags')");
    uint8_t *out = c.out.bytes(0, n, 1);
    if (n > 0) zor_TagsWrite(kinds.data(), types.data(), counts.data(), static_cast<int64_t>(kinds.size()), v.p, out);
}

void save_file(Call &c) {
    const std::string file = c.text(1, "the file name");
    const ZorArg &b = c.arg(2, "the bytes");
    // One uint8 array, or a cell of them written one after another.
    std::vector<ZorBytes> pieces;
    const int64_t n = b.cls() == ZorClass::kCell ? b.numel() : 1;
    for (int64_t k = 0; k < n; ++k) {
        const ZorArg *p = b.cls() == ZorClass::kCell ? b.cell(k) : &b;
        if (!p || p->cls() != ZorClass::kUint8 || !real_full(*p))
            raise("zor:badArgument", "the bytes must be a uint8 array or a cell of them");
        pieces.push_back({static_cast<const uint8_t *>(p->data()), p->numel()});
    }
    const bool overwrite = flag(c, 3, "overwrite");
    const bool sync = flag(c, 4, "sync");
    ZorWriteFaults faults;
    faults.write_limit = c.whole(5, "the write limit", -1, kMaxCount);
    faults.steps = c.text(6, "the faults");
    std::string left;
    ZorEngineError err;
    check(zor_EngineSave(file, pieces, overwrite, sync, faults, &left, &err), err);
    left_text(c, left);
}

// A name-value option that must be true or false: a logical or numeric
// scalar 0 or 1.
bool option_flag(const ZorArg &v, const std::string &key, const std::string &label) {
    const std::vector<double> x = v.values();
    if (x.size() != 1 || v.complex() || !(x[0] == 0 || x[0] == 1))
        zor_WriteFail(label, "%s must be true or false", key.c_str());
    return x[0] == 1;
}

// left = fiff_engine('write', what, file, head, tail, limit, faults, value..., name, value, ...):
// one of the small writers (zor_write_small.h) checks the value, and the
// file (head, the value's tags, tail) is written and put in place as
// 'save' does, gzipped for a .gz name. The options are the writers' own,
// 'overwrite' and 'sync', checked here in the words the toolbox uses.
void write_file(Call &c) {
    const std::string what = c.text(1, "the writer");
    const ZorSmallWriter *w = zor_FindSmallWriter(what);
    if (!w) raise("zor:badArgument", "unknown writer '" + what + "' (" + zor_SmallWriterNames() + ")");
    const ZorArg &name = c.arg(2, "the file name");
    if (name.cls() != ZorClass::kChar || name.numel() == 0 || name.ndims() != 2 || name.dim(0) != 1)
        zor_WriteFail("", "the file name must be a non-empty char row");
    const std::string file = text(name, "the file name");
    const std::string label = zor_EngineFileLabel(file);
    const ZorArg &head = c.arg(3, "the file's head"), &tail = c.arg(4, "the file's end");
    if (head.cls() != ZorClass::kUint8 || tail.cls() != ZorClass::kUint8 || !real_full(head) || !real_full(tail))
        raise("zor:badArgument", "the file's head and end must be uint8 arrays");
    ZorWriteFaults faults;
    faults.write_limit = c.whole(5, "the write limit", -1, kMaxCount);
    faults.steps = c.text(6, "the faults");
    const int first_option = 7 + w->nvalues;
    if (c.count() < first_option) raise("zor:badArgument", "missing argument: the value to write");
    bool overwrite = false, sync = true;
    if ((c.count() - first_option) % 2 != 0) zor_WriteFail(label, "options come in name-value pairs");
    for (int k = first_option; k < c.count(); k += 2) {
        const ZorArg &key = c.arg(k, "an option");
        if (key.cls() != ZorClass::kChar) zor_WriteFail(label, "option names must be text");
        std::string lower = key.chars();
        for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower == "overwrite") overwrite = option_flag(c.arg(k + 1, "an option's value"), lower, label);
        else if (lower == "sync") sync = option_flag(c.arg(k + 1, "an option's value"), lower, label);
        else zor_WriteFail(label, "unknown option '%s'", key.chars().c_str());
    }
    std::vector<const ZorArg *> values;
    for (int k = 0; k < w->nvalues; ++k) values.push_back(&c.arg(7 + k, "the value to write"));
    ZorEngineError err;
    const size_t n = file.size();
    const bool gz = n > 3 && (file.compare(n - 3, 3, ".gz") == 0 || file.compare(n - 3, 3, ".GZ") == 0 ||
                              file.compare(n - 3, 3, ".gZ") == 0 || file.compare(n - 3, 3, ".Gz") == 0);
    if (w->parts) {   // a file of large matrices, written as it is encoded
        ZorFileParts parts;
        w->parts(values.data(), label, &parts);
        std::string left;
        check(zor_WriteParts(file, {static_cast<const uint8_t *>(head.data()), head.numel()}, parts,
                             {static_cast<const uint8_t *>(tail.data()), tail.numel()}, gz, overwrite, sync, faults,
                             &left, &err),
              err);
        left_text(c, left);
        return;
    }
    ZorTagList tags;
    w->build(values.data(), label, &tags);
    // The whole file made in one array: a large value is encoded once,
    // straight into it.
    const auto *h = static_cast<const uint8_t *>(head.data()), *t = static_cast<const uint8_t *>(tail.data());
    std::vector<uint8_t> bytes = tags.bytes(label, h, h ? head.numel() : 0, t, t ? tail.numel() : 0);
    if (gz) {
        std::vector<uint8_t> gz;
        if (!zor_EngineGzip(bytes.data(), static_cast<int64_t>(bytes.size()), &gz, &err))
            raise(err.id.c_str(), label + ": " + err.message);
        bytes.swap(gz);
    }
    std::string left;
    check(zor_EngineSave(file, bytes.data(), static_cast<int64_t>(bytes.size()), overwrite, sync, faults, &left, &err),
          err);
    left_text(c, left);
}

// The uint8 column of the tags, in slot 0.
void tag_bytes(Call &c, const ZorTagList &tags, const std::string &label) {
    const std::vector<uint8_t> bytes = tags.bytes(label);
    c.fits(static_cast<double>(bytes.size()), label);
    uint8_t *out = c.out.bytes(0, static_cast<int64_t>(bytes.size()), 1);
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
}

// bytes = fiff_engine('projs', projs, ch_names, cut, what, file): a
// projector block (zor_ProjBlock) of a writer that has no measurement info
// to write it in (an inverse operator's), checked in the words of the field
// `what` of the file `file`; nothing for no projectors.
void proj_block(Call &c) {
    const ZorArg &projs = c.arg(1, "the projectors");
    std::vector<std::string> ch_names, cut;
    const ZorArg &a = c.arg(2, "the channel names"), &b = c.arg(3, "the names stored");
    if ((a.numel() > 0 && !zor_CellNames(a, &ch_names)) || (b.numel() > 0 && !zor_CellNames(b, &cut)) ||
        ch_names.size() != cut.size())
        raise("zor:badArgument", "the channel names and the names stored must be cells of as many names");
    const std::string what = c.text(4, "the field");
    const std::string label = zor_EngineFileLabel(c.text(5, "the file name"));
    ZorTagList tags;
    zor_ProjBlock(projs, ch_names, cut, what, label, &tags);
    tag_bytes(c, tags, label);
}

// B = fiff_engine('annotations', ann, orig_time, file): the annotation
// block a raw writer stores (zor_AnnotationBlock; nothing for none),
// checked in the words of the writers' option 'annotations' for the file
// `file`; orig_time [seconds microseconds] or [] for none.
void annotation_block(Call &c) {
    const ZorArg &ann = c.arg(1, "the annotations");
    const ZorArg &orig = c.arg(2, "the time origin");
    const std::string label = zor_EngineFileLabel(c.text(3, "the file name"));
    const std::vector<double> o = orig.values();
    if (orig.numel() > 0 && (!orig.numeric() || orig.complex() || o.size() != 2))
        raise("zor:badArgument", "the time origin must be [] or [seconds microseconds]");
    ZorTagList tags;
    zor_AnnotationBlock(ann, o.empty() ? nullptr : o.data(), true, label, &tags);
    tag_bytes(c, tags, label);
}

// B = fiff_engine('mne_blocks', part, ...): the blocks an inverse
// operator's writer shares with the forward solution's (the source spaces,
// the parent measurement), checked in the words of the field `what` of the
// file `file`.
void mne_blocks(Call &c) {
    const std::string part = c.text(1, "the part");
    ZorTagList tags;
    std::string label;
    if (part == "src") {
        if (c.count() > 6)
            raise("zor:badArgument", "too many arguments for the part 'src': its call is fiff_engine('mne_blocks', "
                                     "'src', src, inverses, what, file)");
        label = zor_EngineFileLabel(c.text(5, "the file name"));
        const auto blocks =
            zor_SourceSpaceBlocks(c.arg(2, "the source spaces"), c.arg(3, "the inverses"), c.text(4, "the field"), label);
        ZorTagStream count;
        blocks(&count);
        c.fits(static_cast<double>(count.size()), label);
        uint8_t *out = c.out.bytes(0, count.size(), 1);
        int64_t at = 0;
        const ZorByteSink into = [&](const uint8_t *p, int64_t n) {
            if (n > count.size() - at) return false;   // more than counted: never the case
            std::memcpy(out + at, p, static_cast<size_t>(n));
            at += n;
            return true;
        };
        ZorTagStream put(&into);
        blocks(&put);
        if (!put.flush() || at != count.size()) raise("zor:internal", label + ": the source spaces' size was miscounted");
        return;
    } else if (part == "parent_meas") {
        label = zor_EngineFileLabel(c.text(6, "the file name"));
        zor_ParentMeasBlock(c.arg(2, "the info"), c.arg(3, "the light info"), &c.arg(4, "the inverse"),
                            c.text(5, "the field"), label, &tags);
    } else {
        raise("zor:badArgument", "unknown part '" + part + "' (src or parent_meas)");
    }
    tag_bytes(c, tags, label);
}

void numbers(Call &c) {
    const ZorArg &t = c.arg(1, "the text");
    if (t.cls() != ZorClass::kUint8 || !real_full(t)) raise("zor:badArgument", "the text must be a uint8 array");
    const char *text = static_cast<const char *>(t.data());
    const int64_t n = t.numel();
    const ZorTextCounts counts = zor_TextCount(text, n);
    c.fits(static_cast<double>(counts.fields), "fiff_engine('numbers')");
    const int64_t vdims[2] = {counts.fields, 1};
    const int64_t ldims[2] = {counts.lines, 1};
    double *values = c.out.doubles(0, vdims, 2);
    double *per_line = nullptr;
    std::vector<double> lines_unasked;
    if (c.out.slots() > 1) {
        per_line = c.out.doubles(1, ldims, 2);
    } else {
        lines_unasked.resize(static_cast<size_t>(counts.lines));
        per_line = lines_unasked.data();
    }
    // What a bad field leaves unwritten is returned as zeros.
    for (int64_t k = 0; k < counts.lines; ++k) per_line[k] = 0;
    const int64_t bad = zor_TextNumbers(text, n, values, per_line);
    if (bad > 0) {
        for (int64_t k = bad - 1; k < counts.fields; ++k) values[k] = 0;
    }
    if (c.out.slots() > 2) {
        const int64_t one[2] = {1, 1};
        *c.out.doubles(2, one, 2) = static_cast<double>(bad);
    } else if (bad > 0) {
        char buf[96];
        std::snprintf(buf, sizeof buf, "numbers: field %lld is not a number", static_cast<long long>(bad));
        raise("zor:badArgument", buf);
    }
}

// ---- Source estimates and labels (engine/zor_source_files.h) ---------------

// The readers' arguments: the name of the file to read (a non-empty char
// row), then their one option, 'subject' (the files hold none), whose text
// goes into *subject ('' when not given; a later pair wins).
std::string read_args(const Call &c, ZorValue *subject) {
    const std::string name = file_name(c, 1);
    ZorEngineError err;
    check(zor_OpenCheckName(name, &err), err);
    const std::string label = zor_EngineFileLabel(name) + ": ";
    if ((c.count() - 2) % 2 != 0) raise("zor:badArgument", label + "options come in name-value pairs");
    *subject = ZorValue::no_text();
    for (int k = 2; k < c.count(); k += 2) {
        const ZorArg &key = c.arg(k, "an option");
        std::string lower = key.cls() == ZorClass::kChar && key.ndims() == 2 && key.dim(0) == 1 ? key.chars() : "";
        for (char &ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        if (lower != "subject") raise("zor:badArgument", label + "unknown option (the option is 'subject')");
        const ZorArg &v = c.arg(k + 1, "the subject");
        if (v.cls() != ZorClass::kChar || (v.numel() > 0 && (v.ndims() != 2 || v.dim(0) != 1)))
            raise("zor:badArgument", label + "subject must be text");
        *subject = v.numel() > 0 ? ZorValue::str(v.chars()) : ZorValue::no_text();
    }
    return name;
}

void read_stc(Call &c) {
    ZorValue subject;
    const std::string name = read_args(c, &subject);
    ZorStcOpen o;
    ZorEngineError err;
    check(zor_StcOpenName(name, &o, &err), err);
    ZorStc &s = o.stc;
    const std::string label = zor_EngineFileLabel(name);
    c.fits(static_cast<double>(std::max(s.nrows, s.ncols)), label);
    c.fits(static_cast<double>(s.nrows) * static_cast<double>(s.ncols), label);
    const int64_t dims[2] = {s.nrows, s.ncols};
    float *data = c.out.singles(0, dims, 2);
    check(zor_StcData(s, o.src, data, &err), err);
    if (c.want(1)) {
        std::vector<ZorValue> halves;
        for (int k = 0; k < s.count; ++k) halves.push_back(ZorValue::row(std::move(s.half[k].vertices)));
        c.out.value(1, ZorValue::cell_row(std::move(halves)));
    }
    if (c.want(2)) c.scalar(2, s.tmin);
    if (c.want(3)) c.scalar(3, s.tstep);
    if (c.want(4)) c.out.value(4, subject);
}

void read_label(Call &c) {
    ZorValue subject, v;
    const std::string name = read_args(c, &subject);
    ZorEngineError err;
    check(zor_LabelRead(name, &v, &err), err);
    v["subject"] = std::move(subject);
    c.fits({&v}, name);
    c.out.value(0, v);
}

// B = fiff_engine('info_write', part, info, file, ...): the measurement info
// of an info writer (zor_write_info.h).
void info_write(Call &c) {
    const std::string part = c.text(1, "the part");
    const ZorArg &info = c.arg(2, "the info");
    const std::string label = zor_EngineFileLabel(c.text(3, "the file name"));
    ZorTagList tags;
    if (part == "meas") {
        ZorInfoWriteOptions opts;
        const Doubles type = c.doubles(4, "the data type");
        if (type.n > 1 || (type.n == 1 && !is_whole(type.p[0], INT32_MIN, INT32_MAX)))
            raise("zor:badArgument", "the data type must be one FIFF type or []");
        if (type.n == 1) opts.data_type = type.p;
        const ZorArg &reset = c.arg(5, "reset_range");
        const std::vector<double> r = reset.values();
        if (r.size() != 1 || reset.complex() || !(r[0] == 0 || r[0] == 1))
            raise("zor:badArgument", "reset_range must be true or false");
        opts.reset_range = r[0] == 1;
        opts.inverses = &c.arg(6, "the inverses");
        if (opts.inverses->cls() != ZorClass::kStruct || opts.inverses->numel() != 1)
            raise("zor:badArgument", "the inverses must be a struct");
        zor_InfoWriteMeas(info, opts, label, &tags);
    } else if (part == "chs" || part == "check") {
        if (c.count() > 4)
            raise("zor:badArgument", "too many arguments for the part '" + part + "': its call is fiff_engine('info_write', '" +
                                         part + "', info, file)");
        if (part == "chs") zor_InfoWriteChannels(info, label, &tags);
        else zor_InfoWriteCheck(info, label);
    } else {
        raise("zor:badArgument", "unknown part '" + part + "' (meas, chs or check)");
    }
    tag_bytes(c, tags, label);
}

void commit_files(Call &c) {
    const bool sync = flag(c, 1, "sync");
    if (c.count() < 5 || (c.count() - 2) % 3 != 0)
        raise("zor:badArgument", "the files come in threes: the written file, its name and its faults");
    std::vector<ZorCommitFile> files;
    for (int k = 2; k < c.count(); k += 3) {
        ZorCommitFile f;
        f.ready = c.text(k, "the written file");
        f.file = c.text(k + 1, "the file name");
        f.faults.steps = c.text(k + 2, "the faults");
        files.push_back(std::move(f));
    }
    std::string left;
    ZorEngineError err;
    check(zor_EngineCommit(files, sync, &left, &err), err);
    left_text(c, left);
}

// ---- The operations ---------------------------------------------------------

using Operation = void (*)(Call &);

const Row<Operation> kOperations[] = {
    {"scan", scan, 4, 9, "fiff_engine('scan', file, keep_max [, bytes])"},
    {"read", read, -1, 1, "fiff_engine('read', [correction,] first, n, have, pos, type, width, part, nchan, picks, "
                          "cals, start, stop, file1, mem1, ...)"},
    {"epochs", epochs, 10, 1, "fiff_engine('epochs', file, pos, nchan, ntimes, nepochs, type, cals [, bytes [, correction]])"},
    {"bytes", bytes, 5, 1, "fiff_engine('bytes', file, pos, n [, bytes])"},
    {"encode", encode, 5, 2, "fiff_engine('encode', X, div, type, buflen)"},
    {"encode_epochs", encode_epochs, 6, 1, "fiff_engine('encode_epochs', D, e0, ne, mul, type)"},
    {"tree", tree, 2, 2, "fiff_engine('tree', f)"},
    {"info", info, 5, 4, "fiff_engine('info', f, part, ...)"},
    {"kinds", kinds, 1, 1, "fiff_engine('kinds')"},
    {"open", open_file, 3, 1, "fiff_engine('open', file [, lean])"},
    {"load", load_file, 3, 2, "fiff_engine('load', what, file)"},
    {"check", check_words, 3, 1, "fiff_engine('check', what, f)"},
    {"link", link_file, 3, 1, "fiff_engine('link', from, to)"},
    {"sync", sync_file, 2, 0, "fiff_engine('sync', name)"},
    {"tags", tags, 5, 1, "fiff_engine('tags', kinds, types, counts, values)"},
    {"save", save_file, 7, 1, "fiff_engine('save', file, bytes, overwrite, sync, limit, faults)"},
    {"commit", commit_files, -1, 1, "fiff_engine('commit', sync, ready1, file1, faults1, ...)"},
    {"write", write_file, -1, 1, "fiff_engine('write', what, file, head, tail, limit, faults, value..., options...)"},
    {"projs", proj_block, 6, 1, "fiff_engine('projs', projs, ch_names, cut, what, file)"},
    {"annotations", annotation_block, 4, 1, "fiff_engine('annotations', ann, orig_time, file)"},
    {"mne_blocks", mne_blocks, 7, 1, "fiff_engine('mne_blocks', part, ...)"},
    {"mix", mix_data, 3, 1, "fiff_engine('mix', X, correction)"},
    {"inverse", inverse, -1, 1, "fiff_engine('inverse', K, w, combine, X, sel, epoch) or (..., 'read', [correction,] first, ...)"},
    {"numbers", numbers, 2, 3, "fiff_engine('numbers', text)"},
    {"info_write", info_write, 7, 1, "fiff_engine('info_write', part, info, file, ...)"},
    {"stc", read_stc, -1, 5, "fiff_engine('stc', file, 'subject', s)"},
    {"label", read_label, -1, 1, "fiff_engine('label', file, 'subject', s)"},
};

}  // namespace

bool ZorArg::field_numbers(const char *name, int64_t width, std::vector<double> *out, std::vector<char> *ok) const {
    if (cls() != ZorClass::kStruct || !has_field(name) || width < 0) return false;
    const int64_t n = numel();
    out->assign(static_cast<size_t>(n * width), NAN);
    ok->assign(static_cast<size_t>(n), 0);
    for (int64_t k = 0; k < n; ++k) {
        const ZorArg *f = field(name, k);
        if (!f || !f->numeric() || f->complex() || f->numel() != width) continue;
        const std::vector<double> x = f->values();
        std::copy(x.begin(), x.end(), out->begin() + k * width);
        (*ok)[static_cast<size_t>(k)] = 1;
    }
    return true;
}

bool ZorArg::sparse_entries(ZorSparse *) const { return false; }

bool ZorArg::cell_numbers(const std::function<void(int64_t, const double *, int64_t)> &visit) const {
    if (cls() != ZorClass::kCell) return false;
    for (int64_t k = 0; k < numel(); ++k) {
        const ZorArg *c = cell(k);
        if (!c || !c->numeric() || c->complex() || c->sparse()) {
            visit(k, nullptr, -1);
            continue;
        }
        const std::vector<double> x = c->values();
        visit(k, x.data(), static_cast<int64_t>(x.size()));
    }
    return true;
}

bool zor_Call(const ZorArgs &args, ZorOutputs &out, ZorCallError *err) {
    try {
        Call c(args, out);
        const Row<Operation> &op = look_up(kOperations, c.text(0, "the operation"), "operation", c);
        op.run(c);
        for (int k = 0; k < out.slots() && k < op.max_out; ++k)
            if (!out.filled(k)) raise("zor:internal", "an output was left unset");
        return true;
    } catch (ZorCallError &e) {
        *err = std::move(e);
    } catch (const std::bad_alloc &) {
        *err = ZorCallError{"zor:outOfMemory", "fiff_engine: out of memory"};
    } catch (const std::length_error &) {
        *err = ZorCallError{"zor:outOfMemory", "fiff_engine: out of memory"};
    }
    out.discard();
    return false;
}
