// The project's own small host: real, column-major arrays that start as all
// zeros, a console kept in memory, and host errors that unwind to the caller
// as a C++ exception carrying the identifier and the text.
#include <atomic>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "mex.h"
#include "zor_host.h"

// Implements in memory the array, console and error functions a MEX module calls, plus the calling
// side that runs such a module. Creation functions settle shape and size in one common step, then
// add zeroed storage and raise a live count that destruction lowers. Containers own the arrays set
// into them, so destroying an outer array destroys the tree below it. Errors travel as a thrown
// HostError, which call() turns into a failed CallResult after destroying the outputs already
// assigned. On success the output arrays pass to the CallResult, whose destructor frees them.
// Printed text collects under a mutex until a test takes it.
struct mxArray_tag {
    mxClassID cls;
    std::vector<mwSize> dims;  // at least two entries, rows first
    // Product of dims, capped at INT32_MAX. For a sparse matrix it is still rows times columns,
    // not the number of stored values.
    size_t numel;
    size_t elsize;
    void *data;  // calloc'd, numel * elsize bytes (at least one byte); cells and structs: kids
    // Cells: numel arrays; structs: numel x fields.size(), element after
    // element. Owned (nullptr: never set).
    std::vector<mxArray *> kids;
    std::vector<std::string> fields;
    bool held = false;  // set into a cell or struct, which owns it now
    // Sparse doubles: data holds nzmax values, ir their rows, jc the n + 1
    // column starts.
    bool sparse = false;
    mwSize nzmax = 0;
    mwIndex *ir = nullptr, *jc = nullptr;
};

namespace {

// Counts whole arrays, nested ones included; a creation that fails does not raise it.
std::atomic<long> g_live{0};
std::mutex g_console_mutex;
std::string g_console;
std::vector<std::string> g_console_calls;

// Local to this translation unit, so other code cannot name the type in a catch clause; call()
// below is where it is caught.
struct HostError {
    std::string id;
    std::string message;
};

// Returns 0 for classes without plain element storage, such as cells and structs, which make_array
// then rejects.
size_t element_size(mxClassID c) {
    switch (c) {
        case mxDOUBLE_CLASS:
        case mxINT64_CLASS:
        case mxUINT64_CLASS:
            return 8;
        case mxSINGLE_CLASS:
        case mxINT32_CLASS:
        case mxUINT32_CLASS:
            return 4;
        case mxINT16_CLASS:
        case mxUINT16_CLASS:
        case mxCHAR_CLASS:  // characters are 16-bit, as in the real host
            return 2;
        case mxINT8_CLASS:
        case mxUINT8_CLASS:
        case mxLOGICAL_CLASS:
            return 1;
        default:
            return 0;
    }
}

[[noreturn]] void host_fail(const char *id, const char *what) {
    throw HostError{id, what};
}

// A new array of class `cls` and shape `dims` (without its elements):
// trailing singleton dimensions beyond the second are dropped, as a real host
// does; fewer than two dimensions are padded with 1; negative lengths are 0.
mxArray *new_array(mxClassID cls, const mwSize *dims, mwSize ndim, size_t es) {
    auto *a = new mxArray_tag;
    a->cls = cls;
    a->elsize = es;
    a->data = nullptr;
    mwSize nd = ndim < 2 ? 2 : ndim;
    a->dims.assign(static_cast<size_t>(nd), 1);
    for (mwSize i = 0; i < ndim; ++i) a->dims[static_cast<size_t>(i)] = dims[i] < 0 ? 0 : dims[i];
    if (ndim == 1) a->dims[1] = 1;
    while (a->dims.size() > 2 && a->dims.back() == 1) a->dims.pop_back();
    size_t numel = 1;
    bool overflow = false;
    const size_t unit = es == 0 ? 1 : es;
    for (mwSize d : a->dims) {
        size_t ud = static_cast<size_t>(d);
        // Tested before multiplying, because the unsigned product would wrap silently. Dividing by
        // both the length and the element size means the byte count is bounded too, not just the
        // element count; the zero test avoids a division by zero.
        if (ud != 0 && numel > SIZE_MAX / ud / unit) overflow = true;
        numel *= ud;
    }
    // Indices are signed 32-bit, so a larger element count could not be addressed. 65536x65536
    // fits in a 64-bit size_t, yet its 4294967296 elements are refused here.
    if (overflow || numel > static_cast<size_t>(INT32_MAX)) {
        delete a;
        host_fail("zorhost:outOfMemory", "requested array is too large");
    }
    a->numel = numel;
    return a;
}

mxArray *make_array(mxClassID cls, const mwSize *dims, mwSize ndim) {
    size_t es = element_size(cls);
    if (es == 0) host_fail("zorhost:badClass", "array class not supported by this host");
    mxArray *a = new_array(cls, dims, ndim, es);
    // An empty array still gets one zeroed element, so its data pointer is not null and a null
    // result can only mean that memory ran out.
    a->data = std::calloc(a->numel == 0 ? 1 : a->numel, es);
    if (!a->data) {
        delete a;
        host_fail("zorhost:outOfMemory", "out of memory");
    }
    ++g_live;
    return a;
}

// A cell or struct of `dims` with `nslots` arrays, none set.
mxArray *make_container(mxClassID cls, const mwSize *dims, mwSize ndim, size_t per_element) {
    mxArray *a = new_array(cls, dims, ndim, sizeof(mxArray *));
    a->kids.assign(a->numel * per_element, nullptr);
    // Points into the vector's own buffer, so kids must not be resized afterwards, and destroy
    // must not free data for a container.
    a->data = a->kids.data();
    ++g_live;
    return a;
}

// A valid field name: a letter, then letters, digits or underscores, at
// most 63 characters, as the real host requires.
bool valid_field_name(const char *name) {
    if (!name) return false;
    size_t n = std::strlen(name);
    // The cast to unsigned char matters: passing a negative char to isalpha is undefined
    // behaviour.
    if (n == 0 || n > 63 || !std::isalpha(static_cast<unsigned char>(name[0]))) return false;
    for (size_t i = 1; i < n; ++i)
        if (!std::isalnum(static_cast<unsigned char>(name[i])) && name[i] != '_') return false;
    return true;
}

// Slot k of a container, checked; `value` becomes owned by it.
void set_slot(mxArray *pa, size_t k, mxArray *value) {
    if (k >= pa->kids.size()) host_fail("zorhost:badIndex", "index outside the cell or struct");
    if (value) {
        // An array may have one owner only. Held by two slots, it would be destroyed twice when
        // the containers go.
        if (value->held) host_fail("zorhost:alreadyHeld", "the array is already held by a cell or struct");
        value->held = true;
    }
    // A null value is accepted and leaves the slot reading as never set.
    pa->kids[k] = value;
}

// Destroys an array and everything it holds.
void destroy(mxArray *pa) {
    for (mxArray *k : pa->kids)
        if (k) destroy(k);
    // Container data belongs to the kids vector and goes with the delete. The ir and jc pointers
    // are null unless the array is sparse, and free ignores null.
    if (pa->cls != mxCELL_CLASS && pa->cls != mxSTRUCT_CLASS) std::free(pa->data);
    std::free(pa->ir);
    std::free(pa->jc);
    delete pa;
    --g_live;
}

void require(const mxArray *pa, mxClassID cls, const char *what) {
    if (!pa || pa->cls != cls) host_fail("zorhost:badClass", what);
}

}  // namespace

extern "C" {

// Casts without looking at the class, so callers must check for double first, as the gateway does
// before reading the command number.
double *mxGetPr(const mxArray *pa) { return static_cast<double *>(pa->data); }
void *mxGetData(const mxArray *pa) { return pa->data; }
size_t mxGetM(const mxArray *pa) { return static_cast<size_t>(pa->dims[0]); }
// A 2x3x4 array reports 2 rows and 12 columns, so rows times columns still equals the element
// count.
size_t mxGetN(const mxArray *pa) {
    // Columns: the product of every dimension after the first.
    size_t n = 1;
    for (size_t i = 1; i < pa->dims.size(); ++i) n *= static_cast<size_t>(pa->dims[i]);
    return n;
}
const mwSize *mxGetDimensions(const mxArray *pa) { return pa->dims.data(); }
mwSize mxGetNumberOfDimensions(const mxArray *pa) { return static_cast<mwSize>(pa->dims.size()); }
size_t mxGetNumberOfElements(const mxArray *pa) { return pa->numel; }
size_t mxGetElementSize(const mxArray *pa) { return pa->elsize; }
mxClassID mxGetClassID(const mxArray *pa) { return pa->cls; }
// Arrays here have no imaginary part; the creation functions ignore the complexity flag they are
// given.
bool mxIsComplex(const mxArray *) { return false; }
bool mxIsSparse(const mxArray *pa) { return pa->sparse; }
bool mxIsStruct(const mxArray *pa) { return pa->cls == mxSTRUCT_CLASS; }
bool mxIsCell(const mxArray *pa) { return pa->cls == mxCELL_CLASS; }
bool mxIsLogical(const mxArray *pa) { return pa->cls == mxLOGICAL_CLASS; }
bool mxIsChar(const mxArray *pa) { return pa->cls == mxCHAR_CLASS; }
bool mxIsDouble(const mxArray *pa) { return pa->cls == mxDOUBLE_CLASS; }
bool mxIsEmpty(const mxArray *pa) { return pa->numel == 0; }
mxLogical *mxGetLogicals(const mxArray *pa) {
    return pa->cls == mxLOGICAL_CLASS ? static_cast<mxLogical *>(pa->data) : nullptr;
}
mxChar *mxGetChars(const mxArray *pa) {
    return pa->cls == mxCHAR_CLASS ? static_cast<mxChar *>(pa->data) : nullptr;
}

mwIndex *mxGetIr(const mxArray *pa) { return pa->ir; }
mwIndex *mxGetJc(const mxArray *pa) { return pa->jc; }
mwSize mxGetNzmax(const mxArray *pa) { return pa->nzmax; }

mxArray *mxGetCell(const mxArray *pa, mwIndex i) {
    require(pa, mxCELL_CLASS, "mxGetCell of an array that is not a cell");
    if (i < 0 || static_cast<size_t>(i) >= pa->kids.size()) host_fail("zorhost:badIndex", "index outside the cell");
    return pa->kids[static_cast<size_t>(i)];
}
// Only the lower bound is tested here, before the cast to unsigned; set_slot tests the upper one.
void mxSetCell(mxArray *pa, mwIndex i, mxArray *value) {
    require(pa, mxCELL_CLASS, "mxSetCell of an array that is not a cell");
    if (i < 0) host_fail("zorhost:badIndex", "index outside the cell");
    set_slot(pa, static_cast<size_t>(i), value);
}
int mxGetNumberOfFields(const mxArray *pa) {
    return pa->cls == mxSTRUCT_CLASS ? static_cast<int>(pa->fields.size()) : 0;
}
// The pointer refers to the struct's own copy of the name and is valid only while the struct
// lives.
const char *mxGetFieldNameByNumber(const mxArray *pa, int n) {
    if (pa->cls != mxSTRUCT_CLASS || n < 0 || static_cast<size_t>(n) >= pa->fields.size()) return nullptr;
    return pa->fields[static_cast<size_t>(n)].c_str();
}
int mxGetFieldNumber(const mxArray *pa, const char *name) {
    if (pa->cls != mxSTRUCT_CLASS || !name) return -1;
    for (size_t j = 0; j < pa->fields.size(); ++j)
        if (pa->fields[j] == name) return static_cast<int>(j);
    return -1;
}
mxArray *mxGetFieldByNumber(const mxArray *pa, mwIndex i, int n) {
    require(pa, mxSTRUCT_CLASS, "mxGetFieldByNumber of an array that is not a struct");
    const size_t nf = pa->fields.size();
    if (i < 0 || static_cast<size_t>(i) >= pa->numel || n < 0 || static_cast<size_t>(n) >= nf)
        host_fail("zorhost:badIndex", "element or field outside the struct");
    // Fields of one element lie side by side: with 3 fields, element 2 and field 1 give slot 2 * 3
    // + 1 = 7.
    return pa->kids[static_cast<size_t>(i) * nf + static_cast<size_t>(n)];
}
// Null can mean an unknown field, a field never set, or an array that is not a struct. An element
// index out of range is an error, but only once the name has been found.
mxArray *mxGetField(const mxArray *pa, mwIndex i, const char *name) {
    int n = mxGetFieldNumber(pa, name);
    if (n < 0) return nullptr;
    return mxGetFieldByNumber(pa, i, n);
}
void mxSetFieldByNumber(mxArray *pa, mwIndex i, int n, mxArray *value) {
    require(pa, mxSTRUCT_CLASS, "mxSetFieldByNumber of an array that is not a struct");
    const size_t nf = pa->fields.size();
    // The field number needs its own check, since set_slot sees only the combined slot. In a
    // struct of 2 elements and 3 fields, element 0 with field 4 would give slot 4, which exists
    // but belongs to element 1.
    if (i < 0 || static_cast<size_t>(i) >= pa->numel || n < 0 || static_cast<size_t>(n) >= nf)
        host_fail("zorhost:badIndex", "element or field outside the struct");
    set_slot(pa, static_cast<size_t>(i) * nf + static_cast<size_t>(n), value);
}
void mxSetField(mxArray *pa, mwIndex i, const char *name, mxArray *value) {
    int n = mxGetFieldNumber(pa, name);
    if (n < 0) host_fail("zorhost:badField", "mxSetField of a field the struct does not have");
    mxSetFieldByNumber(pa, i, n, value);
}

mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity) {
    mwSize d[2] = {m, n};
    return make_array(mxDOUBLE_CLASS, d, 2);
}

mxArray *mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity) {
    mwSize d[2] = {m, n};
    return make_array(classid, d, 2);
}

mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID classid, mxComplexity) {
    return make_array(classid, dims, ndim);
}

mxArray *mxCreateString(const char *str) {
    size_t len = std::strlen(str);
    if (len > static_cast<size_t>(INT32_MAX)) host_fail("zorhost:outOfMemory", "string too long");
    mwSize d[2] = {1, static_cast<mwSize>(len)};
    mxArray *a = make_array(mxCHAR_CLASS, d, 2);
    auto *chars = static_cast<uint16_t *>(a->data);
    // Each byte becomes one 16-bit character, with no UTF-8 decoding. Going through unsigned char
    // keeps byte 0xE9 as 0x00E9 instead of sign-extending it to 0xFFE9.
    for (size_t i = 0; i < len; ++i) chars[i] = static_cast<unsigned char>(str[i]);
    return a;
}

mxArray *mxCreateLogicalArray(mwSize ndim, const mwSize *dims) { return make_array(mxLOGICAL_CLASS, dims, ndim); }

mxArray *mxCreateCharArray(mwSize ndim, const mwSize *dims) { return make_array(mxCHAR_CLASS, dims, ndim); }

mxArray *mxCreateCellArray(mwSize ndim, const mwSize *dims) { return make_container(mxCELL_CLASS, dims, ndim, 1); }

mxArray *mxCreateStructArray(mwSize ndim, const mwSize *dims, int nfields, const char **fieldnames) {
    if (nfields < 0 || (nfields > 0 && !fieldnames)) host_fail("zorhost:badField", "no field names");
    // Names are checked and copied before the container is made, so a bad or repeated name raises
    // its error with no array to clean up.
    std::vector<std::string> names;
    for (int j = 0; j < nfields; ++j) {
        if (!valid_field_name(fieldnames[j])) host_fail("zorhost:badField", "a field name is not valid");
        for (const std::string &n : names)
            if (n == fieldnames[j]) host_fail("zorhost:badField", "a field name is given twice");
        names.emplace_back(fieldnames[j]);
    }
    mxArray *a = make_container(mxSTRUCT_CLASS, dims, ndim, static_cast<size_t>(nfields));
    a->fields = std::move(names);
    return a;
}

mxArray *mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity) {
    if (nzmax < 1) nzmax = 1;
    mwSize d[2] = {m, n};
    // The INT32_MAX limit applies to m times n here, however few values are stored. Data holds
    // only nzmax values, so code must not walk it by the element count.
    mxArray *a = new_array(mxDOUBLE_CLASS, d, 2, sizeof(double));
    a->sparse = true;
    a->nzmax = nzmax;
    a->data = std::calloc(static_cast<size_t>(nzmax), sizeof(double));
    a->ir = static_cast<mwIndex *>(std::calloc(static_cast<size_t>(nzmax), sizeof(mwIndex)));
    // Sized from the stored column count, where a negative n is already 0. With zeros throughout,
    // each column starts and ends at 0 and is therefore empty.
    a->jc = static_cast<mwIndex *>(std::calloc(static_cast<size_t>(a->dims[1]) + 1, sizeof(mwIndex)));
    if (!a->data || !a->ir || !a->jc) {
        std::free(a->data);
        std::free(a->ir);
        std::free(a->jc);
        delete a;
        host_fail("zorhost:outOfMemory", "out of memory");
    }
    ++g_live;
    return a;
}

void mxDestroyArray(mxArray *pa) {
    // Null must be accepted: output slots the module never assigned are passed here as they are.
    if (!pa) return;
    if (pa->held) {
        // The container owns it: destroying it here would free it twice.
        std::fprintf(stderr, "zorhost: mxDestroyArray of an array held by a cell or struct\n");
        std::abort();
    }
    destroy(pa);
}

int mexPrintf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // Formatting runs twice, once to measure and once to write, and a va_list cannot be reused
    // after vsnprintf has consumed it.
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
    // The extra 1 leaves room for the terminating null, which lands on the string's own
    // terminator; without it the last character would be cut.
    if (n > 0) std::vsnprintf(&text[0], text.size() + 1, fmt, ap2);
    va_end(ap2);
    std::lock_guard<std::mutex> lock(g_console_mutex);
    g_console += text;
    g_console_calls.push_back(text);
    return n;
}

void mexErrMsgIdAndTxt(const char *id, const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char buf[1024];
    // Messages longer than 1023 characters are cut to fit. The throw copies the text into a
    // string, so nothing refers to the buffer after unwinding.
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    throw HostError{id ? id : "", buf};
}

mxArray *mexCallMATLABWithTrap(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[], const char *name) {
    const bool matrix = nrhs == 2 && prhs[0] && prhs[1] && prhs[0]->cls == mxDOUBLE_CLASS &&
                        prhs[1]->cls == mxDOUBLE_CLASS && !prhs[0]->sparse && !prhs[1]->sparse &&
                        prhs[0]->dims.size() == 2 && prhs[1]->dims.size() == 2;
    // Refusals are returned as a message array the caller must destroy, not thrown, and plhs is
    // left untouched.
    if (!name || std::strcmp(name, "mtimes") != 0 || nlhs != 1 || !matrix || prhs[0]->dims[1] != prhs[1]->dims[0])
        return mxCreateString("zorhost: the host calls only mtimes of two real double matrices of inner sizes that agree");
    // The product in the plain order of its sums (column-major, inner index
    // ascending).
    const size_t m = prhs[0]->dims[0], k = prhs[0]->dims[1], n = prhs[1]->dims[1];
    mxArray *c = mxCreateDoubleMatrix(m, n, mxREAL);
    const double *a = mxGetPr(prhs[0]), *b = mxGetPr(prhs[1]);
    double *o = mxGetPr(c);
    // Adds into storage that starts at zero, so an inner size of 0 yields zeros. For each output
    // element the terms are added with q ascending; reordering the loops so that this changes
    // could alter the rounding.
    for (size_t j = 0; j < n; ++j)
        for (size_t q = 0; q < k; ++q)
            for (size_t i = 0; i < m; ++i) o[j * m + i] += a[q * m + i] * b[j * k + q];
    plhs[0] = c;
    return nullptr;
}

}  // extern "C"

namespace zorhost {

CallResult::~CallResult() {
    for (mxArray *a : outputs) mxDestroyArray(a);
}

CallResult::CallResult(CallResult &&other) noexcept
    : ok(other.ok), id(std::move(other.id)), message(std::move(other.message)),
      outputs(std::move(other.outputs)) {
    // Ownership has moved, so the source must be left with no pointers for its destructor to
    // destroy.
    other.outputs.clear();
}

CallResult &CallResult::operator=(CallResult &&other) noexcept {
    if (this != &other) {
        for (mxArray *a : outputs) mxDestroyArray(a);
        ok = other.ok;
        id = std::move(other.id);
        message = std::move(other.message);
        outputs = std::move(other.outputs);
        other.outputs.clear();
    }
    return *this;
}

CallResult call(MexEntry entry, int nlhs, const std::vector<const mxArray *> &args) {
    CallResult r;
    // The entry still receives the original nlhs: a call asking for 0 outputs has one slot, which
    // the module may fill.
    size_t slots = nlhs < 1 ? 1 : static_cast<size_t>(nlhs);
    // A heap row of exactly `slots` entries: writing past it is a heap overflow.
    auto **row = new mxArray *[slots];
    // Nulls mark unassigned slots, which the error path relies on when it destroys the whole row.
    for (size_t i = 0; i < slots; ++i) row[i] = nullptr;
    // The entry takes a modifiable array of pointers, so it gets a copy and the caller's list
    // stays unchanged.
    std::vector<const mxArray *> argv(args);
    try {
        entry(nlhs, row, static_cast<int>(argv.size()), argv.empty() ? nullptr : argv.data());
        r.ok = true;
        r.outputs.assign(row, row + slots);
    } catch (const HostError &e) {
        r.ok = false;
        r.id = e.id;
        r.message = e.message;
        for (size_t i = 0; i < slots; ++i) mxDestroyArray(row[i]);
    }
    delete[] row;
    return r;
}

// Both records are emptied together: taking the joined text also discards the separate calls, and
// take_console_calls discards the joined text.
std::string take_console() {
    std::lock_guard<std::mutex> lock(g_console_mutex);
    std::string s;
    s.swap(g_console);
    g_console_calls.clear();
    return s;
}

std::vector<std::string> take_console_calls() {
    std::lock_guard<std::mutex> lock(g_console_mutex);
    std::vector<std::string> v;
    v.swap(g_console_calls);
    g_console.clear();
    return v;
}

long live_arrays() { return g_live.load(); }

}  // namespace zorhost
