// zor_read_inverse: an inverse operator as
// mne.minimum_norm.read_inverse_operator reads it: the decomposition
// (singular values, eigenleads, eigenfields), the covariances and priors,
// the source spaces, the light measurement info and the projectors.
//
// What the file stores as floats (the singular values, the orientations,
// the eigenleads and eigenfields) the host gets as singles, in the file's
// own precision, as MNE keeps them (float32); the covariances and priors
// are doubles (a diagonal one a sparse matrix, which the hosts hold in
// double only).
//
// The engine decodes the file; the host is left what its own linear
// algebra decides to the last bit (as for forward solutions): it turns a
// transform stored from head to MRI round and moves the source spaces into
// the operator's frame. The value is a struct:
//   inv    the operator as zor_read_inverse returns it, but for what is
//          left: mri_head_t (and info.mri_head_t) as stored when `turn`,
//          the source spaces in their stored frames
//   turn   true: the transform is stored from head to MRI, to be inverted
//   move   1 x nsrc: 0 a space already in the operator's frame, 1 moved by
//          mri_head_t, -1 by its inverse
#include <string>
#include <utility>
#include <vector>

#include "zor_anat.h"
#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_fiff_types.h"
#include "zor_info_kinds.h"
#include "zor_info_parts.h"
#include "zor_mne_parts.h"
#include "zor_readers.h"

namespace {

using namespace zor_decode;
using namespace zor_kind;
using zor_anat::num_text;
using zor_anat::number;

// The covariance of `kind` inside the inverse block: [] without it, or
// the error `missing` when it must be there.
ZorValue cov_of(Reader &R, int64_t inv, double kind, const char *missing) {
    const int64_t b = zor_cov_find(R, inv, kind);
    if (b < 0) {
        if (missing) R.fail("zor:badStructure", "the inverse operator lacks its %s", missing);
        return ZorValue::empty();
    }
    return zor_cov_block(R, b, true);
}

// A named matrix as the host keeps it: data, row_names, col_names, nrow,
// ncol. `turn`: as MNE reads the eigenleads (transpose=True), the stored
// matrix turned round (its names swapped with it); else as stored.
ZorValue named_value(Reader &R, zor_mne::Trailers &T, const zor_mne::Matrix &m, bool turn) {
    ZorValue v = ZorValue::record({"data", "row_names", "col_names", "nrow", "ncol"});
    v["data"] = zor_mne::named_data(R, T, m, turn);
    v["row_names"] = names_value(turn ? m.names : m.row_names);
    v["col_names"] = names_value(turn ? m.row_names : m.names);
    v["nrow"] = ZorValue::scalar(static_cast<double>(turn ? m.rows : m.cols));
    v["ncol"] = ZorValue::scalar(static_cast<double>(turn ? m.cols : m.rows));
    return v;
}

const char *units_name(double code) {
    if (code == 202) return "Am";
    if (code == 203) return "Am/m^2";
    if (code == 204) return "Am/m^3";
    return nullptr;
}

ZorValue read_inverse(Reader &R, const ZorOpenFile &f) {
    const int64_t inv = R.first_block(block::mne_inverse_solution);
    if (inv < 0)
        R.fail("zor:wrongKind", "no inverse operator: the file holds %s, not an inverse operator",
               zor_CheckHolds(f.table, f.tree).c_str());
    const int64_t mri = R.first_block(block::mne_parent_mri_file);
    if (mri < 0) R.fail("zor:badStructure", "the inverse operator lacks its parent MRI block");
    const Tags own = R.own(inv);
    auto count = [&](int32_t kind, const char *what) { return number(R, R.first_of(own, kind), what); };
    const double methods = count(tag::mne_included_methods, "included methods");
    const double source_ori = count(tag::mne_source_orientation, "source orientation");
    const double nsource = count(tag::mne_source_space_npoints, "number of sources");
    const double frame = count(tag::mne_coord_frame, "coordinate frame");
    const double unit = number(R, R.first_of(own, tag::mne_inverse_source_unit), "source unit", -1);
    if (source_ori != 1 && source_ori != 2)
        R.fail("zor:badStructure", "the inverse operator's source orientation is %s, not 1 (fixed) or 2 (free)",
               num_text(source_ori).c_str());
    const int64_t nn_tag = R.first_of(own, tag::mne_inverse_source_orientations);
    if (nn_tag < 0) R.fail("zor:badStructure", "the inverse operator lacks its source orientations");
    std::vector<int64_t> nn_dims;
    std::vector<double> nn;
    R.dense_columns(nn_tag, &nn_dims, &nn);
    if (nn_dims.size() != 2 || nn_dims[1] != 3)
        R.fail("zor:badStructure", "the source orientations at byte %lld are not a matrix of 3 columns",
               R.pos(nn_tag));
    const int64_t sing_tag = R.first_of(own, tag::mne_inverse_sing);
    if (sing_tag < 0) R.fail("zor:badStructure", "the inverse operator lacks its singular values");
    std::vector<double> sing = R.numbers(sing_tag);
    const int64_t nchan = static_cast<int64_t>(sing.size());

    zor_mne::Trailers T(R);
    bool weighted = false;
    zor_mne::Matrix leads = zor_mne::named(R, T, inv, tag::mne_inverse_leads);
    if (leads.tag < 0) {
        weighted = true;
        leads = zor_mne::named(R, T, inv, tag::mne_inverse_leads_weighted);
    }
    if (leads.tag < 0) R.fail("zor:badStructure", "the inverse operator lacks its eigenleads");
    const zor_mne::Matrix fields = zor_mne::named(R, T, inv, tag::mne_inverse_fields);
    if (fields.tag < 0) R.fail("zor:badStructure", "the inverse operator lacks its eigenfields");
    ZorValue noise = cov_of(R, inv, 1, "noise covariance");
    ZorValue source = cov_of(R, inv, 2, "source covariance");

    // The shapes the estimates rely on: eigenleads of one row a source
    // component and a column a singular value, eigenfields of a row a
    // singular value and a column a channel of the noise covariance.
    const double ncomp = nsource * (source_ori == 2 ? 3 : 1);
    const double ndim = noise.get(0, "dim")->value(), sdim = source.get(0, "dim")->value();
    if (static_cast<double>(leads.rows) != ncomp || leads.cols != nchan)
        R.fail("zor:badStructure", "the eigenleads are %lld x %lld for %s source components and %lld singular values",
               static_cast<long long>(leads.rows), static_cast<long long>(leads.cols), num_text(ncomp).c_str(),
               static_cast<long long>(nchan));
    if (fields.cols != nchan || static_cast<double>(fields.rows) != ndim)
        R.fail("zor:badStructure", "the eigenfields are %lld x %lld for %lld singular values and %s channels",
               static_cast<long long>(fields.cols), static_cast<long long>(fields.rows),
               static_cast<long long>(nchan), num_text(ndim).c_str());
    if (static_cast<double>(nn_dims[0]) != ncomp || sdim != ncomp)
        R.fail("zor:badStructure",
               "the operator has %lld source orientations and a source covariance of %s for %s source components",
               static_cast<long long>(nn_dims[0]), num_text(sdim).c_str(), num_text(ncomp).c_str());
    if (noise.get(0, "names")->numel() != static_cast<int64_t>(ndim))
        R.fail("zor:badStructure", "the noise covariance names %lld channels for dimension %s",
               static_cast<long long>(noise.get(0, "names")->numel()), num_text(ndim).c_str());

    const std::vector<int64_t> sblocks = R.blocks({block::mne_source_space});
    if (sblocks.empty()) R.fail("zor:badStructure", "the inverse operator holds no source space");
    ZorValue src = zor_anat::src_spaces(R, sblocks);
    zor_mne::src_hemispheres(&src);
    bool turn = false;
    ZorValue info = zor_mne::forward_meas_info(R, mri, &turn);
    std::vector<double> move = zor_mne::src_moves(R, src, frame, nsource, "inverse operator");

    ZorValue v = ZorValue::record(
        {"methods", "source_ori", "nsource", "nchan", "coord_frame", "source_nn", "sing", "eigen_leads",
         "eigen_leads_weighted", "eigen_fields", "noise_cov", "source_cov", "orient_prior", "depth_prior",
         "fmri_prior", "src", "mri_head_t", "info", "nave", "projs", "units"});
    v["methods"] = ZorValue::scalar(methods);
    v["source_ori"] = ZorValue::scalar(source_ori);
    v["nsource"] = ZorValue::scalar(nsource);
    v["nchan"] = ZorValue::scalar(static_cast<double>(nchan));
    v["coord_frame"] = ZorValue::scalar(frame);
    v["source_nn"] = zor_mne::kept_values(zor_MatrixElemType(R.type(nn_tag)), nn_dims[0], nn_dims[1], std::move(nn));
    v["sing"] = zor_mne::kept_values(R.type(sing_tag), nchan, 1, std::move(sing));
    v["eigen_leads"] = named_value(R, T, leads, true);
    v["eigen_leads_weighted"] = ZorValue::logical(weighted);
    v["eigen_fields"] = named_value(R, T, fields, false);
    v["noise_cov"] = std::move(noise);
    v["source_cov"] = std::move(source);
    v["orient_prior"] = cov_of(R, inv, 6, nullptr);
    v["depth_prior"] = cov_of(R, inv, 5, nullptr);
    v["fmri_prior"] = cov_of(R, inv, 3, nullptr);
    v["src"] = std::move(src);
    v["mri_head_t"] = *info.get(0, "mri_head_t");
    v["info"] = std::move(info);
    v["nave"] = ZorValue::scalar(1);
    v["projs"] = read_projs(R, -1, Mapping());
    const char *u = units_name(unit);
    v["units"] = u ? ZorValue::str(u) : ZorValue::empty();
    ZorValue out = ZorValue::record({"inv", "turn", "move"});
    out["inv"] = std::move(v);
    out["turn"] = ZorValue::logical(turn);
    out["move"] = ZorValue::row(std::move(move));
    return out;
}

}  // namespace

// The registry's reader (zor_readers.cpp): the file complete (the
// registry refuses one cut short first) and opened lean: the eigenleads of
// a large operator are left in the file and read once, straight into the
// host's array.
bool zor_ReadInverse(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *) {
    out->value = read_inverse(R, f);
    return true;
}
