// The calling side of the project's own host: what a test, benchmark or fuzzer
// needs to call a MEX entry point the way a real host does. Not part of the
// module's interface (the module includes only mex.h).
#ifndef ZOR_HOST_ZOR_HOST_H
#define ZOR_HOST_ZOR_HOST_H

#include <string>
#include <vector>

#include "mex.h"

namespace zorhost {

using MexEntry = void (*)(int, mxArray *[], int, const mxArray *[]);

// The outcome of one call. On success `outputs` holds every slot of the row
// (max(nlhs, 1) of them; a slot the module left unassigned is nullptr) and the
// caller owns the arrays. On a host error `ok` is false, `id` and `message`
// carry what the module raised, and the host has already destroyed whatever
// the module had assigned.
struct CallResult {
    bool ok = false;
    std::string id;
    std::string message;
    std::vector<mxArray *> outputs;
    ~CallResult();
    CallResult() = default;
    CallResult(const CallResult &) = delete;
    CallResult &operator=(const CallResult &) = delete;
    CallResult(CallResult &&other) noexcept;
    CallResult &operator=(CallResult &&other) noexcept;
    mxArray *out(size_t k) const { return k < outputs.size() ? outputs[k] : nullptr; }
};

// Calls `entry` with a row of exactly max(nlhs, 1) output slots, as a real host
// does. The row is a heap block of that length, so a module that writes past
// it is caught by AddressSanitizer.
CallResult call(MexEntry entry, int nlhs, const std::vector<const mxArray *> &args);

// Everything printed through mexPrintf since the last take, and each call's
// text separately (one entry per mexPrintf call).
std::string take_console();
std::vector<std::string> take_console_calls();

// Number of arrays created and not yet destroyed: a leak check for tests.
long live_arrays();

}  // namespace zorhost

#endif
