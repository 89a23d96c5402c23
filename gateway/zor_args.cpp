/*
 * Turns the host's argument arrays into checked pointers and 32-bit numbers, and places new output
 * arrays in the call's slots. Every fetch starts at zor_Arg and adds class, storage and length
 * checks on top. The position helpers then turn doubles into byte offsets, which are measured
 * against the image before use. A check that does not pass ends in zor_Fail, which does not
 * return, so the code after a check relies on it without testing a result. The pointers handed out
 * refer to the host arrays' own storage, so nothing here is freed.
 */
#include "zor_args.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {

// Offsets inside the image are signed 32-bit, so only the first 2^31 bytes of
// a larger image can be addressed.
constexpr int64_t kAddressable = int64_t{1} << 31;

// Cells, structs, function handles and unknown classes fall to the default and are refused,
// because their storage does not hold plain values that could be read as bytes.
bool is_byte_readable(mxClassID cls) {
    switch (cls) {
        case mxLOGICAL_CLASS:
        case mxCHAR_CLASS:
        case mxDOUBLE_CLASS:
        case mxSINGLE_CLASS:
        case mxINT8_CLASS:
        case mxUINT8_CLASS:
        case mxINT16_CLASS:
        case mxUINT16_CLASS:
        case mxINT32_CLASS:
        case mxUINT32_CLASS:
        case mxINT64_CLASS:
        case mxUINT64_CLASS:
            return true;
        default:
            return false;
    }
}

const char *class_word(mxClassID cls) {
    switch (cls) {
        case mxCELL_CLASS: return "cell";
        case mxSTRUCT_CLASS: return "struct";
        case mxLOGICAL_CLASS: return "logical";
        case mxCHAR_CLASS: return "char";
        case mxDOUBLE_CLASS: return "double";
        case mxSINGLE_CLASS: return "single";
        case mxINT8_CLASS: return "int8";
        case mxUINT8_CLASS: return "uint8";
        case mxINT16_CLASS: return "int16";
        case mxUINT16_CLASS: return "uint16";
        case mxINT32_CLASS: return "int32";
        case mxUINT32_CLASS: return "uint32";
        case mxINT64_CLASS: return "int64";
        case mxUINT64_CLASS: return "uint64";
        case mxFUNCTION_CLASS: return "function handle";
        default: return "unknown";
    }
}

// A sparse array stores only its nonzero entries, so its element count says nothing about how much
// data can be read. Checks that compare lengths rely on this one having run.
void require_real_full(const ZorCall &c, const mxArray *a, int k, const char *what) {
    if (mxIsComplex(a) || mxIsSparse(a))
        zor_Fail(c, ZOR_ERR_CLASS, "argument %d (%s) must be a real, full array", k, what);
}

}  // namespace

// Text beyond 639 characters is cut off rather than overrunning the buffer. The buffer sits on the
// stack and va_end runs before the host call, because that call leaves the function without coming
// back and would skip any cleanup placed after it.
void zor_Fail(const ZorCall &c, const char *id, const char *fmt, ...) {
    char text[640];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    // The text goes through "%s" so that nothing in it is taken as a format.
    mexErrMsgIdAndTxt(id, "%s: %s", c.label, text);
    std::abort();  // not reached: some hosts do not declare the error call noreturn
}

const mxArray *zor_Arg(const ZorCall &c, int k, const char *what) {
    // The count is tested first, so prhs is not read past its end. k counts from 1 and must be at
    // least 1.
    if (k > c.nrhs || c.prhs[k - 1] == nullptr)
        zor_Fail(c, ZOR_ERR_MISSING, "argument %d (%s) is missing", k, what);
    return c.prhs[k - 1];
}

ZorBytes zor_ArgBytes(const ZorCall &c, int k, const char *what) {
    const mxArray *a = zor_Arg(c, k, what);
    mxClassID cls = mxGetClassID(a);
    if (!is_byte_readable(cls))
        zor_Fail(c, ZOR_ERR_CLASS, "argument %d (%s) must be a numeric array, not %s", k, what,
                 class_word(cls));
    require_real_full(c, a, k, what);
    // The length is in bytes, not elements: ten int16 values give 20.
    size_t bytes = mxGetNumberOfElements(a) * mxGetElementSize(a);
    return {static_cast<const char *>(mxGetData(a)), static_cast<int64_t>(bytes)};
}

// With a min_count of 0 an empty array passes, so such a caller must look at n before reading
// data. For an array of more than two dimensions cols is the product of all dimensions after the
// first: 2 x 3 x 4 gives rows 2 and cols 12.
ZorDoubles zor_ArgDoubles(const ZorCall &c, int k, const char *what, int64_t min_count) {
    const mxArray *a = zor_Arg(c, k, what);
    if (mxGetClassID(a) != mxDOUBLE_CLASS)
        zor_Fail(c, ZOR_ERR_CLASS, "argument %d (%s) must be a double array, not %s", k, what,
                 class_word(mxGetClassID(a)));
    require_real_full(c, a, k, what);
    ZorDoubles d;
    d.data = mxGetPr(a);
    d.n = static_cast<int64_t>(mxGetNumberOfElements(a));
    d.rows = static_cast<int64_t>(mxGetM(a));
    d.cols = static_cast<int64_t>(mxGetN(a));
    if (d.n < min_count)
        zor_Fail(c, ZOR_ERR_TOO_SHORT, "argument %d (%s) holds %lld values; %lld are needed", k,
                 what, static_cast<long long>(d.n), static_cast<long long>(min_count));
    return d;
}

// A longer array is accepted and its other elements are ignored; the minimum of 1 is what makes
// reading element 0 valid.
double zor_ArgScalar(const ZorCall &c, int k, const char *what) {
    return zor_ArgDoubles(c, k, what, 1).data[0];
}

const mxArray *zor_ArgOfClass(const ZorCall &c, int k, const char *what, mxClassID cls,
                              const char *class_name) {
    const mxArray *a = zor_Arg(c, k, what);
    if (mxGetClassID(a) != cls)
        zor_Fail(c, ZOR_ERR_CLASS, "argument %d (%s) must be a %s array, not %s", k, what,
                 class_name, class_word(mxGetClassID(a)));
    require_real_full(c, a, k, what);
    return a;
}

void zor_Dims(const ZorCall &c, const mxArray *a, const char *what, int32_t *out, int n) {
    const mwSize *dims = mxGetDimensions(a);
    int64_t nd = static_cast<int64_t>(mxGetNumberOfDimensions(a));
    for (int i = 0; i < n; ++i) {
        // Dimensions the array does not have count as 1, so a 4 x 5 matrix asked for three gives
        // 4, 5, 1. The test on nd also keeps dims from being read past its end.
        int64_t d = i < nd ? static_cast<int64_t>(dims[i]) : 1;
        if (d < 0 || d > INT32_MAX)
            zor_Fail(c, ZOR_ERR_DIMENSIONS, "%s: dimension %d (%lld) is beyond the 32-bit range",
                     what, i + 1, static_cast<long long>(d));
        out[i] = static_cast<int32_t>(d);
    }
}

int32_t zor_Position(const ZorCall &c, double position, int64_t entry) {
    // The comparisons are negated so that NaN, which fails both, is refused. The range is tested
    // before truncation: -0.5 is an error although it would truncate to 0, while 2147483647.5
    // passes and becomes 2147483647. An entry below 1 means the position came from no list, and
    // the message then leaves the entry out.
    if (!(position >= 0.0) || !(position < 2147483648.0)) {
        if (entry >= 1)
            zor_Fail(c, ZOR_ERR_POSITION,
                     "position %g (list entry %lld) must be a finite byte offset from 0 to "
                     "2147483647",
                     position, static_cast<long long>(entry));
        zor_Fail(c, ZOR_ERR_POSITION,
                 "position %g must be a finite byte offset from 0 to 2147483647", position);
    }
    return static_cast<int32_t>(position);
}

void zor_CheckImageRange(const ZorCall &c, const ZorBytes &img, int64_t start, int64_t count,
                         double position, int64_t entry, const char *what) {
    int64_t limit = img.n < kAddressable ? img.n : kAddressable;
    // Comparing count with limit - start, instead of adding start and count, cannot overflow once
    // start is known to lie between 0 and limit. In a 100-byte image, start 96 with count 4 passes
    // (4 <= 4) and count 5 fails. A count of 0 passes even at start 100.
    if (start >= 0 && count >= 0 && start <= limit && count <= limit - start) return;
    char where[96];
    if (entry >= 1)
        std::snprintf(where, sizeof where, "position %.17g (list entry %lld)", position,
                      static_cast<long long>(entry));
    else
        std::snprintf(where, sizeof where, "position %.17g", position);
    const char *tail = img.n > kAddressable ? " (offsets reach only its first 2147483648 bytes)"
                                            : "";
    zor_Fail(c, ZOR_ERR_OUTSIDE,
             "%s: %s needs bytes %lld to %lld, outside the %lld-byte image%s", where, what,
             static_cast<long long>(start), static_cast<long long>(start + count - 1),
             static_cast<long long>(img.n), tail);
}

int32_t zor_Count32(const ZorCall &c, int64_t n, const char *what) {
    if (n < 0 || n > INT32_MAX)
        zor_Fail(c, ZOR_ERR_DIMENSIONS, "%s has %lld entries, beyond the 32-bit range", what,
                 static_cast<long long>(n));
    return static_cast<int32_t>(n);
}

// Elements are taken in storage order, so a 2 x 3 array gives count 3 and the entries (1,1), (2,1)
// and (1,2), not its first row. A 3 x 0 array passes as an empty list, so callers must handle a
// count of 0.
ZorList zor_ArgPositionList(const ZorCall &c, int k, const char *what) {
    ZorDoubles d = zor_ArgDoubles(c, k, what, 0);
    if (d.n < d.cols)
        zor_Fail(c, ZOR_ERR_TOO_SHORT, "argument %d (%s) has %lld columns but holds %lld values",
                 k, what, static_cast<long long>(d.cols), static_cast<long long>(d.n));
    return {d.data, zor_Count32(c, d.cols, what)};
}

// The range is tested before the cast because converting NaN or a too large double to an integer
// is undefined in C++. The substitute start lies beyond the limit, so the range check rejects it,
// yet leaves room for the message to add count. An at of 10.7 starts at byte 10; position and
// entry serve only the message.
int32_t zor_ImageOffset(const ZorCall &c, const ZorBytes &img, double at, int64_t count,
                        double position, int64_t entry, const char *what) {
    // Sums of valid positions and field offsets stay far below 2^62; anything
    // else (NaN included) is reported as a start beyond every image.
    int64_t start = at >= 0.0 && at < 4611686018427387904.0 ? static_cast<int64_t>(at)
                                                            : INT64_MAX / 2;
    zor_CheckImageRange(c, img, start, count, position, entry, what);
    return static_cast<int32_t>(start);
}

namespace {
// The array goes into its slot before its storage is returned, so the host's output list already
// holds it while the caller fills it. The slot must exist; callers test zor_Wants first.
void *assign(ZorCall &c, int k, mxArray *a) {
    c.plhs[k - 1] = a;
    return mxGetData(a);
}
}  // namespace

// dims must hold ndims entries. A null return means the output was not requested, so a caller that
// writes through the pointer has to know that slot k exists, as slot 1 does in every call.
void *zor_NewNumeric(ZorCall &c, int k, int ndims, const int32_t *dims, mxClassID cls) {
    if (!zor_Wants(c, k)) return nullptr;
    mwSize d[8];
    for (int i = 0; i < ndims && i < 8; ++i) d[i] = static_cast<mwSize>(dims[i]);
    return assign(c, k, mxCreateNumericArray(static_cast<mwSize>(ndims), d, cls, mxREAL));
}

double *zor_NewDouble(ZorCall &c, int k, int32_t m, int32_t n) {
    if (!zor_Wants(c, k)) return nullptr;
    mxArray *a = mxCreateDoubleMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n), mxREAL);
    c.plhs[k - 1] = a;
    return mxGetPr(a);
}

void *zor_NewMatrix(ZorCall &c, int k, int32_t m, int32_t n, mxClassID cls) {
    if (!zor_Wants(c, k)) return nullptr;
    return assign(c, k,
                  mxCreateNumericMatrix(static_cast<mwSize>(m), static_cast<mwSize>(n), cls,
                                        mxREAL));
}
