// The baseline of the Octave renderer benchmark: the plain scalar loop of
// tests/unit/render_reference.h (one ray after another, every depth step,
// the volume read as passed) as a MEX function of its own, so that the host
// calls it exactly as it calls zor_core(26, ...):
//   [meanimg, depth] = render_plain_mex(V, vox, X, Y, L, thr, angles)
// V: int16 D0 x D1 x D2; vox, angles: three doubles; X, Y: double vectors;
// L, thr: double scalars. Only for benchmarks: it checks just enough to not
// read out of range.
#include <cstring>

#include "mex.h"
#include "render_reference.h"

void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    if (nrhs != 7 || nlhs > 2) mexErrMsgIdAndTxt("render_plain:args", "7 inputs, up to 2 outputs");
    if (!mxIsInt16(prhs[0]) || mxGetNumberOfDimensions(prhs[0]) != 3)
        mexErrMsgIdAndTxt("render_plain:volume", "V must be a 3-D int16 array");
    for (int i = 1; i < 7; ++i)
        if (!mxIsDouble(prhs[i]) || mxIsComplex(prhs[i]))
            mexErrMsgIdAndTxt("render_plain:args", "arguments 2 to 7 must be real double");
    if (mxGetNumberOfElements(prhs[1]) != 3 || mxGetNumberOfElements(prhs[6]) != 3 ||
        mxGetNumberOfElements(prhs[4]) < 1 || mxGetNumberOfElements(prhs[5]) < 1)
        mexErrMsgIdAndTxt("render_plain:args", "vox and angles need 3 values, L and thr one");
    const mwSize *d = mxGetDimensions(prhs[0]);
    const int dims[3] = {int(d[0]), int(d[1]), int(d[2])};
    const int M = int(mxGetNumberOfElements(prhs[2])), N = int(mxGetNumberOfElements(prhs[3]));
    plhs[0] = mxCreateDoubleMatrix(M, N, mxREAL);
    mxArray *depth = mxCreateDoubleMatrix(M, N, mxREAL);
    zt::render_reference(static_cast<const int16_t *>(mxGetData(prhs[0])), dims,
                         mxGetPr(prhs[1]), mxGetPr(prhs[2]), mxGetPr(prhs[3]), M, N,
                         *mxGetPr(prhs[4]), *mxGetPr(prhs[5]), mxGetPr(prhs[6]),
                         mxGetPr(plhs[0]), mxGetPr(depth));
    if (nlhs > 1)
        plhs[1] = depth;
    else
        mxDestroyArray(depth);
}
