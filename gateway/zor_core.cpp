// zor_core: the module's single entry point and its routing.
//
// A call without arguments prints the usage text and returns the banner. Any
// other call reads the command number (the first element of argument 1, a
// double, never converted to an integer) and runs the handler of the first
// band in the table below that accepts it.
#include <cstdlib>
#include <memory>

#include "mex.h"
#include "zor_gateway.h"

namespace {

enum class Test { LessEqual, Less, Equal };

struct Band {
    Test test;
    double bound;
    ZorRoute route;
};

// The bands in the order they are tested. Commands 2 to 22 take k - 1 < v <= k
// (the first matching bound wins), 1 and 23 to 26 only the exact value, the
// six probes v <= 0.01 ... v <= 0.06; 0.06 < v < 1 selects nothing.
const Band kBands[] = {
    {Test::LessEqual, 0.01, {101, "zor_core(probe 1)", zor_HandleProbe}},
    {Test::LessEqual, 0.02, {102, "zor_core(probe 2)", zor_HandleProbe}},
    {Test::LessEqual, 0.03, {103, "zor_core(probe 3)", zor_HandleProbe}},
    {Test::LessEqual, 0.04, {104, "zor_core(probe 4)", zor_HandleProbe}},
    {Test::LessEqual, 0.05, {105, "zor_core(probe 5)", zor_HandleProbe}},
    {Test::LessEqual, 0.06, {106, "zor_core(probe 6)", zor_HandleProbe}},
    {Test::Less, 1.0, {ZOR_NO_COMMAND, "zor_core", nullptr}},
    {Test::LessEqual, 1.0, {1, "zor_core(1)", zor_HandleCheckFIFF}},
    {Test::LessEqual, 2.0, {2, "zor_core(2)", zor_HandleConvert}},
    {Test::LessEqual, 3.0, {3, "zor_core(3)", zor_HandleConvert}},
    {Test::LessEqual, 4.0, {4, "zor_core(4)", zor_HandleConvert}},
    {Test::LessEqual, 5.0, {5, "zor_core(5)", zor_HandleConvert}},
    {Test::LessEqual, 6.0, {6, "zor_core(6)", zor_HandleChannel}},
    {Test::LessEqual, 7.0, {7, "zor_core(7)", zor_HandleFiffList}},
    {Test::LessEqual, 8.0, {8, "zor_core(8)", zor_HandleChInform}},
    {Test::LessEqual, 9.0, {9, "zor_core(9)", zor_HandleChanProp}},
    {Test::LessEqual, 10.0, {10, "zor_core(10)", zor_HandleAverage}},
    {Test::LessEqual, 11.0, {11, "zor_core(11)", zor_HandleRaw}},
    {Test::LessEqual, 12.0, {12, "zor_core(12)", zor_HandleRaw}},
    {Test::LessEqual, 13.0, {13, "zor_core(13)", zor_HandleRaw}},
    {Test::LessEqual, 14.0, {14, "zor_core(14)", zor_HandleDipoleWaves}},
    {Test::LessEqual, 15.0, {15, "zor_core(15)", zor_HandleDigitizedPoints}},
    {Test::LessEqual, 16.0, {16, "zor_core(16)", zor_HandlePayloadColumns}},
    {Test::LessEqual, 17.0, {17, "zor_core(17)", zor_HandlePayloadColumns}},
    {Test::LessEqual, 18.0, {18, "zor_core(18)", zor_HandlePayloadColumns}},
    {Test::LessEqual, 19.0, {19, "zor_core(19)", zor_HandlePayloadColumns}},
    {Test::LessEqual, 20.0, {20, "zor_core(20)", zor_HandleMatrix}},
    {Test::LessEqual, 21.0, {21, "zor_core(21)", zor_HandleTransform}},
    {Test::LessEqual, 22.0, {22, "zor_core(22)", zor_HandlePayloadBytes}},
    {Test::Equal, 23.0, {23, "zor_core(23)", zor_HandleUnionCdata}},
    {Test::Equal, 24.0, {24, "zor_core(24)", zor_HandleMeshInOut}},
    {Test::Equal, 25.0, {25, "zor_core(25)", zor_HandleVolTopo}},
    {Test::Equal, 26.0, {26, "zor_core(26)", zor_HandleRender}},
};

const ZorRoute kNoRoute = {ZOR_NO_COMMAND, "zor_core", nullptr};

bool accepts(const Band &b, double v) {
    switch (b.test) {
        case Test::LessEqual: return v <= b.bound;
        case Test::Less: return v < b.bound;
        case Test::Equal: return v == b.bound;
    }
    return false;
}

void zero_argument_call(mxArray *plhs[]) {
    std::unique_ptr<char, decltype(&std::free)> buffer(
        static_cast<char *>(std::calloc(255, 1)), &std::free);
    if (!buffer) mexErrMsgIdAndTxt(ZOR_ERR_MEMORY, "zor_core: no memory for the banner");
    zor_ShowHelp(buffer.get());
    plhs[0] = mxCreateString(buffer.get());
}

}  // namespace

const ZorRoute *zor_SelectCommand(double v) {
    for (const Band &b : kBands) {
        if (accepts(b, v)) return &b.route;
    }
    return &kNoRoute;
}

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs == 0) {
        zero_argument_call(plhs);
        return;
    }
    const mxArray *command = prhs[0];
    if (command == nullptr || mxGetClassID(command) != mxDOUBLE_CLASS || mxIsComplex(command) ||
        mxIsSparse(command) || mxGetNumberOfElements(command) == 0)
        mexErrMsgIdAndTxt(ZOR_ERR_COMMAND,
                          "zor_core: argument 1 (the command number) must be a non-empty real "
                          "double array");
    const ZorRoute *route = zor_SelectCommand(mxGetPr(command)[0]);
    if (route->handler == nullptr) return;
    ZorCall call{route->id, route->label, nlhs, plhs, nrhs, prhs};
    route->handler(call);
}
