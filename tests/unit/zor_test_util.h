// Helpers shared by the unit tests: the module loaded the way a host loads it,
// argument builders, output readers and a small FIFF image builder.
#ifndef ZOR_TEST_UTIL_H
#define ZOR_TEST_UTIL_H

#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "mex.h"
#include "zor_fiff_kinds.h"
#include "zor_host.h"

namespace zt {

// A built MEX file, opened with dlopen and entered through dlsym of
// "mexFunction", as a host does.
inline zorhost::MexEntry mex_entry(const char *path) {
    void *h = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (!h) throw std::runtime_error(std::string("dlopen: ") + dlerror());
    void *sym = dlsym(h, "mexFunction");
    if (!sym) throw std::runtime_error("mexFunction not found");
    return reinterpret_cast<zorhost::MexEntry>(sym);
}
// The module, zor_core.mexa64, and the toolbox's engine, fiff_engine.mexa64.
inline zorhost::MexEntry module_entry() {
    static zorhost::MexEntry entry = mex_entry(ZOR_MODULE_PATH);
    return entry;
}
#ifdef ZOR_ENGINE_PATH   // the unit tests' build gives its path; the benchmarks use the module only
inline zorhost::MexEntry engine_entry() {
    static zorhost::MexEntry entry = mex_entry(ZOR_ENGINE_PATH);
    return entry;
}
#endif

// Owns argument arrays for the length of a test.
class Args {
   public:
    Args() = default;
    Args(const Args &) = delete;
    Args &operator=(const Args &) = delete;
    ~Args() {
        for (mxArray *a : owned_) mxDestroyArray(a);
    }
    mxArray *own(mxArray *a) {
        owned_.push_back(a);
        return a;
    }
    // A double array with the given rows and columns, filled column-major.
    mxArray *doubles(int32_t m, int32_t n, std::initializer_list<double> v = {}) {
        mxArray *a = own(mxCreateDoubleMatrix(m, n, mxREAL));
        size_t i = 0;
        for (double x : v) mxGetPr(a)[i++] = x;
        return a;
    }
    mxArray *scalar(double v) { return doubles(1, 1, {v}); }
    mxArray *row(const std::vector<double> &v) {
        mxArray *a = own(mxCreateDoubleMatrix(1, static_cast<mwSize>(v.size()), mxREAL));
        if (!v.empty()) std::memcpy(mxGetPr(a), v.data(), v.size() * sizeof(double));
        return a;
    }
    // A 1 x n uint8 row holding the bytes.
    mxArray *bytes(const std::vector<uint8_t> &b) {
        mxArray *a = own(mxCreateNumericMatrix(1, static_cast<mwSize>(b.size()), mxUINT8_CLASS,
                                               mxREAL));
        if (!b.empty()) std::memcpy(mxGetData(a), b.data(), b.size());
        return a;
    }
    // Any class and shape, zero-filled; fill through mxGetData.
    mxArray *array(mxClassID cls, std::initializer_list<mwSize> dims) {
        std::vector<mwSize> d(dims);
        return own(mxCreateNumericArray(static_cast<mwSize>(d.size()), d.data(), cls, mxREAL));
    }

   private:
    std::vector<mxArray *> owned_;
};

inline zorhost::CallResult call(int nlhs, std::initializer_list<const mxArray *> args) {
    return zorhost::call(module_entry(), nlhs, std::vector<const mxArray *>(args));
}

template <typename T>
std::vector<T> values(const mxArray *a) {
    std::vector<T> v(mxGetNumberOfElements(a));
    if (!v.empty()) std::memcpy(v.data(), mxGetData(a), v.size() * sizeof(T));
    return v;
}

inline std::vector<int64_t> dims(const mxArray *a) {
    std::vector<int64_t> d;
    for (mwSize i = 0; i < mxGetNumberOfDimensions(a); ++i) d.push_back(mxGetDimensions(a)[i]);
    return d;
}

// Builds a FIFF byte image: tags appended with their big-endian headers.
class FiffImage {
   public:
    static void put32(std::vector<uint8_t> &b, uint32_t v) {
        for (int s = 24; s >= 0; s -= 8) b.push_back(static_cast<uint8_t>(v >> s));
    }
    static void put16(std::vector<uint8_t> &b, uint16_t v) {
        b.push_back(static_cast<uint8_t>(v >> 8));
        b.push_back(static_cast<uint8_t>(v));
    }
    static void putf(std::vector<uint8_t> &b, float f) {
        uint32_t u;
        std::memcpy(&u, &f, 4);
        put32(b, u);
    }
    // Appends a tag and returns its position. `size` defaults to the payload's
    // length; pass another value to write a lying header.
    int32_t tag(int32_t kind, int32_t type, const std::vector<uint8_t> &payload,
                int64_t size = INT64_MIN, int32_t next = 0) {
        auto pos = static_cast<int32_t>(bytes.size());
        put32(bytes, static_cast<uint32_t>(kind));
        put32(bytes, static_cast<uint32_t>(type));
        put32(bytes, static_cast<uint32_t>(size == INT64_MIN ? static_cast<int64_t>(payload.size()) : size));
        put32(bytes, static_cast<uint32_t>(next));
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        positions.push_back(pos);
        return pos;
    }
    // The file-identification tag: kind 100, type 31, size 20, next 0.
    int32_t file_id() { return tag(100, 31, std::vector<uint8_t>(20, 0)); }
    // A block's start and end tags, an int tag, a text tag.
    void start(int32_t block) { i32(zor_kind::tag::block_start, block); }
    void end(int32_t block) { i32(zor_kind::tag::block_end, block); }
    void i32(int32_t kind, int32_t v) {
        std::vector<uint8_t> b;
        put32(b, static_cast<uint32_t>(v));
        tag(kind, zor_kind::type::int_, b);
    }
    void str(int32_t kind, const std::string &s) {
        tag(kind, zor_kind::type::string, std::vector<uint8_t>(s.begin(), s.end()));
    }
    // A projector block of one field projector with one vector: its
    // description, channel names and the vectors' payload (a dense float
    // matrix, trailer and all).
    void projector(const std::string &desc, const std::string &names, const std::vector<uint8_t> &vectors) {
        namespace k = zor_kind;
        start(k::block::proj);
        start(k::block::proj_item);
        str(k::tag::comment, desc);
        i32(k::tag::proj_item_kind, 1);
        i32(k::tag::proj_item_nvec, 1);
        str(k::tag::proj_item_ch_name_list, names);
        tag(k::tag::proj_item_vectors, k::type::matrix | k::type::float_, vectors);
        end(k::block::proj_item);
        end(k::block::proj);
    }

    std::vector<uint8_t> bytes;
    std::vector<int32_t> positions;
};

// A temporary folder, removed with what it holds.
class TempDir {
   public:
    TempDir() {
        char tmpl[] = "/tmp/zor_test_XXXXXX";
        path_ = mkdtemp(tmpl);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    ~TempDir() { (void)std::system(("rm -rf '" + path_ + "'").c_str()); }
    // Writes the bytes b as file `name` in the folder; its full path.
    std::string put(const std::string &name, const std::vector<uint8_t> &b) const {
        const std::string p = path_ + "/" + name;
        FILE *fp = std::fopen(p.c_str(), "wb");
        if (!b.empty()) std::fwrite(b.data(), 1, b.size(), fp);
        std::fclose(fp);
        return p;
    }
    const std::string &path() const { return path_; }

   private:
    std::string path_;
};

// A fresh folder, removed with what it holds at the end of the test.
struct Folder {
    std::string path;
    Folder() {
        char name[] = "/tmp/zor_testXXXXXX";
        if (!mkdtemp(name)) throw std::runtime_error("mkdtemp");
        path = name;
    }
    ~Folder() {
        std::string cmd = "rm -rf '" + path + "'";
        if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "cannot remove %s\n", path.c_str());
    }
    std::string at(const std::string &name) const { return path + "/" + name; }
    std::string put(const std::string &name, const std::string &text) const {
        std::ofstream(at(name), std::ios::binary) << text;
        return at(name);
    }
};

}  // namespace zt

#endif
