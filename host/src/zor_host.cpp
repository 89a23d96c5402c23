// The project's own small host: real, column-major arrays that start as all
// zeros, a console kept in memory, and host errors that unwind to the caller
// as a C++ exception carrying the identifier and the text.
#include <atomic>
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

struct mxArray_tag {
    mxClassID cls;
    std::vector<mwSize> dims;  // at least two entries, rows first
    size_t numel;
    size_t elsize;
    void *data;  // calloc'd, numel * elsize bytes (at least one byte)
};

namespace {

std::atomic<long> g_live{0};
std::mutex g_console_mutex;
std::string g_console;
std::vector<std::string> g_console_calls;

struct HostError {
    std::string id;
    std::string message;
};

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

mxArray *make_array(mxClassID cls, const mwSize *dims, mwSize ndim) {
    size_t es = element_size(cls);
    if (es == 0) host_fail("zorhost:badClass", "array class not supported by this host");
    auto *a = new mxArray_tag;
    a->cls = cls;
    a->elsize = es;
    // Trailing singleton dimensions beyond the second are dropped, as a real
    // host does; fewer than two dimensions are padded with 1.
    mwSize nd = ndim < 2 ? 2 : ndim;
    a->dims.assign(static_cast<size_t>(nd), 1);
    size_t numel = 1;
    for (mwSize i = 0; i < ndim; ++i) {
        mwSize d = dims[i] < 0 ? 0 : dims[i];
        a->dims[static_cast<size_t>(i)] = d;
    }
    if (ndim == 1) a->dims[1] = 1;
    while (a->dims.size() > 2 && a->dims.back() == 1) a->dims.pop_back();
    bool overflow = false;
    for (mwSize d : a->dims) {
        size_t ud = static_cast<size_t>(d);
        if (ud != 0 && numel > SIZE_MAX / ud / es) overflow = true;
        numel *= ud;
    }
    if (overflow) {
        delete a;
        host_fail("zorhost:outOfMemory", "requested array is too large");
    }
    a->numel = numel;
    a->data = std::calloc(numel == 0 ? 1 : numel, es);
    if (!a->data) {
        delete a;
        host_fail("zorhost:outOfMemory", "out of memory");
    }
    ++g_live;
    return a;
}

}  // namespace

extern "C" {

double *mxGetPr(const mxArray *pa) { return static_cast<double *>(pa->data); }
void *mxGetData(const mxArray *pa) { return pa->data; }
size_t mxGetM(const mxArray *pa) { return static_cast<size_t>(pa->dims[0]); }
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
bool mxIsComplex(const mxArray *) { return false; }
bool mxIsSparse(const mxArray *) { return false; }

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
    for (size_t i = 0; i < len; ++i) chars[i] = static_cast<unsigned char>(str[i]);
    return a;
}

void mxDestroyArray(mxArray *pa) {
    if (!pa) return;
    std::free(pa->data);
    delete pa;
    --g_live;
}

int mexPrintf(const char *fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    va_copy(ap2, ap);
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string text(n > 0 ? static_cast<size_t>(n) : 0, '\0');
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
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    throw HostError{id ? id : "", buf};
}

}  // extern "C"

namespace zorhost {

CallResult::~CallResult() {
    for (mxArray *a : outputs) mxDestroyArray(a);
}

CallResult::CallResult(CallResult &&other) noexcept
    : ok(other.ok), id(std::move(other.id)), message(std::move(other.message)),
      outputs(std::move(other.outputs)) {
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
    size_t slots = nlhs < 1 ? 1 : static_cast<size_t>(nlhs);
    // A heap row of exactly `slots` entries: writing past it is a heap overflow.
    auto **row = new mxArray *[slots];
    for (size_t i = 0; i < slots; ++i) row[i] = nullptr;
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
