// The writers of annotations, fiducials, BEM surfaces and BEM solutions,
// rows of the small writers' table (zor_write_small.h): each takes the
// host's values as the toolbox's reader returns them, refuses what
// MNE-Python could not read back as written (zor:badArgument naming the
// field, in the words the toolbox's writers used), and adds the file's
// tags as MNE writes them (Annotations.save, write_fiducials,
// write_bem_surfaces, write_bem_solution).
#ifndef ZOR_WRITE_KINDS_H
#define ZOR_WRITE_KINDS_H

#include <string>

#include "zor_call.h"
#include "zor_write_small.h"

// values: the annotations struct (onset, duration, description, and where
// given orig_time and ch_names).
void zor_BuildAnnotations(const ZorArg *const *values, const std::string &label, ZorTagList *tags);
// values: the points (a struct array with kind, ident and r) and their
// frame (a code or one of MNE's frame names).
void zor_BuildFiducials(const ZorArg *const *values, const std::string &label, ZorTagList *tags);
// values: the surfaces (a struct array as zor_read_bem returns it).
void zor_BuildBem(const ZorArg *const *values, const std::string &label, ZorTagList *tags);
// values: the solution struct (surfs, solution, and where given solver and
// bem_method).
void zor_BuildBemSolution(const ZorArg *const *values, const std::string &label, ZorTagList *tags);

// The annotation block of `ann` for the file labelled `label` (what the
// raw writers store in their files, and the annotation writer alone): the
// onsets and ends as floats, the descriptions as one name list (their own
// colons as {COLON}), the time origin orig (2 values, [seconds
// microseconds]; null for none) as doubles, and the channel names, when
// any annotation has some, as the JSON list of lists MNE stores under the
// drop-log kind of epochs. `ann` is a struct of onset, duration,
// description and, where given, ch_names (a cell of n cells of names, {}
// for an annotation of every channel); [] holds none. No annotations give
// the block of the time origin alone, or, with `none_empty`, nothing.
void zor_AnnotationBlock(const ZorArg &ann, const double *orig, bool none_empty, const std::string &label,
                         ZorTagList *tags);

#endif
