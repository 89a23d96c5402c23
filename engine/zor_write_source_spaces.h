// Source spaces as MNE-Python writes them (its _write_one_source_space):
// the blocks of a -src.fif file, of a forward solution and of an inverse
// operator, checked and encoded from the struct array the toolbox's
// zor_read_source_spaces returns (ZorArg views, see zor_call.h).
#ifndef ZOR_WRITE_SOURCE_SPACES_H
#define ZOR_WRITE_SOURCE_SPACES_H

#include <functional>
#include <string>

#include "zor_call.h"
#include "zor_write_small.h"
#include "zor_write_stream.h"

// The source-space blocks of the struct array `src`, one after another in
// its order. Every space is checked here, the first field at fault raising
// zor:badArgument for the file labelled `label`, named what(k).field (e.g.
// src(2).rr, fwd.src(1).nn); what is returned puts the blocks to a stream
// (ZorTagStream: a counting one gives their size), straight from the
// host's arrays, which must stay as they are until it has run (the call
// that made it keeps them). Nothing is transformed:
// the spaces are written in the frame they are in. `inverses` is the
// host's cell, one element per space, holding for a volume space a struct
// of the inverses of its transforms src_mri_t, vox_mri_t and mri_ras_t
// (the host's LU solves, as numpy's, so that the stored inverses are MNE's
// to the bit); other elements are not read.
//
// Fields (1-based indices as the reader gives them; stored 0-based where
// MNE stores them so):
//   needed     type ('surf', 'vol', 'discrete'), np, coord_frame, rr and nn
//              (np x 3), inuse (np values), nuse (their count)
//   optional   id (-1 or missing: not stored), subject_his_id, ntri and
//              tris, nuse_tri and use_tris (not for volumes), nearest and
//              nearest_dist (np each, both or neither), dist (np x np
//              sparse, symmetric: its upper triangle is stored) with
//              dist_limit
//   volumes    shape, src_mri_t, vox_mri_t, mri_ras_t (struct from, to,
//              trans), mri_width, mri_height, mri_depth (needed);
//              interpolator (sparse, mri_width * mri_height * mri_depth x
//              np; [] stores the empty one, as MNE does), neighbor_vert,
//              mri_file, mri_volume_name, seg_name (optional)
// An empty optional field is not stored, as MNE stores nothing for None.
std::function<void(ZorTagStream *)> zor_SourceSpaceBlocks(const ZorArg &src, const ZorArg &inverses,
                                                           const std::string &what, const std::string &label);

// The MNE environment block (MNE's write of a file's info): its block id
// `id` (a file id struct, the host's new one), the working folder and the
// command line (char rows; empty ones are not stored).
void zor_EnvBlock(const ZorArg &id, const std::string &working_dir, const std::string &command_line,
                  const std::string &label, ZorTagList *tags);

// A -src.fif file's tags as parts (zor_write_stream.h), for
// fiff_engine('write', 'source_spaces', ...):
// values src, the inverses (see zor_SourceSpaceBlocks), env (a struct with
// working_dir and command_line, or []) and the block id of the environment
// block, which MNE writes whenever its spaces carry any info (those it
// read from a file always do: their file name).
void zor_WriteSourceSpaces(const ZorArg *const *values, const std::string &label, ZorFileParts *parts);

#endif
