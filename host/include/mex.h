/*
 * The project's own host interface: the subset of the MATLAB MEX C interface
 * that zor_core calls, under the same names and signatures, in the
 * compatible-array-dimensions form (32-bit signed sizes and dimension
 * vectors). The module's sources build unchanged against this header, against
 * GNU Octave's interface and against MATLAB's with -compatibleArrayDims.
 *
 * The implementation (libzor_host) is a small in-process host used by the
 * test suites, benchmarks and fuzzers: real, column-major, zero-filled arrays,
 * a console the tests can read, and errors that unwind to the caller.
 */
#ifndef ZOR_HOST_MEX_H
#define ZOR_HOST_MEX_H

#include <stddef.h>
#include <stdint.h>
#ifndef __cplusplus
#include <stdbool.h>
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct mxArray_tag mxArray;

/* Sizes, dimension lengths and indices: 32-bit signed, as in the
 * compatible-array-dimensions form. */
typedef int32_t mwSize;
typedef int32_t mwIndex;
typedef int32_t mwSignedIndex;

typedef double mxDouble;
/* A character of a host char array: a UTF-16 code unit. */
#ifdef __cplusplus
typedef char16_t mxChar;
#else
typedef uint16_t mxChar;
#endif

/* Class codes of the host's typed arrays. */
typedef enum {
    mxUNKNOWN_CLASS = 0,
    mxCELL_CLASS = 1,
    mxSTRUCT_CLASS = 2,
    mxLOGICAL_CLASS = 3,
    mxCHAR_CLASS = 4,
    mxVOID_CLASS = 5,
    mxDOUBLE_CLASS = 6,
    mxSINGLE_CLASS = 7,
    mxINT8_CLASS = 8,
    mxUINT8_CLASS = 9,
    mxINT16_CLASS = 10,
    mxUINT16_CLASS = 11,
    mxINT32_CLASS = 12,
    mxUINT32_CLASS = 13,
    mxINT64_CLASS = 14,
    mxUINT64_CLASS = 15,
    mxFUNCTION_CLASS = 16
} mxClassID;

typedef enum { mxREAL = 0, mxCOMPLEX = 1 } mxComplexity;

/* Element access and shape. */
double *mxGetPr(const mxArray *pa);
void *mxGetData(const mxArray *pa);
size_t mxGetM(const mxArray *pa);
size_t mxGetN(const mxArray *pa);
const mwSize *mxGetDimensions(const mxArray *pa);
mwSize mxGetNumberOfDimensions(const mxArray *pa);
size_t mxGetNumberOfElements(const mxArray *pa);
size_t mxGetElementSize(const mxArray *pa);
mxClassID mxGetClassID(const mxArray *pa);
bool mxIsComplex(const mxArray *pa);
bool mxIsSparse(const mxArray *pa);

/* Creation: every new array is real (or as asked) and all zeros. */
mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag);
mxArray *mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity flag);
mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID classid,
                              mxComplexity flag);
mxArray *mxCreateString(const char *str);
void mxDestroyArray(mxArray *pa);

/* Console and errors. mexErrMsgIdAndTxt does not return: it unwinds to the
 * host, which destroys the outputs already assigned. */
int mexPrintf(const char *fmt, ...);
#ifdef __cplusplus
[[noreturn]]
#endif
void mexErrMsgIdAndTxt(const char *id, const char *fmt, ...);

/* The module's entry point, called by the host. */
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#ifdef __cplusplus
}
#endif

#endif
