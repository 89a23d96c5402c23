// Whitespace-separated numbers of a text, line by line, as Python's
// str.split() and float() take them: the decoder of the toolbox's text
// formats (FreeSurfer .label files, whose rows MNE-Python reads with
// line.split() and numpy's float conversion). Pure functions over a byte
// range; the caller sizes the outputs with zor_TextCount first.
#ifndef ZOR_TEXT_H
#define ZOR_TEXT_H

#include <cstdint>

// A line ends at each '\n' (the caller turns "\r\n" and a lone '\r' into
// '\n' first, as Python's universal newlines do); the bytes after the last
// '\n', when there are any, are one more line. A field is a run of bytes
// that are not white space (space, \t, \n, \r, \v, \f and 0x1c..0x1f, the
// ASCII white space of str.split()).
struct ZorTextCounts {
    int64_t lines;
    int64_t fields;
};

ZorTextCounts zor_TextCount(const char *text, int64_t n);

// The fields of text[0 .. n) as numbers into values (counts.fields of
// them) and the fields of each line into per_line (counts.lines), both
// sized by zor_TextCount on the same bytes. A field is a number as
// Python's float() reads it: an optional sign, then a decimal number
// (digits with an optional point and exponent), or inf, infinity or nan in
// any case; read correctly rounded (std::from_chars). Returns 0, or the
// 1-based index of the first field that is not a number: the fields
// before it are written, and per_line up to its line, that line counted to
// the bad field; the rest of both are not written.
int64_t zor_TextNumbers(const char *text, int64_t n, double *values, double *per_line);

#endif
