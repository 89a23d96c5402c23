// zor_read_forward: a forward solution as mne.read_forward_solution reads
// it: the MEG and the EEG solution joined (MEG rows first), the source
// spaces, the light measurement info and the MRI-to-head transform.
//
// The engine decodes the file; the host is left the linear algebra whose
// last bits are its own (an inverse, products with a rotation): it turns a
// transform stored from head to MRI round, moves the source spaces into
// the solution's frame and gathers the sources in use from them. A
// solution matrix left in the file (the file opened lean, a tag of more
// than 4 MB) is read by the host straight into its own array, as the
// engine would otherwise hand over a second copy of it. The value is a
// struct:
//   fwd    the forward, as zor_read_forward returns it, but for what is
//          left: mri_head_t (and info.mri_head_t) as stored when `turn`,
//          the source spaces in their stored frames, source_rr and
//          source_nn [], sol or sol_grad [] when parts of them are left in
//          the file
//   file   the full path of the file, for those reads
//   turn   true: the transform is stored from head to MRI, to be inverted
//   move   1 x nsrc: 0 a space already in the solution's frame, 1 moved by
//          mri_head_t, -1 by its inverse
//   sol, grad
//          0 x 0 when the engine gave the whole matrix (or there is none);
//          else its parts in row order, 1 x nparts with fields M (the part,
//          or [] when it is to be read), pos (its first byte in the file),
//          rows, cols (channels x source components), precision (fread's
//          name of the stored element type), kind and fpos (of its tag, for
//          the message of a read cut short)
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_fiff_types.h"
#include "zor_info_kinds.h"
#include "zor_info_parts.h"
#include "zor_anat.h"
#include "zor_readers.h"

namespace {

using namespace zor_decode;
using namespace zor_kind;
using zor_anat::num_text;
using zor_anat::number;

// One dense matrix of a forward-solution block: its tag, its host shape
// (the stored rows are source components, the stored columns channels, so
// channels x components here with no turn of the layout) and its element
// type, learnt from its trailer alone: a matrix of tens of megabytes left
// in the file is read once, by the host.
struct Matrix {
    int64_t tag = -1;
    int64_t rows = 0, cols = 0;
    int32_t et = 0;
    bool in_file = false;   // its payload is neither kept nor in memory
    Names names;            // the channels (the stored column names)
    bool none() const { return tag < 0 || rows * cols == 0; }
};

// The bytes of payloads: kept, in memory, or the end of one read from the
// file (a trailer), the file opened at the first such read.
class Trailers {
   public:
    explicit Trailers(Reader &R) : R_(R) {}
    // The last n bytes of tag i's payload (n at most its size).
    const uint8_t *tail(int64_t i, int64_t n) {
        const ZorTagTable &t = R_.t();
        const int64_t sz = t.size[static_cast<size_t>(i)], at = t.fpos[static_cast<size_t>(i)] + 16;
        if (at + sz > t.len) R_.truncated(i);
        if (!in_file(i)) return R_.payload(i) + sz - n;
        if (!opened_) {
            ZorEngineError e;
            if (!src_.open_file(t.file, &e)) throw Thrown{e};
            opened_ = true;
        }
        buf_.resize(static_cast<size_t>(n));
        if (n > 0 && src_.read(at + sz - n, n, buf_.data()) != n) R_.truncated(i);
        return reinterpret_cast<const uint8_t *>(buf_.data());
    }
    bool in_file(int64_t i) const { return R_.t().bpos[static_cast<size_t>(i)] < 0 && !R_.t().mem; }

   private:
    Reader &R_;
    ZorSource src_;
    bool opened_ = false;
    std::vector<char> buf_;
};

// tag_matrix's checks of dense matrix tag i, on its trailer (the stored
// dimensions, outermost first, then their count, all int32).
std::vector<int64_t> matrix_shape(Reader &R, Trailers &T, int64_t i, int32_t *et_out) {
    const int32_t t = R.type(i), et = zor_MatrixElemType(t);
    if (zor_MatrixCoding(t) != ZorMatrixCoding::kDense)
        R.fail("zor:badStructure", "the tag of kind %d at byte %lld is not a dense matrix (type %d)", R.kind(i),
               R.pos(i), t);
    if (!(et == type::short_ || et == type::int_ || et == type::float_ || et == type::double_ || et == type::uint))
        R.fail("zor:badStructure", "the matrix of kind %d at byte %lld has element type %d, which is not read",
               R.kind(i), R.pos(i), et);
    const int64_t sz = R.size(i);
    const int w = zor_ElemType(et).width;
    const int32_t nd = sz >= 4 ? be_int(T.tail(i, 4)) : 0;
    if (sz < 4 || nd < 1 || nd > 3 || sz < 4 * (nd + 1))
        R.fail("zor:badStructure", "the matrix of kind %d at byte %lld has a broken dimension trailer", R.kind(i),
               R.pos(i));
    const uint8_t *p = T.tail(i, 4 * (nd + 1));
    std::vector<int64_t> dims(static_cast<size_t>(nd));
    double count = 1;
    bool negative = false;
    for (int k = 0; k < nd; ++k) {   // stored d(ndim) ... d(1)
        const int32_t d = be_int(p + 4 * k);
        dims[static_cast<size_t>(nd - 1 - k)] = d;
        negative = negative || d < 0;
        count *= d;
    }
    if (negative || count * w + 4 * (nd + 1) != static_cast<double>(sz)) {
        R.fail("zor:badStructure",
               "the matrix of kind %d at byte %lld claims %s elements of %d bytes, which is not its payload of %lld bytes",
               R.kind(i), R.pos(i), zor_anat::shape_text(dims).c_str(), w, static_cast<long long>(sz));
    }
    *et_out = et;
    return dims;
}

// The named matrix of `kind` of block b: in b itself when b is a
// named-matrix block, else in the first named-matrix child of b that holds
// one; none (tag -1) without it.
Matrix named(Reader &R, Trailers &T, int64_t b, int32_t kind) {
    Matrix m;
    if (R.tree().kind[static_cast<size_t>(b)] != block::mne_named_matrix) {
        int64_t hit = -1;
        for (int64_t k : R.blocks({block::mne_named_matrix}, b))
            if (R.tree().parent[static_cast<size_t>(k)] == b && !R.own(k, kind).empty()) {
                hit = k;
                break;
            }
        if (hit < 0) return m;
        b = hit;
    }
    const Tags own = R.own(b);
    const int64_t i = R.first_of(own, kind);
    if (i < 0) return m;
    const std::vector<int64_t> dims = matrix_shape(R, T, i, &m.et);
    if (dims.size() != 2)
        R.fail("zor:badStructure", "the forward matrix at byte %lld has %zu dimensions", R.pos(i), dims.size());
    const double d0 = static_cast<double>(dims[0]), d1 = static_cast<double>(dims[1]);
    const double nrow = number(R, R.first_of(own, tag::mne_nrow), "row count", d0);
    const double ncol = number(R, R.first_of(own, tag::mne_ncol), "column count", d1);
    if (nrow != d0 || ncol != d1) {
        R.fail("zor:badStructure", "the forward matrix at byte %lld is %lld x %lld but says %s x %s", R.pos(i),
               static_cast<long long>(dims[0]), static_cast<long long>(dims[1]), num_text(nrow).c_str(),
               num_text(ncol).c_str());
    }
    const int64_t names = R.first_of(own, tag::mne_col_names);
    m.names = split(names >= 0 ? R.text_of(names) : std::string());
    m.tag = i;
    m.rows = dims[1];
    m.cols = dims[0];
    m.in_file = T.in_file(i);
    return m;
}

// One forward-solution block: its counts and its solution matrix (with its
// gradient when one can be read), checked against each other.
struct Part {
    double source_ori = 0, coord_frame = 0, nsource = 0, nchan = 0;
    Matrix sol, grad;
};

Part read_part(Reader &R, Trailers &T, int64_t b) {
    Part p;
    const Tags own = R.own(b);
    auto count = [&](int32_t kind, const char *what) { return number(R, R.first_of(own, kind), what); };
    p.source_ori = count(tag::mne_source_orientation, "source orientation");
    p.coord_frame = count(tag::mne_coord_frame, "coordinate frame");
    p.nsource = count(tag::mne_source_space_npoints, "number of sources");
    p.nchan = count(tag::nchan, "number of channels");
    p.sol = named(R, T, b, tag::mne_forward_solution);
    if (p.sol.none()) R.fail("zor:badStructure", "a forward solution block lacks its solution matrix");
    try {
        p.grad = named(R, T, b, tag::mne_forward_solution_grad);
    } catch (const Thrown &) {
        p.grad = Matrix();   // as MNE does, a gradient that cannot be read counts as absent
    }
    if (p.grad.none()) p.grad = Matrix();   // and so does one of no values
    const double r = static_cast<double>(p.sol.rows), k = static_cast<double>(p.sol.cols);
    if (r != p.nchan || (k != p.nsource && k != 3 * p.nsource))
        R.fail("zor:badStructure", "the forward solution is %lld x %lld for %s channels and %s sources",
               static_cast<long long>(p.sol.rows), static_cast<long long>(p.sol.cols),
               num_text(p.nchan).c_str(), num_text(p.nsource).c_str());
    const double gr = static_cast<double>(p.grad.rows), gk = static_cast<double>(p.grad.cols);
    if (!p.grad.none() && (gr != p.nchan || (gk != 3 * p.nsource && gk != 9 * p.nsource)))
        R.fail("zor:badStructure", "the forward gradient is %lld x %lld for %s channels and %s sources",
               static_cast<long long>(p.grad.rows), static_cast<long long>(p.grad.cols),
               num_text(p.nchan).c_str(), num_text(p.nsource).c_str());
    return p;
}

// A file id: version, machine id (two words), time in seconds and
// microseconds; [] without the tag.
ZorValue file_id(Reader &R, int64_t i) {
    if (i < 0) return ZorValue::empty();
    if (R.size(i) < 20)
        R.fail("zor:badStructure", "the file id at byte %lld holds %lld bytes, not 20", R.pos(i),
               static_cast<long long>(R.size(i)));
    return R.id(i);
}

// The MRI-to-head transform of the parent-MRI block: its first
// transformation, which may also be stored from head to MRI (*turn: the
// host inverts it). Any other pair of frames, or none, is an error.
ZorValue mri_head_t(Reader &R, const Tags &mri_tags, bool *turn) {
    const int64_t i = R.first_of(mri_tags, tag::coord_trans);
    if (i < 0) R.fail("zor:badStructure", "the forward solution lacks its MRI-to-head transform");
    ZorValue t = R.trans(i);
    const int32_t from = TagReader::trans_from(t), to = TagReader::trans_to(t);
    *turn = from == coord::head && to == coord::mri;
    if (!*turn && (from != coord::mri || to != coord::head))
        R.fail("zor:badStructure", "the parent MRI transform goes from frame %d to %d, not between MRI and head", from,
               to);
    return t;
}

// The light measurement info of the forward: the channels of the first
// parent measurement block, their bad channels and the transforms, the
// files the solution was computed from and the environment.
ZorValue read_info(Reader &R, int64_t mri, bool *turn) {
    const int64_t meg = R.first_block(block::mne_parent_meas_file);
    if (meg < 0) R.fail("zor:badStructure", "the forward solution lacks its parent measurement block");
    const Tags mt = R.own(meg), rt = R.own(mri);
    const Channels ch = read_channels(R, meg, R.of_kind(mt, tag::ch_info));
    ZorValue info = ZorValue::record({"nchan", "ch_names", "chs", "bads", "mri_head_t", "dev_head_t", "ctf_head_t",
                                      "mri_file", "mri_id", "meas_file", "meas_id", "custom_ref_applied",
                                      "working_dir", "command_line"});
    info["nchan"] = ZorValue::scalar(static_cast<double>(ch.n()));
    ZorValue names = names_value(ch.names);
    if (ch.n() == 0) names.dims = {0, 0};   // the host's {chs.ch_name} of no channels
    info["ch_names"] = std::move(names);
    info["chs"] = channels_value(ch);
    Names bads = read_bads(R, meg), kept;
    ch.mapping.rename(&bads);
    for (const Name &b : bads)
        for (const Name &c : ch.names)
            if (b == c) {
                kept.push_back(b);
                break;
            }
    info["bads"] = names_value(kept);
    info["mri_head_t"] = mri_head_t(R, rt, turn);
    const int64_t t = R.first_of(mt, tag::coord_trans);
    if (t < 0) R.fail("zor:badStructure", "the forward solution lacks its device-to-head transform");
    ZorValue c = R.trans(t);
    const int32_t from = TagReader::trans_from(c), to = TagReader::trans_to(c);
    if (to != coord::head || (from != coord::device && from != coord::ctf_head))
        R.fail("zor:badStructure",
               "the parent measurement transform goes from frame %d to %d, not to head coordinates", from, to);
    info[from == coord::device ? "dev_head_t" : "ctf_head_t"] = std::move(c);
    info["mri_file"] = R.text(R.first_of(rt, tag::mne_file_name));
    info["mri_id"] = file_id(R, R.first_of(rt, tag::parent_file_id));
    info["meas_file"] = R.text(R.first_of(mt, tag::mne_file_name));
    info["meas_id"] = file_id(R, R.first_of(mt, tag::parent_file_id));
    info["custom_ref_applied"] = ZorValue::scalar(
        number(R, zor_anat::preferred(R, rt, {tag::mne_custom_ref, tag::mne_custom_ref_old}), "custom reference", 0));
    ZorValue env = zor_anat::env(R);
    info["working_dir"] = std::move(env["working_dir"]);
    info["command_line"] = std::move(env["command_line"]);
    return info;
}

const char *precision(int32_t et) {
    switch (et) {
        case type::short_: return "int16";
        case type::int_: return "int32";
        case type::uint: return "uint32";
        case type::float_: return "float32";
        default: return "float64";
    }
}

// The parts of one matrix (the solutions, or their gradients) joined, MEG
// rows first: decoded straight into the joined matrix when every part is
// in memory; else the parts for the host, those in memory decoded.
void join(Reader &R, const std::vector<const Matrix *> &parts, ZorValue *whole, ZorValue *left) {
    *whole = ZorValue::empty();
    *left = ZorValue::structs({"M", "pos", "rows", "cols", "precision", "kind", "fpos"}, 0, 0);
    if (parts.empty() || parts[0]->none()) return;
    int64_t rows = 0;
    bool in_file = false;
    for (const Matrix *m : parts) {
        rows += m->rows;
        in_file = in_file || m->in_file;
    }
    auto decode = [&](const Matrix &m, double *out, int64_t ld) {
        const uint8_t *p = R.payload(m.tag);
        const int64_t w = zor_ElemType(m.et).width;
        if (ld == m.rows) {
            elems_to_double(m.et, p, m.rows * m.cols, out);
            return;
        }
        for (int64_t c = 0; c < m.cols; ++c) elems_to_double(m.et, p + c * m.rows * w, m.rows, out + c * ld);
    };
    const int64_t cols = parts[0]->cols;
    if (!in_file) {
        std::vector<double> v(static_cast<size_t>(rows * cols));
        int64_t r0 = 0;
        for (const Matrix *m : parts) {
            decode(*m, v.data() + r0, rows);
            r0 += m->rows;
        }
        *whole = ZorValue::matrix(rows, cols, std::move(v));
        return;
    }
    ZorValue s = ZorValue::structs(left->fields, 1, static_cast<int64_t>(parts.size()));
    for (size_t k = 0; k < parts.size(); ++k) {
        const Matrix &m = *parts[k];
        const int64_t e = static_cast<int64_t>(k);
        if (!m.in_file) {
            std::vector<double> v(static_cast<size_t>(m.rows * m.cols));
            decode(m, v.data(), m.rows);
            s.at(e, "M") = ZorValue::matrix(m.rows, m.cols, std::move(v));
        }
        s.at(e, "pos") = ZorValue::scalar(static_cast<double>(R.t().fpos[static_cast<size_t>(m.tag)] + 16));
        s.at(e, "rows") = ZorValue::scalar(static_cast<double>(m.rows));
        s.at(e, "cols") = ZorValue::scalar(static_cast<double>(m.cols));
        s.at(e, "precision") = ZorValue::str(precision(m.et));
        s.at(e, "kind") = ZorValue::scalar(R.kind(m.tag));
        s.at(e, "fpos") = ZorValue::scalar(static_cast<double>(R.pos(m.tag)));
    }
    *left = std::move(s);
}

ZorValue read_forward(Reader &R, const ZorOpenFile &f) {
    const std::vector<int64_t> blocks = R.blocks({block::mne_forward_solution});
    if (blocks.empty())
        R.fail("zor:wrongKind", "no forward solution: the file holds %s, not a forward solution",
               zor_CheckHolds(f.table, f.tree).c_str());
    const int64_t mri = R.first_block(block::mne_parent_mri_file);
    if (mri < 0) R.fail("zor:badStructure", "the forward solution lacks its parent MRI block");
    ZorValue src = zor_anat::src_spaces(R, R.blocks({block::mne_source_space}));
    const int64_t nsrc = src.numel();
    for (int64_t k = 0; k < nsrc; ++k) {
        // MNE's hemispheres: 101 where the x coordinates (in MRI space) sum
        // below zero, else 102; summed in order, as the host sums them.
        const ZorValue &rr = *src.get(k, "rr");
        double sum = 0;
        for (int64_t j = 0; j < rr.dims[0]; ++j) sum += rr.num[static_cast<size_t>(j)];
        src.at(k, "id") = ZorValue::scalar(sum < 0 ? 101 : 102);
    }
    // The MEG and the EEG solution: the last block that says it holds each.
    int64_t which[2] = {-1, -1};
    for (int64_t b : blocks) {
        const double m = number(R, R.first_of(R.own(b), tag::mne_included_methods), "included methods");
        if (m == 1 || m == 2) which[static_cast<int>(m) - 1] = b;
    }
    if (which[0] < 0 && which[1] < 0)
        R.fail("zor:badStructure", "the file holds neither a MEG nor an EEG forward solution");
    Trailers T(R);
    std::vector<Part> parts;
    for (int64_t b : which)
        if (b >= 0) parts.push_back(read_part(R, T, b));
    const Part &a = parts[0];
    if (parts.size() == 2) {
        const Part &b = parts[1];
        if (a.sol.cols != b.sol.cols || a.source_ori != b.source_ori || a.nsource != b.nsource ||
            a.coord_frame != b.coord_frame)
            R.fail("zor:badStructure", "the MEG and EEG forward solutions do not match");
        if (a.grad.none() != b.grad.none())
            R.fail("zor:badStructure", "only one of the MEG and EEG forward solutions has a gradient");
        if (!a.grad.none() && a.grad.cols != b.grad.cols)
            R.fail("zor:badStructure", "the MEG and EEG forward gradients do not match");
    }
    bool turn = false;
    ZorValue info = read_info(R, mri, &turn);
    const double frame = a.coord_frame;
    if (frame != coord::head && frame != coord::mri) {
        R.fail("zor:badStructure", "the forward solution is in coordinate frame %s, not head or MRI",
               num_text(frame).c_str());
    }
    // How each source space comes into the solution's frame: the
    // transform goes from MRI to head once the host has turned it.
    std::vector<double> move(static_cast<size_t>(nsrc), 0);
    double nuse = 0;
    for (int64_t k = 0; k < nsrc; ++k) {
        const double sf = src.get(k, "coord_frame")->value();
        if (sf == frame) continue;
        if (sf == coord::mri && frame == coord::head) move[static_cast<size_t>(k)] = 1;
        else if (sf == coord::head && frame == coord::mri) move[static_cast<size_t>(k)] = -1;
        else {
            R.fail("zor:badStructure", "a source space in frame %s cannot be moved into frame %s",
                   num_text(sf).c_str(), num_text(frame).c_str());
        }
    }
    for (int64_t k = 0; k < nsrc; ++k) nuse += src.get(k, "nuse")->value();
    if (nuse != a.nsource) {
        R.fail("zor:badStructure", "the source spaces have %s points in use for %s sources",
               num_text(nuse).c_str(), num_text(a.nsource).c_str());
    }
    for (int64_t k = 0; k < nsrc; ++k) {
        const double n = src.get(k, "nuse")->value();
        const int64_t got = src.get(k, "vertno")->numel();
        if (static_cast<double>(got) != n) {
            R.fail("zor:badStructure", "source space %lld selects %lld points but says %s are in use",
                   static_cast<long long>(k + 1), static_cast<long long>(got), num_text(n).c_str());
        }
    }
    ZorValue fwd = ZorValue::record({"sol", "sol_grad", "ch_names", "nchan", "nsource", "source_ori", "surf_ori",
                                     "coord_frame", "source_rr", "source_nn", "mri_head_t", "src", "info"});
    ZorValue v = ZorValue::record({"fwd", "file", "turn", "move", "sol", "grad"});
    std::vector<const Matrix *> sols, grads;
    Names names;
    int64_t nchan = 0;
    for (const Part &p : parts) {
        sols.push_back(&p.sol);
        if (!p.grad.none()) grads.push_back(&p.grad);
        names.insert(names.end(), p.sol.names.begin(), p.sol.names.end());
        nchan += p.sol.rows;
    }
    join(R, sols, &fwd["sol"], &v["sol"]);
    join(R, grads, &fwd["sol_grad"], &v["grad"]);
    fwd["ch_names"] = names_value(names);
    fwd["nchan"] = ZorValue::scalar(static_cast<double>(nchan));
    fwd["nsource"] = ZorValue::scalar(a.nsource);
    const bool fixed = a.source_ori == 1;
    fwd["source_ori"] = ZorValue::str(fixed ? "fixed" : "free");
    fwd["surf_ori"] = ZorValue::logical(fixed);
    fwd["coord_frame"] = ZorValue::scalar(frame);
    fwd["mri_head_t"] = *info.get(0, "mri_head_t");
    fwd["src"] = std::move(src);
    fwd["info"] = std::move(info);
    v["fwd"] = std::move(fwd);
    v["file"] = ZorValue::str(f.table.file);
    v["turn"] = ZorValue::logical(turn);
    v["move"] = ZorValue::row(std::move(move));
    return v;
}

}  // namespace

// The registry's reader (zor_readers.cpp): the file opened lean, and
// complete (the registry refuses one cut short first).
bool zor_ReadForward(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *) {
    out->value = read_forward(R, f);
    return true;
}
