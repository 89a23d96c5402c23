/*
 * The project's own host interface: the subset of the MATLAB MEX C interface
 * that zor_core calls, under the same names and signatures, in the
 * compatible-array-dimensions form (32-bit signed sizes and dimension
 * vectors). The module's sources build unchanged against this header, against
 * GNU Octave's interface and against MATLAB's with -compatibleArrayDims.
 *
 * The implementation (libzor_host) is a small in-process host used by the
 * test suites, benchmarks and fuzzers: real, column-major, zero-filled arrays
 * (numeric, logical, char, sparse double, cell and struct), a console the
 * tests can read, and errors that unwind to the caller.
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
/* An element of a logical array: one byte, 0 or 1. */
typedef bool mxLogical;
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
bool mxIsStruct(const mxArray *pa);
bool mxIsCell(const mxArray *pa);
bool mxIsLogical(const mxArray *pa);
bool mxIsChar(const mxArray *pa);
bool mxIsDouble(const mxArray *pa);
bool mxIsEmpty(const mxArray *pa);
mxLogical *mxGetLogicals(const mxArray *pa);
mxChar *mxGetChars(const mxArray *pa);

/* Sparse double matrices (compressed columns): nzmax values (mxGetPr) and
 * their rows (mxGetIr), and n + 1 column starts (mxGetJc). */
mwIndex *mxGetIr(const mxArray *pa);
mwIndex *mxGetJc(const mxArray *pa);
mwSize mxGetNzmax(const mxArray *pa);

/* Cells and structs own the arrays set into them: destroying the container
 * destroys them. An element or field never set is NULL (read as []).
 * Setting a slot does not destroy the array it held before. */
mxArray *mxGetCell(const mxArray *pa, mwIndex i);
void mxSetCell(mxArray *pa, mwIndex i, mxArray *value);
int mxGetNumberOfFields(const mxArray *pa);
const char *mxGetFieldNameByNumber(const mxArray *pa, int n);
/* The number of field `name`, or -1. */
int mxGetFieldNumber(const mxArray *pa, const char *name);
mxArray *mxGetField(const mxArray *pa, mwIndex i, const char *name);
mxArray *mxGetFieldByNumber(const mxArray *pa, mwIndex i, int n);
void mxSetField(mxArray *pa, mwIndex i, const char *name, mxArray *value);
void mxSetFieldByNumber(mxArray *pa, mwIndex i, int n, mxArray *value);

/* Creation: every new array is real (or as asked) and all zeros. */
mxArray *mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity flag);
mxArray *mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID classid, mxComplexity flag);
mxArray *mxCreateNumericArray(mwSize ndim, const mwSize *dims, mxClassID classid,
                              mxComplexity flag);
mxArray *mxCreateString(const char *str);
mxArray *mxCreateLogicalArray(mwSize ndim, const mwSize *dims);
mxArray *mxCreateCharArray(mwSize ndim, const mwSize *dims);
mxArray *mxCreateCellArray(mwSize ndim, const mwSize *dims);
mxArray *mxCreateStructArray(mwSize ndim, const mwSize *dims, int nfields, const char **fieldnames);
/* An m x n sparse double matrix with room for nzmax values (at least one),
 * all columns empty. */
mxArray *mxCreateSparse(mwSize m, mwSize n, mwSize nzmax, mxComplexity flag);
void mxDestroyArray(mxArray *pa);

/* Console and errors. mexErrMsgIdAndTxt does not return: it unwinds to the
 * host, which destroys the outputs already assigned. */
int mexPrintf(const char *fmt, ...);
#ifdef __cplusplus
[[noreturn]]
#endif
void mexErrMsgIdAndTxt(const char *id, const char *fmt, ...);

/* A function of the host called from a MEX file: NULL when it ran (its
 * outputs in plhs, the caller's to destroy), else an array that says why
 * (the caller's too). This host has one function: mtimes, the product of
 * two real double matrices. */
mxArray *mexCallMATLABWithTrap(int nlhs, mxArray *plhs[], int nrhs, mxArray *prhs[], const char *name);

/* The module's entry point, called by the host. */
void mexFunction(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]);

#ifdef __cplusplus
}
#endif

#endif
