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
#include "zor_mne_parts.h"
#include "zor_readers.h"

namespace {

using namespace zor_decode;
using namespace zor_kind;
using zor_anat::num_text;
using zor_anat::number;
using zor_mne::Matrix;
using zor_mne::Trailers;
using zor_mne::named;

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
    zor_mne::src_hemispheres(&src);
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
    ZorValue info = zor_mne::forward_meas_info(R, mri, &turn);
    const double frame = a.coord_frame;
    std::vector<double> move = zor_mne::src_moves(R, src, frame, a.nsource, "forward solution");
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
