// Fuzz target for the array and volume commands (23 to 26), the probes and
// the byte-order swaps (2 to 5): small arrays of random shapes, classes and
// dimension counts, and scalars taken from the edge values (NaN, infinities,
// zeros, huge and tiny numbers) for coefficients, fill colours, blend
// weights, voxel sizes, angles, thresholds and depth limits. Volumes and
// images stay small so that every run is fast; a depth range made huge by a
// tiny voxel size must still end quickly (libFuzzer's -timeout catches a
// hang).
#include "fuzz_common.h"

namespace {

struct Gen {
    zf::Control &c;
    zf::Args &args;

    int32_t dim(int most) { return static_cast<int32_t>(c.byte() % (most + 1)); }

    // An array of class `cls` (or, now and then, any class) with the given
    // dimensions (or, now and then, other ones), filled from the control.
    mxArray *array(mxClassID cls, std::vector<int32_t> dims) {
        uint8_t m = c.byte();
        if (m >= 235) cls = zf::any_class(c);
        if (m >= 215 && m < 235) {
            int nd = c.byte() % 5;
            dims.clear();
            for (int i = 0; i < nd; ++i) dims.push_back(dim(6));
        }
        if (m >= 200 && m < 215) return zf::any_array(args, c);
        mxArray *a = args.numeric(cls, dims);
        zf::fill(a, c);
        return a;
    }

    mxArray *scalar() { return args.scalar(zf::any_double(c)); }

    // Three doubles (voxel sizes, angles), or a shorter or longer vector.
    mxArray *triple() {
        int n = c.byte() < 220 ? 3 : c.byte() % 6;
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(zf::any_double(c));
        return args.doubles(1, n, v);
    }

    // Coordinates along a view axis: a row or a column of up to 8 values,
    // spread over the volume or anywhere.
    mxArray *coordinates() {
        int n = dim(8);
        bool column = c.byte() & 1;
        double start = c.byte() < 200 ? static_cast<double>(c.byte() % 8) - 1 : zf::any_double(c);
        double step = c.byte() < 200 ? 0.5 * (c.byte() % 4) : zf::any_double(c);
        std::vector<double> v;
        for (int i = 0; i < n; ++i) v.push_back(c.byte() < 230 ? start + step * i : zf::any_double(c));
        if (c.byte() >= 240) return args.doubles(2, (n + 1) / 2, v);  // not a vector
        return column ? args.doubles(n, 1, v) : args.doubles(1, n, v);
    }

    // Command 25's index array: values from -2 to K + 2, or edges.
    mxArray *indices(int32_t p, int32_t k) {
        mxArray *a = args.numeric(mxINT32_CLASS, {p, 1});
        auto *d = static_cast<int32_t *>(mxGetData(a));
        for (int32_t i = 0; i < p; ++i) {
            uint8_t m = c.byte();
            if (m < 220)
                d[i] = static_cast<int32_t>(m % (k + 5)) - 2;
            else
                d[i] = static_cast<int32_t>(c.u32());
        }
        return a;
    }
};

const std::vector<double> &volume_commands() {
    static const std::vector<double> v = {23, 24, 25, 26, 23, 24, 25, 26, 2, 3, 4, 5,
                                          0, 0.01, 0.02, 0.03, 0.04, 0.05, 0.06,
                                          22.9999999, 23.0000001, 26.0000001, 25.5, 1.5, 4.5};
    return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    // This target has no byte image: the whole input is control.
    zf::Control c(data, size);
    long live_before = zorhost::live_arrays();
    zf::Args args;
    Gen g{c, args};

    double cmd = zf::command(c, volume_commands());
    int nlhs = c.byte() % 9;
    std::vector<const mxArray *> argv = {args.scalar(cmd)};

    if (cmd == 23) {
        int32_t d0 = g.dim(8), d1 = g.dim(8), d2 = c.byte() < 200 ? 3 : g.dim(5);
        argv.push_back(g.array(mxUINT8_CLASS, {d0, d1, d2}));
        int32_t e0 = c.byte() < 220 ? d0 : g.dim(8);
        argv.push_back(g.array(mxUINT8_CLASS, {e0, d1, d2}));
        argv.push_back(g.scalar());
        argv.push_back(g.scalar());
        argv.push_back(g.scalar());
    } else if (cmd == 24) {
        argv.push_back(g.array(mxINT32_CLASS, {g.dim(5), g.dim(3)}));
        argv.push_back(g.array(mxDOUBLE_CLASS, {g.dim(5), g.dim(3)}));
        argv.push_back(g.array(mxDOUBLE_CLASS, {g.dim(8), g.dim(3)}));
    } else if (cmd == 25) {
        int32_t d0 = g.dim(6), d1 = g.dim(6), d2 = c.byte() < 200 ? 3 : g.dim(5);
        int32_t k = g.dim(6);
        argv.push_back(g.array(mxDOUBLE_CLASS, {d0, d1, d2}));
        int32_t p = c.byte() < 220 ? d0 * d1 : g.dim(40);
        argv.push_back(c.byte() < 230 ? g.indices(p, k) : g.array(mxINT32_CLASS, {p, 1}));
        argv.push_back(g.scalar());
        int32_t kc = c.byte() < 220 ? 3 : g.dim(4);
        argv.push_back(g.array(mxDOUBLE_CLASS, {k, kc}));
    } else if (cmd == 26) {
        int32_t d0 = g.dim(6), d1 = g.dim(6), d2 = g.dim(6);
        argv.push_back(g.array(mxINT16_CLASS, {d0, d1, d2}));
        argv.push_back(g.triple());       // voxel sizes
        argv.push_back(g.coordinates());  // rows
        argv.push_back(g.coordinates());  // columns
        argv.push_back(g.scalar());       // depth limit
        argv.push_back(g.scalar());       // threshold
        argv.push_back(g.triple());       // angles
        argv.push_back(g.scalar());       // present, not read
    } else {
        // Probes and swaps (and numbers in no band): an array of any shape
        // and class, and a count.
        argv.push_back(zf::any_array(args, c));
        if (c.byte() < 200) argv.push_back(g.scalar());
    }

    zf::vary_arguments(argv, args, c, 4, 12);

    zf::check_call(nlhs, argv, args, live_before);
    return 0;
}
