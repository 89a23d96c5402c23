// What the three fuzz targets share: the input layout, value generators that
// favour the edges (NaN, infinities, zeros, 32-bit limits, huge values), the
// argument arrays, and the check of every call.
//
// Input layout: [image bytes][control bytes][L]. The last byte L is the length
// of the control block in front of it; everything before the control block is
// the byte image (the FIFF target uses it, the others treat it as more
// control). A FIFF file with a few bytes appended is thus a meaningful input,
// and the seeds are the MNE-written fixtures with such a tail.
//
// A call passes when it returns or raises a host error whose identifier starts
// with "zor_core:". Anything else is a finding and aborts: an identifier from
// elsewhere, an output of a class the module never creates, text printed on a
// call with arguments, host arrays left alive after outputs and arguments are
// destroyed. Sanitizer reports, crashes, uncaught exceptions and hangs are
// caught by libFuzzer itself.
#ifndef ZOR_FUZZ_COMMON_H
#define ZOR_FUZZ_COMMON_H

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "mex.h"
#include "zor_host.h"

namespace zf {

[[noreturn]] inline void finding(const char *what, const std::string &detail) {
    std::fprintf(stderr, "\n== zor_core fuzz finding: %s: %s\n", what, detail.c_str());
    std::fflush(stderr);
    std::abort();
}

// Control bytes, read front to back; past the end every read gives 0.
class Control {
   public:
    Control(const uint8_t *p, size_t n) : p_(p), n_(n) {}
    uint8_t byte() { return pos_ < n_ ? p_[pos_++] : 0; }
    uint32_t u16() { return static_cast<uint32_t>(byte()) << 8 | byte(); }
    uint32_t u32() { return u16() << 16 | u16(); }
    double raw_double() {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits = bits << 8 | byte();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    bool done() const { return pos_ >= n_; }

   private:
    const uint8_t *p_;
    size_t n_;
    size_t pos_ = 0;
};

struct Input {
    const uint8_t *image;
    size_t image_n;
    Control ctl;
};

inline Input split(const uint8_t *data, size_t size) {
    if (size == 0) return {data, 0, Control(data, 0)};
    size_t avail = size - 1;
    size_t l = data[size - 1];
    if (l > avail) l = avail;
    return {data, avail - l, Control(data + avail - l, l)};
}

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// Values that sit on the edges of what the module converts or compares.
inline const std::vector<double> &special_values() {
    static const std::vector<double> v = {
        0.0, -0.0, 1.0, -1.0, 0.5, -0.5, 2.0, 3.0, 4.0, 0.999999, 1.000001, 2.9, -2.9, 7.0,
        8.0, 12.0, 16.0, 20.0, 36.0, 100.0, 255.0, 256.0, 1000.0, 1e6, 1e9, 2147483647.0,
        2147483648.0, -2147483648.0, -2147483649.0, 4294967295.0, 4294967296.0, 1e15, 1e300,
        -1e300, DBL_MAX, -DBL_MAX, DBL_MIN, std::numeric_limits<double>::denorm_min(), kNaN,
        -kNaN, kInf, -kInf, 0.01, 0.1, 0.29, 0.7, 1e-300, 90.0, 180.0, -90.0, 45.0, 360.0,
        -2000.0, 32767.0, -32768.0, 65535.0, 0.25, 0.75, 1.5, 2.5, 1e-9, -1e-9};
    return v;
}

// Command numbers on and around every band edge: each k, k - 0.5, the next
// double above k and k + 1e-7, the probe bounds and their neighbours, numbers
// in no band, NaN and the infinities.
inline const std::vector<double> &command_values() {
    static const std::vector<double> v = [] {
        std::vector<double> c = {-kInf, -3.0, -0.0, 0.0, 0.005, 0.0601, 0.07, 0.5, 0.999,
                                 22.5, 23.5, 27.0, 1e300, kInf, kNaN, -kNaN, 6.5, 20.0000001,
                                 22.0000001, 1.0000001};
        for (double b : {0.01, 0.02, 0.03, 0.04, 0.05, 0.06}) {
            c.push_back(b);
            c.push_back(std::nextafter(b, 1.0));
            c.push_back(b - 0.005);
        }
        for (int k = 1; k <= 26; ++k) {
            c.push_back(k);
            c.push_back(k - 0.5);
            c.push_back(std::nextafter(static_cast<double>(k), kInf));
            c.push_back(k + 1e-7);
        }
        return c;
    }();
    return v;
}

inline double special(Control &c) {
    const auto &v = special_values();
    return v[c.byte() % v.size()];
}

// A double: mostly an edge value, sometimes a small integer, sometimes any bit
// pattern.
inline double any_double(Control &c) {
    uint8_t m = c.byte();
    if (m < 140) return special(c);
    if (m < 200) return static_cast<double>(static_cast<int8_t>(c.byte()));
    if (m < 230) return static_cast<double>(static_cast<int16_t>(c.u16())) / 16.0;
    return c.raw_double();
}

// A command number: one from the edge table, or any double.
inline double command(Control &c, const std::vector<double> &preferred) {
    uint8_t m = c.byte();
    if (m < 160 && !preferred.empty()) return preferred[c.byte() % preferred.size()];
    if (m < 245) {
        const auto &v = command_values();
        return v[c.byte() % v.size()];
    }
    return c.raw_double();
}

// Argument arrays owned for one input; destroyed before the leak count.
class Args {
   public:
    Args() = default;
    Args(const Args &) = delete;
    Args &operator=(const Args &) = delete;
    ~Args() { clear(); }
    void clear() {
        for (mxArray *a : owned_) mxDestroyArray(a);
        owned_.clear();
    }
    mxArray *own(mxArray *a) {
        owned_.push_back(a);
        return a;
    }
    mxArray *doubles(int32_t m, int32_t n, const std::vector<double> &v) {
        mxArray *a = own(mxCreateDoubleMatrix(m, n, mxREAL));
        size_t count = mxGetNumberOfElements(a);
        for (size_t i = 0; i < count && i < v.size(); ++i) mxGetPr(a)[i] = v[i];
        return a;
    }
    mxArray *scalar(double v) { return doubles(1, 1, {v}); }
    // An array of any class whose storage holds `bytes` (as many whole
    // elements as fit, the rest of the last element zero).
    mxArray *from_bytes(mxClassID cls, const uint8_t *bytes, size_t n, bool column = false) {
        size_t es = element_size(cls);
        auto count = static_cast<int32_t>((n + es - 1) / es);
        mxArray *a = own(column ? mxCreateNumericMatrix(count, 1, cls, mxREAL)
                                : mxCreateNumericMatrix(1, count, cls, mxREAL));
        if (n) std::memcpy(mxGetData(a), bytes, n);
        return a;
    }
    mxArray *numeric(mxClassID cls, const std::vector<int32_t> &dims) {
        return own(mxCreateNumericArray(static_cast<mwSize>(dims.size()), dims.data(), cls,
                                        mxREAL));
    }
    mxArray *string(const std::string &s) { return own(mxCreateString(s.c_str())); }

    static size_t element_size(mxClassID cls) {
        switch (cls) {
            case mxDOUBLE_CLASS: case mxINT64_CLASS: case mxUINT64_CLASS: return 8;
            case mxSINGLE_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: return 4;
            case mxINT16_CLASS: case mxUINT16_CLASS: case mxCHAR_CLASS: return 2;
            default: return 1;
        }
    }

   private:
    std::vector<mxArray *> owned_;
};

// Every class the own host can create.
inline mxClassID any_class(Control &c) {
    static const mxClassID classes[] = {
        mxDOUBLE_CLASS, mxSINGLE_CLASS, mxINT8_CLASS,   mxUINT8_CLASS,  mxINT16_CLASS,
        mxUINT16_CLASS, mxINT32_CLASS,  mxUINT32_CLASS, mxINT64_CLASS,  mxUINT64_CLASS,
        mxLOGICAL_CLASS, mxCHAR_CLASS};
    return classes[c.byte() % (sizeof classes / sizeof classes[0])];
}

// Fills an array's storage: doubles get edge values, other classes get
// control bytes (or a repeated pattern when the control runs out).
inline void fill(mxArray *a, Control &c) {
    size_t n = mxGetNumberOfElements(a);
    if (mxGetClassID(a) == mxDOUBLE_CLASS) {
        uint8_t mode = c.byte() % 4;
        double *d = mxGetPr(a);
        double base = any_double(c);
        for (size_t i = 0; i < n; ++i) {
            switch (mode) {
                case 0: d[i] = any_double(c); break;
                case 1: d[i] = base; break;
                case 2: d[i] = base + static_cast<double>(i); break;
                default: d[i] = static_cast<double>(static_cast<int8_t>(c.byte())); break;
            }
        }
        return;
    }
    auto *b = static_cast<uint8_t *>(mxGetData(a));
    size_t bytes = n * mxGetElementSize(a);
    uint8_t pattern = c.byte();
    for (size_t i = 0; i < bytes; ++i) b[i] = c.done() ? static_cast<uint8_t>(pattern + i) : c.byte();
}

// Any small array: any class (char strings included), 0 to 4 dimensions of
// 0 to 6 entries, empty arrays often.
inline mxArray *any_array(Args &args, Control &c) {
    uint8_t m = c.byte();
    if (m < 40) return args.scalar(any_double(c));
    if (m < 52) {
        static const char *texts[] = {"", "a", "fiff", "zor_core", "\x01\x02\x03\x04"};
        return args.string(texts[c.byte() % 5]);
    }
    mxClassID cls = any_class(c);
    int nd = c.byte() % 5;
    std::vector<int32_t> dims;
    for (int i = 0; i < nd; ++i) dims.push_back(c.byte() % 7);
    if (nd == 0) dims = {static_cast<int32_t>(c.byte() % 3), static_cast<int32_t>(c.byte() % 3)};
    mxArray *a = args.numeric(cls, dims);
    fill(a, c);
    return a;
}

// The output classes the module creates: double, single, int8, uint8, int16,
// int32, uint32, and char for the banner.
inline bool module_class(mxClassID cls) {
    switch (cls) {
        case mxDOUBLE_CLASS: case mxSINGLE_CLASS: case mxINT8_CLASS: case mxUINT8_CLASS:
        case mxINT16_CLASS: case mxINT32_CLASS: case mxUINT32_CLASS: case mxCHAR_CLASS:
            return true;
        default:
            return false;
    }
}

// Calls mexFunction through the own host and checks the outcome. `live_before`
// is live_arrays() before the arguments were created; `args` is cleared here.
// A short description of an argument for the trace: class, dimensions and
// up to four leading values.
inline std::string describe(const mxArray *a) {
    char buf[256];
    int n = std::snprintf(buf, sizeof buf, "class %d [", static_cast<int>(mxGetClassID(a)));
    for (mwSize i = 0; i < mxGetNumberOfDimensions(a); ++i)
        n += std::snprintf(buf + n, sizeof buf - n, "%s%d", i ? "x" : "", mxGetDimensions(a)[i]);
    n += std::snprintf(buf + n, sizeof buf - n, "]");
    if (mxGetClassID(a) == mxDOUBLE_CLASS)
        for (size_t i = 0; i < mxGetNumberOfElements(a) && i < 4; ++i)
            n += std::snprintf(buf + n, sizeof buf - n, " %.17g", mxGetPr(a)[i]);
    return buf;
}

// Hostile variations of a well-formed argument list: drop trailing
// arguments, replace one with an array of any class, or append extras (up to
// `max_extra` of them, the list staying below `max_args`).
inline void vary_arguments(std::vector<const mxArray *> &argv, Args &args, Control &c,
                           int max_extra, size_t max_args) {
    uint8_t v = c.byte();
    if (v >= 200 && v < 225 && argv.size() > 1) {
        argv.resize(1 + c.byte() % argv.size());
    } else if (v >= 225 && v < 240 && argv.size() > 1) {
        argv[1 + c.byte() % (argv.size() - 1)] = any_array(args, c);
    } else if (v >= 240) {
        int extra = 1 + c.byte() % max_extra;
        for (int i = 0; i < extra && argv.size() < max_args; ++i) argv.push_back(any_array(args, c));
    }
}

// After its hit a ray of command 26 adds every sample up to the depth limit
// L while it is inside the volume, and every one of those samples enters its
// sum: that work is what the caller asked for and cannot be skipped without
// changing the mean image. With a depth limit of 1e300 and a depth voxel size
// of 1e9 a call takes billions of such steps and runs for minutes by design,
// so the fuzz inputs keep a finite |L| of at most 4096 (NaN still passes: it
// ends a ray at its hit). Likewise a finite voxel size of 1e9 makes a ray take
// about 1e9 steps inside a volume a few voxels deep; before its hit the
// renderer skips every stretch that provably cannot reach the threshold, but
// where the samples lie within rounding distance of the threshold (0 against a
// threshold of 1e-308, say) only stepping decides, exactly as the algorithm
// is written. So finite voxel sizes keep a magnitude of at most 1e4; infinite
// and NaN sizes (a ray whose point does not move, view ranges past the 32-bit
// range) and zeros still pass. Everything else stays as generated.
inline void bound_render_work(const std::vector<const mxArray *> &argv) {
    if (argv.size() < 3) return;
    const mxArray *cmd = argv[0];
    if (!cmd || mxGetClassID(cmd) != mxDOUBLE_CLASS || mxGetNumberOfElements(cmd) == 0 ||
        mxGetPr(cmd)[0] != 26.0)
        return;
    auto clamp_finite = [](const mxArray *a, size_t count, double bound) {
        if (!a || mxGetClassID(a) != mxDOUBLE_CLASS) return;
        size_t n = mxGetNumberOfElements(a) < count ? mxGetNumberOfElements(a) : count;
        for (size_t i = 0; i < n; ++i) {
            double &x = mxGetPr(a)[i];
            if (x > bound && x != kInf) x = bound;
            if (x < -bound && x != -kInf) x = -bound;
        }
    };
    clamp_finite(argv[2], 3, 1e4);  // voxel sizes
    if (argv.size() >= 6) {
        const mxArray *limit = argv[5];
        if (limit && mxGetClassID(limit) == mxDOUBLE_CLASS && mxGetNumberOfElements(limit) > 0) {
            double &L = mxGetPr(limit)[0];
            if (L > 4096.0) L = 4096.0;
            if (L < -4096.0) L = -4096.0;
        }
    }
}

inline void check_call(int nlhs, const std::vector<const mxArray *> &argv, Args &args,
                       long live_before) {
    static const bool trace = std::getenv("ZOR_FUZZ_TRACE") != nullptr;
    bound_render_work(argv);
    if (trace)
        for (size_t i = 0; i < argv.size(); ++i)
            std::fprintf(stderr, "  argument %zu: %s\n", i + 1, describe(argv[i]).c_str());
    {
        zorhost::CallResult r = zorhost::call(mexFunction, nlhs, argv);
        // ZOR_FUZZ_TRACE=1 prints each call's arguments, command, argument
        // count and outcome, to see what a corpus reaches.
        if (trace) {
            double v = !argv.empty() && mxGetClassID(argv[0]) == mxDOUBLE_CLASS &&
                               mxGetNumberOfElements(argv[0]) > 0
                           ? mxGetPr(argv[0])[0]
                           : kNaN;
            std::fprintf(stderr, "call %.17g nrhs %zu nlhs %d: %s %s\n", v, argv.size(), nlhs,
                         r.ok ? "ok" : r.id.c_str(), r.ok ? "" : r.message.c_str());
        }
        if (!r.ok) {
            if (r.id.compare(0, 9, "zor_core:") != 0)
                finding("error identifier outside zor_core", r.id + ": " + r.message);
            if (r.message.compare(0, 8, "zor_core") != 0)
                finding("error message without the zor_core label", r.id + ": " + r.message);
        } else {
            size_t slots = nlhs < 1 ? 1 : static_cast<size_t>(nlhs);
            if (r.outputs.size() != slots) finding("output row", "wrong number of slots");
            for (mxArray *o : r.outputs) {
                if (!o) continue;
                if (!module_class(mxGetClassID(o)))
                    finding("output class", std::to_string(mxGetClassID(o)));
                if (mxGetClassID(o) == mxCHAR_CLASS && !argv.empty())
                    finding("output class", "char output on a call with arguments");
            }
        }
    }
    std::string printed = zorhost::take_console();
    if (!argv.empty() && !printed.empty()) finding("console", "text printed on a call with arguments");
    if (argv.empty() && printed.empty()) finding("console", "no usage text on a zero-argument call");
    args.clear();
    long now = zorhost::live_arrays();
    if (now != live_before)
        finding("host arrays leaked", std::to_string(now - live_before) + " arrays left alive");
}

}  // namespace zf

#endif
