// What every command handler uses to talk to the host: fetching and checking
// arguments, raising host errors, and creating outputs under the slot rule.
//
// Handlers fetch and check everything their kernel will read or write before
// they create the first output, so an error leaves nothing behind. Every error
// carries an identifier "zor_core:<fault>" and a message that begins with the
// command ("zor_core(8): ...").
//
// Sizes from the host are mwSize/size_t (64-bit in Octave, 32-bit in the
// compatible-array-dimensions form); kernels take 32-bit counts. The
// conversions happen here, checked, and nowhere else.
#ifndef ZOR_ARGS_H
#define ZOR_ARGS_H

#include <cstddef>
#include <cstdint>

#include "mex.h"

// Error identifiers, one per kind of fault.
#define ZOR_ERR_MISSING "zor_core:missingArgument"
#define ZOR_ERR_COMMAND "zor_core:invalidCommand"
#define ZOR_ERR_CLASS "zor_core:wrongClass"
#define ZOR_ERR_TOO_SHORT "zor_core:argumentTooShort"
#define ZOR_ERR_COUNT "zor_core:invalidCount"
#define ZOR_ERR_POSITION "zor_core:invalidPosition"
#define ZOR_ERR_OUTSIDE "zor_core:outsideImage"
#define ZOR_ERR_SIZE "zor_core:invalidSize"
#define ZOR_ERR_EMPTY_LIST "zor_core:emptyList"
#define ZOR_ERR_DIMENSIONS "zor_core:invalidDimensions"
#define ZOR_ERR_INDEX "zor_core:indexOutOfRange"
#define ZOR_ERR_DIVISION "zor_core:divisionByZero"
#define ZOR_ERR_MEMORY "zor_core:outOfMemory"

// One call as the gateway routed it.
struct ZorCall {
    int id;             // the routed command (1 to 26) or probe band (101 to 106)
    const char *label;  // "zor_core(7)", used at the head of every message
    int nlhs;
    mxArray **plhs;
    int nrhs;
    const mxArray **prhs;
};

using ZorHandler = void (*)(ZorCall &);

// The slot rule: a real host passes exactly max(requested, 1) output slots, so
// output k (counted from 1) exists only when k <= max(nlhs, 1). Handlers
// create and assign an output only when it exists.
inline int zor_OutputSlots(const ZorCall &c) { return c.nlhs < 1 ? 1 : c.nlhs; }
inline bool zor_Wants(const ZorCall &c, int k) { return k >= 1 && k <= zor_OutputSlots(c); }

// Raises a host error: the message is the call's label, ": ", and the text.
[[noreturn]] void zor_Fail(const ZorCall &c, const char *id, const char *fmt, ...)
    __attribute__((format(printf, 3, 4)));

// Argument k (counted from 1), or a host error naming `what` when it is missing.
const mxArray *zor_Arg(const ZorCall &c, int k, const char *what);

// A byte image or other storage read as raw bytes: any real, full numeric,
// char or logical array; its length is elements x element size.
struct ZorBytes {
    const char *data;
    int64_t n;
};
ZorBytes zor_ArgBytes(const ZorCall &c, int k, const char *what);

// An argument read through its pointer to doubles: a real, full double array
// holding at least `min_count` elements.
struct ZorDoubles {
    const double *data;
    int64_t n;     // elements
    int64_t rows;  // mxGetM
    int64_t cols;  // mxGetN
};
ZorDoubles zor_ArgDoubles(const ZorCall &c, int k, const char *what, int64_t min_count);

// The first element of a double argument.
double zor_ArgScalar(const ZorCall &c, int k, const char *what);

// An array argument of exactly class `cls` (real, full), and its first `n`
// dimensions as 32-bit counts (1 beyond the array's own dimensions). A
// dimension above the 32-bit range is a host error.
const mxArray *zor_ArgOfClass(const ZorCall &c, int k, const char *what, mxClassID cls,
                              const char *class_name);
void zor_Dims(const ZorCall &c, const mxArray *a, const char *what, int32_t *out, int n);

// A position list entry as a byte offset: a finite, non-negative double below
// 2^31, truncated toward zero. `entry` counts from 1 in messages.
int32_t zor_Position(const ZorCall &c, double position, int64_t entry);

// Checks that bytes [start, start + count) lie inside the image and inside the
// 32-bit offset range; otherwise a host error naming the position, the list
// entry (when entry >= 1) and the image length.
void zor_CheckImageRange(const ZorCall &c, const ZorBytes &img, int64_t start, int64_t count,
                         double position, int64_t entry, const char *what);

// The number of entries of a list (its columns), as a 32-bit count.
int32_t zor_Count32(const ZorCall &c, int64_t n, const char *what);

// A position list: a double array whose entries are its first mxGetN
// elements, one per column. An array with columns but no rows (zeros(0, 3))
// holds none of those entries and is a host error.
struct ZorList {
    const double *data;
    int32_t count;
};
ZorList zor_ArgPositionList(const ZorCall &c, int k, const char *what);

// A byte offset formed in double arithmetic (a position plus field offsets,
// added as doubles): `at` truncated toward zero, once the `count` bytes from
// there are checked to lie inside the image (zor_CheckImageRange's message).
int32_t zor_ImageOffset(const ZorCall &c, const ZorBytes &img, double at, int64_t count,
                        double position, int64_t entry, const char *what);

// Outputs. Each creates the array only when slot k exists (zor_Wants), assigns
// it at once and returns its storage; it returns nullptr when the slot does not
// exist. Sizes must be non-negative.
void *zor_NewNumeric(ZorCall &c, int k, int ndims, const int32_t *dims, mxClassID cls);
double *zor_NewDouble(ZorCall &c, int k, int32_t m, int32_t n);
void *zor_NewMatrix(ZorCall &c, int k, int32_t m, int32_t n, mxClassID cls);

#endif
