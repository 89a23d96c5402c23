// The parts of MNE's solution files that the forward and the inverse
// readers share: see zor_mne_parts.h.
#include "zor_mne_parts.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "zor_bigendian.h"
#include "zor_fiff_kinds.h"
#include "zor_fiff_types.h"
#include "zor_info_kinds.h"

namespace zor_mne {

using namespace zor_decode;
using namespace zor_kind;
using zor_anat::num_text;
using zor_anat::number;

// Gives the last n bytes of tag i's payload, from memory or from the file, which is opened on
// first need and then kept open. The caller must make sure that n is no more than the tag's size.
// Bytes read from the file live in buf_, so the next call of tail or floats overwrites them.
const uint8_t *Trailers::tail(int64_t i, int64_t n) {
    const ZorTagTable &t = R_.t();
    // The payload starts 16 bytes after the tag's position, behind the tag header.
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

// Reads the first n floats of tag i into dst in stored order, with their bytes swapped. Only the
// size is checked, not the element type, so the caller must know that the tag holds 4-byte floats.
void Trailers::floats(int64_t i, int64_t n, float *dst) {
    const ZorTagTable &t = R_.t();
    const int64_t sz = t.size[static_cast<size_t>(i)], at = t.fpos[static_cast<size_t>(i)] + 16;
    if (n <= 0) return;
    if (4 * n > sz) R_.fail("zor:internal", "the tag of kind %d at byte %lld holds fewer floats than asked", R_.kind(i),
                            R_.pos(i));
    if (!in_file(i)) {
        zor_SwapBytes32(R_.payload(i), dst, static_cast<size_t>(n));
        return;
    }
    if (at + sz > t.len) R_.truncated(i);
    if (!opened_) {
        ZorEngineError e;
        if (!src_.open_file(t.file, &e)) throw Thrown{e};
        opened_ = true;
    }
    // Slices that stay in the processor's cache between the read and the
    // swap.
    const int64_t slice = int64_t(1) << 16;
    // At most 65536 floats are held, 256 KiB: 100000 floats take one slice of 65536 and one of
    // 34464.
    buf_.resize(static_cast<size_t>(4 * std::min(n, slice)));
    for (int64_t k = 0; k < n; k += slice) {
        const int64_t m = std::min(slice, n - k);
        if (src_.read(at + 4 * k, 4 * m, buf_.data()) != 4 * m) R_.truncated(i);
        zor_SwapBytes32(buf_.data(), dst + k, static_cast<size_t>(m));
    }
}

namespace {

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
    // The size is tested before the count is read, as a payload under 4 bytes has no last word to
    // fetch. The limit of 3 also keeps the second tail call small and within the payload.
    const int32_t nd = sz >= 4 ? be_int(T.tail(i, 4)) : 0;
    if (sz < 4 || nd < 1 || nd > 3 || sz < 4 * (nd + 1))
        R.fail("zor:badStructure", "the matrix of kind %d at byte %lld has a broken dimension trailer", R.kind(i),
               R.pos(i));
    const uint8_t *p = T.tail(i, 4 * (nd + 1));
    std::vector<int64_t> dims(static_cast<size_t>(nd));
    // Kept as a double because the product of three int32 sizes can exceed 64 bits.
    double count = 1;
    bool negative = false;
    for (int k = 0; k < nd; ++k) {   // stored d(ndim) ... d(1)
        const int32_t d = be_int(p + 4 * k);
        // The words go in back to front: a trailer of 5, 3, 2 gives nd 2 and dims {3, 5}, that is
        // 3 stored rows of 5.
        dims[static_cast<size_t>(nd - 1 - k)] = d;
        // Remembered separately, since two negative sizes would multiply to a plausible positive
        // count.
        negative = negative || d < 0;
        count *= d;
    }
    // The match must be exact: 3 x 5 floats need 15 * 4 + 12 = 72 bytes, and any other size is an
    // error.
    if (negative || count * w + 4 * (nd + 1) != static_cast<double>(sz)) {
        R.fail("zor:badStructure",
               "the matrix of kind %d at byte %lld claims %s elements of %d bytes, which is not its payload of %lld bytes",
               R.kind(i), R.pos(i), zor_anat::shape_text(dims).c_str(), w, static_cast<long long>(sz));
    }
    *et_out = et;
    return dims;
}

}  // namespace

// Describes a named matrix without loading its values. Block b may be the named matrix itself or a
// block that holds it. When no such block or tag is found, a default Matrix comes back rather than
// an error, so callers have to test for that.
Matrix named(Reader &R, Trailers &T, int64_t b, int32_t kind) {
    Matrix m;
    if (R.tree().kind[static_cast<size_t>(b)] != block::mne_named_matrix) {
        int64_t hit = -1;
        // Only a direct child of b that owns a tag of this kind counts; one nested deeper belongs
        // to another block.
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
        R.fail("zor:badStructure", "the named matrix at byte %lld has %zu dimensions", R.pos(i), dims.size());
    const double d0 = static_cast<double>(dims[0]), d1 = static_cast<double>(dims[1]);
    // The trailer's own sizes are passed as the fallback, so a file without the count tags agrees
    // with itself and only a contradiction fails.
    const double nrow = number(R, R.first_of(own, tag::mne_nrow), "row count", d0);
    const double ncol = number(R, R.first_of(own, tag::mne_ncol), "column count", d1);
    if (nrow != d0 || ncol != d1) {
        R.fail("zor:badStructure", "the named matrix at byte %lld is %lld x %lld but says %s x %s", R.pos(i),
               static_cast<long long>(dims[0]), static_cast<long long>(dims[1]), num_text(nrow).c_str(),
               num_text(ncol).c_str());
    }
    const int64_t names = R.first_of(own, tag::mne_col_names);
    m.names = split(names >= 0 ? R.text_of(names) : std::string());
    const int64_t rnames = R.first_of(own, tag::mne_row_names);
    m.row_names = split(rnames >= 0 ? R.text_of(rnames) : std::string());
    m.tag = i;
    // Rows and columns are exchanged on purpose. Stored row by row, 3 rows of 5 are, in unchanged
    // order, a column-major 5 x 3 matrix, so the turned form needs no reordering.
    m.rows = dims[1];
    m.cols = dims[0];
    m.in_file = T.in_file(i);
    return m;
}


// Yields the m.rows x m.cols matrix as doubles, copying the elements in stored order. It reads
// through R.payload and not through the Trailers file.
ZorValue turned_values(Reader &R, const Matrix &m) {
    std::vector<double> v(static_cast<size_t>(m.rows * m.cols));
    if (!v.empty()) elems_to_double(m.et, R.payload(m.tag), m.rows * m.cols, v.data());
    return ZorValue::matrix(m.rows, m.cols, std::move(v));
}

// Loads what named described, either turned or in the stored shape. Float matrices stay single
// precision; the other element types become doubles.
ZorValue named_data(Reader &R, Trailers &T, const Matrix &m, bool turned) {
    const int64_t nrow = turned ? m.rows : m.cols, ncol = turned ? m.cols : m.rows;
    if (m.et != type::float_) {
        ZorValue v = turned_values(R, m);
        // v.num still holds the stored rows one after another, which column_major rearranges for
        // the host.
        if (!turned) v = ZorValue::matrix(nrow, ncol, column_major(nrow, ncol, v.num));
        return v;
    }
    ZorValue v = ZorValue::singles(nrow, ncol);
    float *out = v.flt->data();
    if (turned) {
        T.floats(m.tag, m.rows * m.cols, out);   // the payload's order is the host's
    } else if (nrow * ncol > 0) {
        // Stored row by row: the stored row r is the host's row r.
        const uint8_t *p = R.payload(m.tag);
        // In a 2 x 3 matrix the element r 0, c 1 is stored at index 1 and lands at 0 + 1 * 2 = 2.
        for (int64_t r = 0; r < nrow; ++r)
            for (int64_t c = 0; c < ncol; ++c) {
                // Copied as a bit pattern, so no float conversion can alter the value.
                const uint32_t u = zor_LoadBE32(p + 4 * (r * ncol + c));
                std::memcpy(out + r + c * nrow, &u, 4);
            }
    }
    return v;
}

// Brings values computed as doubles back to the precision of their stored type: single for float,
// double otherwise. v must not hold more than rows * cols values, because the loop runs over v's
// length.
ZorValue kept_values(int32_t et, int64_t rows, int64_t cols, std::vector<double> v) {
    if (et != type::float_) return ZorValue::matrix(rows, cols, std::move(v));
    ZorValue x = ZorValue::singles(rows, cols);
    float *out = x.flt->data();
    for (size_t k = 0; k < v.size(); ++k) out[k] = static_cast<float>(v[k]);
    return x;
}

namespace {

// A file id: version, machine id (two words), time in seconds and
// microseconds; [] without the tag.
ZorValue file_id(Reader &R, int64_t i) {
    if (i < 0) return ZorValue::empty();
    // Five 4-byte words make the 20 bytes; a longer tag is accepted.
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
    if (i < 0) R.fail("zor:badStructure", "the solution lacks its MRI-to-head transform");
    ZorValue t = R.trans(i);
    // The transform is returned as stored in both directions. Only *turn tells the caller that it
    // still has to be inverted.
    const int32_t from = TagReader::trans_from(t), to = TagReader::trans_to(t);
    *turn = from == coord::head && to == coord::mri;
    if (!*turn && (from != coord::mri || to != coord::head))
        R.fail("zor:badStructure", "the parent MRI transform goes from frame %d to %d, not between MRI and head", from,
               to);
    return t;
}

}  // namespace

// Gathers the measurement info from two blocks: channels, bad channels and the device transform
// from the parent measurement block, the MRI transform and the custom reference from block mri.
// That block must exist, since its tags are read without a test. *turn is passed on from
// mri_head_t.
ZorValue forward_meas_info(Reader &R, int64_t mri, bool *turn) {
    const int64_t meg = R.first_block(block::mne_parent_meas_file);
    if (meg < 0) R.fail("zor:badStructure", "the solution lacks its parent measurement block");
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
    // read_bads gives names that are not mapped, so they are renamed before being compared with
    // the channels' names. Bad names that match no channel are dropped, and the rest keep their
    // order.
    Names bads = read_bads(R, meg), kept;
    ch.mapping.rename(&bads);
    for (const Name &b : bads)
        for (const Name &c : ch.names)
            if (b == c) {
                // The break keeps one bad name from being added twice when two channels share it.
                kept.push_back(b);
                break;
            }
    info["bads"] = names_value(kept);
    info["mri_head_t"] = mri_head_t(R, rt, turn);
    const int64_t t = R.first_of(mt, tag::coord_trans);
    if (t < 0) R.fail("zor:badStructure", "the solution lacks its device-to-head transform");
    ZorValue c = R.trans(t);
    // Both frames are taken before c is moved into the record, as the choice of field below still
    // needs them.
    const int32_t from = TagReader::trans_from(c), to = TagReader::trans_to(c);
    if (to != coord::head || (from != coord::device && from != coord::ctf_head))
        R.fail("zor:badStructure",
               "the parent measurement transform goes from frame %d to %d, not to head coordinates", from, to);
    // Only one of the two fields is filled; the other keeps what the new record gave it.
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

// Sets each source space's id from the sign of its summed x coordinates. x values of -3 and 1 sum
// to -2 and give 101; a sum of zero, as with no points, gives 102.
void src_hemispheres(ZorValue *src) {
    for (int64_t k = 0; k < src->numel(); ++k) {
        const ZorValue &rr = *src->get(k, "rr");
        double sum = 0;
        // The first dims[0] values are the first column of the column-major rr.
        for (int64_t j = 0; j < rr.dims[0]; ++j) sum += rr.num[static_cast<size_t>(j)];
        src->at(k, "id") = ZorValue::scalar(sum < 0 ? 101 : 102);
    }
}

// Returns one number per source space: 0 to leave it, 1 to apply the MRI-to-head transform, -1 to
// apply its inverse. The source spaces are not changed here. Frames are checked before point
// counts, so a file wrong in both reports the frame.
std::vector<double> src_moves(Reader &R, const ZorValue &src, double frame, double nsource, const char *what) {
    if (frame != coord::head && frame != coord::mri) {
        R.fail("zor:badStructure", "the %s is in coordinate frame %s, not head or MRI", what,
               num_text(frame).c_str());
    }
    // How each source space comes into the solution's frame: the
    // transform goes from MRI to head once the host has turned it.
    const int64_t nsrc = src.numel();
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
    // The total must match the solution: spaces with 3 and 5 points in use need exactly 8 sources.
    if (nuse != nsource) {
        R.fail("zor:badStructure", "the source spaces have %s points in use for %s sources",
               num_text(nuse).c_str(), num_text(nsource).c_str());
    }
    // A right total does not prove each space: one that says 3 points are in use but lists 4
    // vertices passes the sum and fails here.
    for (int64_t k = 0; k < nsrc; ++k) {
        const double n = src.get(k, "nuse")->value();
        const int64_t got = src.get(k, "vertno")->numel();
        if (static_cast<double>(got) != n) {
            R.fail("zor:badStructure", "source space %lld selects %lld points but says %s are in use",
                   static_cast<long long>(k + 1), static_cast<long long>(got), num_text(n).c_str());
        }
    }
    return move;
}

}  // namespace zor_mne
