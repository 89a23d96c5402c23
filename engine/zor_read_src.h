// The source spaces of an MNE file (a source-space file, a forward
// solution) and the environment block it was written in, decoded as the
// toolbox describes them (zor_read_source_spaces): what the engine's
// readers of these files share. Internal to the engine's decoders, as
// zor_tree.h: a fault is thrown through the Reader (zor_decode::Thrown)
// with a message naming the file.
#ifndef ZOR_READ_SRC_H
#define ZOR_READ_SRC_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "zor_tree.h"
#include "zor_value.h"

// The source spaces of the source-space blocks `blocks` (0-based, in the
// order given), each in the frame it is stored in, as a 1 x n struct array
// (0 x 0 for none) with the fields of zor_read_source_spaces in its order:
// type, id, coord_frame, np, nuse, ntri, nuse_tri, rr, nn, inuse, vertno,
// tris, use_tris, nearest, nearest_dist, dist, dist_limit, subject_his_id,
// shape, src_mri_t, vox_mri_t, mri_ras_t, interpolator, mri_file,
// mri_volume_name, mri_width, mri_height, mri_depth, neighbor_vert,
// seg_name. Indices (vertno, tris, use_tris, nearest, neighbor_vert) are
// 1-based; a field a space does not hold is [].
void zor_ReadSourceSpaces(zor_decode::Reader &R, const std::vector<int64_t> &blocks, ZorValue *src);

// The first MNE environment block's working folder and command line: a
// struct with working_dir and command_line ('' when absent).
ZorValue zor_ReadEnv(zor_decode::Reader &R);

namespace zor_decode {
// tree_preferred: of the tags `own` (a block's own tags), the first of the
// first of `kinds` (a kind and its older or other forms) among them, or -1.
int64_t first_preferred(const Reader &R, const Tags &own, std::initializer_list<int32_t> kinds);
// tag_sparse: tag i as a sparse matrix (stored by columns or by rows); any
// other type is an error.
ZorValue sparse_tag(Reader &R, int64_t i);
}  // namespace zor_decode

// v as the host's sprintf writes it for %d, so that a message built here
// reads as the toolbox's own: a whole number that fits 64 bits in full,
// NaN and Inf by name, any other value as %g would.
std::string zor_HostIntText(double v);
// A matrix's dimensions as the host's mat2str writes a row of them: "5"
// for one, "[4 3]" for more.
std::string zor_HostShapeText(const std::vector<int64_t> &dims);

#endif
