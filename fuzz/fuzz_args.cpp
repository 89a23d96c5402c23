// Fuzz target for arbitrary argument lists: 0 to 10 arguments of any class
// the host has (char strings and logical arrays included), empty arrays,
// scalars of edge values, any command number (or none that is a double at
// all) and 0 to 8 requested outputs. The own host passes exactly
// max(requested, 1) output slots, as a real host does, so a write past them
// is a heap overflow.
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    zf::Control c(data, size);
    long live_before = zorhost::live_arrays();
    zf::Args args;

    int nrhs = c.byte() % 11;
    int nlhs = c.byte() % 9;
    std::vector<const mxArray *> argv;
    for (int k = 1; k <= nrhs; ++k) {
        uint8_t m = c.byte();
        if (k == 1 && m < 170) {
            // A command number, mostly a double scalar, sometimes the first of
            // several elements.
            double v = zf::command(c, {});
            if (m < 150) {
                argv.push_back(args.scalar(v));
            } else {
                mxArray *a = args.numeric(mxDOUBLE_CLASS, {1 + c.byte() % 3, 1 + c.byte() % 3});
                zf::fill(a, c);
                mxGetPr(a)[0] = v;
                argv.push_back(a);
            }
        } else if (m < 40) {
            argv.push_back(args.scalar(zf::any_double(c)));
        } else if (m < 60) {
            // An argument shared with an earlier slot, as host code may pass
            // the same variable twice.
            argv.push_back(argv.empty() ? args.scalar(0) : argv[c.byte() % argv.size()]);
        } else {
            argv.push_back(zf::any_array(args, c));
        }
    }

    zf::check_call(nlhs, argv, args, live_before);
    return 0;
}
