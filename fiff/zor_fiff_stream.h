// The FIFF tag stream: the 16-byte tag header, the file check and the listing
// of the tag sequence.
//
// Every tag is a header of four big-endian signed 32-bit integers (kind, type,
// size, next) followed by `size` payload bytes. The listing takes the tags to
// lie back to back from offset 0: the tag at P is followed by the tag at
// P + 16 + size. `next` is reported, never followed.
#ifndef ZOR_FIFF_STREAM_H
#define ZOR_FIFF_STREAM_H

#include <cstdint>

constexpr int32_t ZOR_TAG_HEADER_BYTES = 16;
constexpr int32_t ZOR_FIFF_LIST_CAPACITY = 10000;

// 1 when the first 16 bytes are the file-identification tag header
// (kind 100, type 31, size 20, next 0), else 0. The words are compared in that
// order and bytes behind the first mismatch are not read. The caller ensures
// that 16 bytes are readable.
int zor_CheckFIFF(const int32_t *words);

// The four header fields of the tags, in file order, for the tags whose
// positions lie below `length`, starting at position 0.
//
// `nbytes` is the number of readable bytes of the image: a header that is not
// complete inside them is not listed, and the walk ends there. A tag whose
// advance 16 + size is not positive (size <= -16) or carries the position
// past the 32-bit range is listed and then ends the walk.
//
// The walk may be resumed: `state` holds the position of the next tag and
// whether the walk has ended. At most `capacity` entries are written, to
// kind[first] .. of each output (any output may be null, to skip it). The
// return value is the number of entries written.
struct ZorFiffWalk {
    int64_t position = 0;
    bool ended = false;
};
int32_t zor_SetFiffList(const char *bytes, int64_t nbytes, int32_t length, ZorFiffWalk *state,
                        int32_t *kind, int32_t *type, int32_t *size, int32_t *next,
                        int32_t capacity);

// The number of tags a walk from `state` would still list (the walk's rules
// above), without writing anything.
int64_t zor_CountFiffTags(const char *bytes, int64_t nbytes, int32_t length, ZorFiffWalk state);

// Four big-endian unsigned words into native order.
void zor_FIFFID(const uint32_t *words, uint32_t *out);

#endif
