// Colour-data blending (command 23), vertex blending (command 25) and the mesh
// inside/outside stub (command 24).
//
// Images and point arrays are d0 x d1 x 3 in column-major order: three planes
// of P = d0 * d1 elements, element e of plane k at k*P + e. The caller (the
// handler) guarantees 3*P fits in 32 bits and that every array holds the
// elements read or written.
#ifndef ZOR_BLEND_H
#define ZOR_BLEND_H

#include <cstdint>

// The integer weights of command 23: trunc(coef * 100) each, and their sum.
// The sum is formed in 64 bits so that saturated weights cannot overflow.
struct ZorCdataWeights {
    int32_t w1, w2;
    int64_t sum;
};
ZorCdataWeights zor_CdataWeights(double coef1, double coef2);

// The fill value of a black base pixel: 255 when color truncates to 1, else 0.
unsigned char zor_CdataFill(double color);

// True when some pixel of the P pixels has colour (a nonzero value in one of
// its three planes) in both images: the pixels that are blended.
bool zor_CdataAnyBlended(const unsigned char *cdata1, const unsigned char *cdata2, int32_t P);

// Command 23. Pixel by pixel: black in cdata1 gives the fill colour; coloured
// in cdata1 and black in cdata2 keeps cdata1; coloured in both gives
// (a*w1 + b*w2) / (w1 + w2) per plane, truncated toward zero, low 8 bits kept.
// dims holds d0, d1 (at least); d0 or d1 of 0 or less writes nothing. A zero
// weight sum gives 0 for blended planes (the handler rejects such calls).
void zor_UnionCdata(const unsigned char *cdata1, const unsigned char *cdata2, double coef1,
                    double coef2, double color, const int *dims, unsigned char *out);

// Command 25. Each point e with index t = idx[e] >= 1 becomes
// x*point + (1 - x)*row(t) of the K x 3 target table; other points are copied.
// dims holds d0, d1 of the point array, tdims holds K. Every index must be at
// most K (the handler checks it). The weighted table (1 - x)*T is computed
// once; if it cannot be allocated each product is formed where it is used,
// with the same result.
void zor_VolTopo(const double *points, const int *dims, const int32_t *idx, double x,
                 const double *table, const int *tdims, double *out);

// The first element e (0-based) of idx[0 .. P-1] above K, or -1 when none is.
int64_t zor_VolTopoIndexAbove(const int32_t *idx, int32_t P, int32_t K);

// Command 24: returns at once; out (M x 1) keeps its zeros.
void zor_MeshInOut(const int32_t *faces, const int *face_dims, const double *vertices,
                   int nvertices, const double *points, int npoints, double *out);

#endif
