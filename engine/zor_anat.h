// The engine's anatomy decoding: what the toolbox's BEM and source-space
// readers return (zor_read_bem.cpp, zor_read_source_spaces.cpp), over the
// tag and tree readers of zor_tree.h. The source spaces and the MNE
// environment block are decoded by src_spaces and env, which any reader of
// a file that holds source spaces (a forward or inverse solution) calls on
// its own blocks.
//
// Internal to the engine's decoders: a fault is thrown as a
// zor_decode::Thrown whose message names the file and says what is wrong,
// in the words of the toolbox's readers; the registry (zor_readers.cpp)
// turns it into the reader's error.
#ifndef ZOR_ANAT_H
#define ZOR_ANAT_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "zor_engine.h"
#include "zor_open.h"
#include "zor_read_util.h"
#include "zor_tree.h"
#include "zor_value.h"

namespace zor_anat {

using zor_decode::Reader;
using zor_decode::Tags;

// ---- A block's own tags ----------------------------------------------------

// Of `tags` (what a block holds itself), the first tag of the first of
// `kinds` present (a preferred kind, then its older or other forms), or -1.
int64_t preferred(const Reader &R, const Tags &tags, std::initializer_list<int32_t> kinds);
// The single number of tag i (its first value, which must be finite):
// `dflt` without the tag (i < 0); the second form refuses a missing tag.
// Faults name the tag by `what`.
double number(Reader &R, int64_t i, const char *what, double dflt);
double number(Reader &R, int64_t i, const char *what);
// A number in the host's %d words (zor_read_util.h).
using zor_decode::num_text;

// ---- Matrices --------------------------------------------------------------

// A matrix's stored shape as the host's mat2str writes it: "5", "[4 3]".
std::string shape_text(const std::vector<int64_t> &dims);

// The dense 2-D matrix of tag i as an nrow x ncol double (the stored rows
// as rows); NaN for nrow or ncol accepts any count. A missing tag, a matrix
// of other dimensions or one that is not 2-D is zor:badStructure naming
// `what` ("vertex": "the vertex matrix at byte ...").
ZorValue rows(Reader &R, int64_t i, double nrow, double ncol, const char *what);
// The sparse matrix of tag i (stored by columns or by rows); a tag of
// another type is zor:badStructure.
ZorValue sparse(Reader &R, int64_t i);
// Whether tag i stores whole numbers by its (element) type: an integer
// type, not a float.
bool stored_whole(const Reader &R, int64_t i);
// Whether each of the n values at v is a whole number in 1..np (a NaN is
// not): the check of triangle corners and nearest points. `whole`: the
// values are whole by their stored type, so only their range is checked.
bool all_points(const double *v, int64_t n, double np, bool whole);

// ---- BEM surfaces ------------------------------------------------------------

// The surfaces of BEM block `bem` as zor_read_bem documents them, in file
// order (a 1 x k struct array, 0 x 0 for none); `computed`: their normals
// computed from the triangles even where stored (as MNE reads the surfaces
// of a BEM solution), a surface with topological defects refused.
ZorValue bem_surfaces(Reader &R, int64_t bem, bool computed);
// The order of a BEM solution on n surfaces of np[k] vertices and ntri[k]
// triangles: their vertices, and for OpenMEEG's solver (`packed`) the
// triangles of every surface but the first too.
double bem_solution_order(bool packed, const double *np, const double *ntri, int64_t n);

// ---- Source spaces -----------------------------------------------------------

// The source spaces of the source-space blocks `blocks`, in their order: a
// 1 x n struct array with the fields zor_read_source_spaces documents
// (type, id, coord_frame, np, nuse, ntri, nuse_tri, rr, nn, inuse, vertno,
// tris, use_tris, nearest, nearest_dist, dist, dist_limit, subject_his_id,
// and for volume spaces shape, src_mri_t, vox_mri_t, mri_ras_t,
// interpolator, mri_file, mri_volume_name, mri_width, mri_height,
// mri_depth, neighbor_vert, seg_name; [] where a space has none), in the
// coordinate frame they are stored in.
ZorValue src_spaces(Reader &R, const std::vector<int64_t> &blocks);
// The file's first MNE environment block: working_dir, command_line ('',
// 0 x 0, for what it does not hold, or without the block).
ZorValue env(Reader &R);

}  // namespace zor_anat

#endif
