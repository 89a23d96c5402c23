/*
 * Checks the file header and walks the tag sequence. Listing and counting both advance a
 * ZorFiffWalk through walk_step, the single place that decides where the walk ends; a listing
 * stopped by its capacity leaves the state on the next tag, ready for another call.
 */
#include "zor_fiff_stream.h"

#include "zor_bigendian.h"

int zor_CheckFIFF(const int32_t *words) {
    if (zor_SwapInt(words + 0) != 100) return 0;
    if (zor_SwapInt(words + 1) != 31) return 0;
    if (zor_SwapInt(words + 2) != 20) return 0;
    return zor_SwapInt(words + 3) == 0 ? 1 : 0;
}

namespace {

// One step of the walk: whether a tag is listed at `w.position`, and the
// state after it. Shared by the counting and the listing passes so that they
// cannot disagree.
inline bool walk_step(const char *bytes, int64_t nbytes, int32_t length, ZorFiffWalk &w,
                      int32_t &size_out) {
    if (w.ended || w.position >= length || w.position + ZOR_TAG_HEADER_BYTES > nbytes) {
        w.ended = true;
        return false;
    }
    int32_t p = static_cast<int32_t>(w.position);
    int32_t size = zor_DefineAsSwapInt(bytes, p + 8);
    int64_t advance = static_cast<int64_t>(ZOR_TAG_HEADER_BYTES) + size;
    int64_t following = w.position + advance;
    // A size of -16 gives an advance of 0 and would repeat the same tag forever. The current tag
    // is still returned; only the next call stops.
    if (advance <= 0 || following > INT32_MAX || following >= length) w.ended = true;
    w.position = following;
    size_out = size;
    return true;
}

}  // namespace

int32_t zor_SetFiffList(const char *bytes, int64_t nbytes, int32_t length, ZorFiffWalk *state,
                        int32_t *kind, int32_t *type, int32_t *size, int32_t *next,
                        int32_t capacity) {
    int32_t k = 0;
    while (k < capacity) {
        // Taken before walk_step moves the position on, because the other fields of this tag are
        // read afterwards.
        int32_t p = static_cast<int32_t>(state->position);
        int32_t sz;
        if (!walk_step(bytes, nbytes, length, *state, sz)) break;
        if (kind) kind[k] = zor_DefineAsSwapInt(bytes, p);
        if (type) type[k] = zor_DefineAsSwapInt(bytes, p + 4);
        if (size) size[k] = sz;
        if (next) next[k] = zor_DefineAsSwapInt(bytes, p + 12);
        ++k;
    }
    return k;
}

// The state is passed by value, so counting leaves the caller's walk where it was and a listing
// can start from it.
int64_t zor_CountFiffTags(const char *bytes, int64_t nbytes, int32_t length, ZorFiffWalk state) {
    int64_t n = 0;
    int32_t sz;
    while (walk_step(bytes, nbytes, length, state, sz)) ++n;
    return n;
}

void zor_FIFFID(const uint32_t *words, uint32_t *out) {
    for (int i = 0; i < 4; ++i) out[i] = zor_SwapUint(words + i);
}
