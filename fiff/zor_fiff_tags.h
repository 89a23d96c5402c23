// Whole FIFF tags encoded from plain arrays: the small writers' files (event
// lists, transformations, projectors, covariances) and the measurement
// info built in one pass.
//
// A list of ntags tags is given as their kinds, their types and counts, and
// one stream of double values: tag k takes the next counts[k] values. Each
// tag is its 16-byte header (kind, type, payload size, next 0; big-endian
// int32) and its payload, made from its values by its type:
//   int, julian           int32 each
//   short                 int16 each
//   float                 float each (nearest, ties to even; overflow: inf)
//   double                double each
//   string                one byte each (the character codes, latin1);
//                         no values give no tag at all, as MNE writes none
//   id_struct             five int32 (version, machid 1 and 2, secs, usecs)
//   coord_trans_struct    26 values: from and to as int32, then 24 floats
//                         (rotation by rows, translation, and the same of
//                         the inverse)
//   dig_point_struct      5 values: kind and ident as int32, then 3 floats
//   ch_info_struct        36 values: scan no, logical no, kind (int32),
//                         range, cal (float), coil type (int32), 12 of
//                         location (float), unit, unit multiplier (int32),
//                         then the 16 bytes of the name (character codes)
//   column-compressed matrix of float (the sparse flag or'ed with float):
//   the nnz values, their nnz 0-based rows, the ncol + 1 column starts,
//   then nnz, rows, columns and 2; all but the values as int32
//   dense matrix of int, short, float or double (the matrix flag or'ed with
//   the element type): the values of an array of size [d1 ... dn] in
//   column order, then the trailer [dn ... d1 n]; the payload holds the
//   values row-major (the numpy array of shape (d1, ..., dn)) and then the
//   trailer as int32
// Integers are rounded to the nearest (halves away from zero) and saturate
// at their type's bounds, NaN giving 0: the host's own conversions, so a
// tag holds what the host's int32(v), int16(v) or uint8(v) would.
//
// Callers check that kinds and types fit int32, that counts are not
// negative and that they add up to nvalues.
#ifndef ZOR_FIFF_TAGS_H
#define ZOR_FIFF_TAGS_H

#include <cstdint>

// The bytes of the tags, or -1 when tag *bad (0-based) cannot be written,
// with *why saying why (a static text).
int64_t zor_TagsSize(const int64_t *kinds, const int64_t *types, const int64_t *counts, int64_t ntags,
                     const double *values, int64_t nvalues, int64_t *bad, const char **why);

// Writes the tags into out, which holds the bytes zor_TagsSize gave (> 0).
void zor_TagsWrite(const int64_t *kinds, const int64_t *types, const int64_t *counts, int64_t ntags,
                   const double *values, uint8_t *out);

#endif
