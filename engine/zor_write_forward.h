// A forward solution as MNE-Python writes it (write_forward_solution), from
// the struct the toolbox's zor_read_forward returns (ZorArg views, see
// zor_call.h): checked, then given as the file's parts, the solution's
// floats encoded a slice at a time as the file is written.
#ifndef ZOR_WRITE_FORWARD_H
#define ZOR_WRITE_FORWARD_H

#include <string>

#include "zor_call.h"
#include "zor_write_stream.h"

// The parent measurement block of a forward solution or an inverse operator
// (MNE's write_forward_meas_info): the measurement file's name and id, the
// MEG-to-head transform (dev_head_t, else ctf_head_t) with the host's
// inverse `inverse`, the count of channels, every channel of the light
// info `light` (info with sfreq 1 and nchan, as the info writers check and
// encode it: long names cut and kept whole as MNE keeps them) and the bad
// channels. Faults name the fields what.meas_file, what.meas_id, ...
void zor_ParentMeasBlock(const ZorArg &info, const ZorArg &light, const ZorArg *inverse, const std::string &what,
                         const std::string &label, ZorTagList *tags);

// fiff_engine('write', 'forward', ...): the tags of a -fwd.fif file between
// its head and its closing tag, in the order of MNE's writer:
//   - the MNE environment (fwd.info.working_dir, command_line), the parent
//     MRI block (info.mri_file, mri_id, info.mri_head_t or else
//     fwd.mri_head_t) and the parent measurement block (info.meas_file,
//     meas_id, dev_head_t or else ctf_head_t, every channel of info.chs,
//     info.bads);
//   - the source spaces (zor_write_source_spaces.h);
//   - the MEG rows and the EEG rows of fwd.sol (and of fwd.sol_grad when
//     given), each in its own solution block, as floats, sources by rows.
// Values, made by the host:
//   fwd        the struct (its src is not read: see src)
//   info       fwd.info with sfreq 1 and nchan its channel count, as the
//              info writers check and encode it (zor_write_info.h); [] when
//              fwd.info is no struct with chs
//   src        the source spaces moved into MRI coordinates, as MNE's
//              writer moves them (the host's matrix products, as numpy's)
//   inverses   a struct of the host's inverses (LU solves, as numpy's):
//              mri_head_t (of the parent MRI block's transform), meg_head_t
//              (of the parent measurement's), rcond (fwd.mri_head_t.trans's
//              reciprocal condition number, 0 when it has none) and src (a
//              cell for the source spaces, see zor_SourceSpaceBlocks)
//   id         the environment block's id (a file id struct)
// Every field is checked before any part is made: zor:badArgument naming
// it (fwd.field, fwd.info.field, fwd.src(k).field) for the file labelled
// `label`.
void zor_WriteForwardParts(const ZorArg *const *values, const std::string &label, ZorFileParts *parts);

#endif
