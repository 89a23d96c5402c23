// The parts of MNE's solution files that the forward and the inverse
// readers share (zor_read_forward.cpp, zor_read_inverse.cpp): named
// matrices, the light measurement info of the parent measurement and MRI
// blocks, the hemisphere ids MNE gives source spaces and how each source
// space comes into the solution's frame. Covariance blocks, which inverse
// operators hold too, are decoded by zor_cov_block (zor_read_cov.cpp).
//
// Faults are thrown through the Reader (a zor_decode::Thrown naming the
// file), which the registry turns into the reader's error.
#ifndef ZOR_MNE_PARTS_H
#define ZOR_MNE_PARTS_H

#include <cstdint>
#include <vector>

#include "zor_anat.h"
#include "zor_info_parts.h"
#include "zor_open.h"
#include "zor_tree.h"
#include "zor_value.h"

namespace zor_mne {

using zor_decode::Names;
using zor_decode::Reader;

// One dense matrix of a named-matrix block: its tag, its host shape and
// its element type, learnt from its trailer alone (a matrix of tens of
// megabytes left in the file is read once, by the host). The host shape
// is the stored shape turned round (rows = the stored columns), which the
// payload's row-major order gives in the host's column-major order with
// no reordering: a forward solution's channels x source components, an
// inverse operator's eigenleads as MNE turns them.
struct Matrix {
    int64_t tag = -1;
    int64_t rows = 0, cols = 0;
    int32_t et = 0;
    bool in_file = false;   // its payload is neither kept nor in memory
    Names names;            // the stored column names
    Names row_names;        // the stored row names
    bool none() const { return tag < 0 || rows * cols == 0; }
};

// The bytes of payloads: kept, in memory, or the end of one read from the
// file (a trailer), the file opened at the first such read.
class Trailers {
   public:
    explicit Trailers(Reader &R) : R_(R) {}
    // The last n bytes of tag i's payload (n at most its size).
    const uint8_t *tail(int64_t i, int64_t n);
    bool in_file(int64_t i) const { return R_.t().bpos[static_cast<size_t>(i)] < 0 && !R_.t().mem; }
    // The first n values of tag i's payload, big-endian floats (n * 4 at
    // most its size), into dst in the host's byte order, bit for bit: from
    // memory, or read from the file a slice at a time straight into dst's
    // place (the payload is never held whole beside its values).
    void floats(int64_t i, int64_t n, float *dst);

   private:
    Reader &R_;
    ZorSource src_;
    bool opened_ = false;
    std::vector<char> buf_;
};

// The named matrix of `kind` of block b (MNE's _read_named_matrix): in b
// itself when b is a named-matrix block, else in the first named-matrix
// child of b that holds one; none (tag -1) without it. Its stored
// dimensions must be 2 and agree with its row and column counts.
Matrix named(Reader &R, Trailers &T, int64_t b, int32_t kind);
// A named matrix held in memory, in its host shape (Matrix), as doubles.
ZorValue turned_values(Reader &R, const Matrix &m);
// A named matrix in its host shape (turned) or in its stored shape, in the
// class the file keeps: singles when stored as floats (as MNE keeps them,
// float32), doubles otherwise. A payload left in the file is read once,
// into the host's array.
ZorValue named_data(Reader &R, Trailers &T, const Matrix &m, bool turned);
// rows x cols column-major values decoded from element type et: singles
// when the file stores them as floats (each value exact), else as they are.
ZorValue kept_values(int32_t et, int64_t rows, int64_t cols, std::vector<double> v);

// The light measurement info of a forward or inverse solution (MNE's
// _read_forward_meas_info): the channels of the first parent measurement
// block, their bad channels and the transforms, the files the solution was
// computed from and the environment. The MRI-to-head transform is that of
// the parent-MRI block `mri`, which may be stored from head to MRI (*turn:
// the host inverts it).
ZorValue forward_meas_info(Reader &R, int64_t mri, bool *turn);

// MNE's hemisphere ids (find_source_space_hemi): 101 for a source space
// whose x coordinates (in its stored frame) sum below zero, else 102;
// summed in order, as the host sums them.
void src_hemispheres(ZorValue *src);
// How each source space comes into the frame `frame` of a solution
// (`what`, for the messages): 0 already in it, 1 moved by the MRI-to-head
// transform, -1 by its inverse. The frame must be head or MRI, and the
// spaces must have nsource points in use, each as many as it selects.
std::vector<double> src_moves(Reader &R, const ZorValue &src, double frame, double nsource, const char *what);

}  // namespace zor_mne

// The covariance block b as zor_read_cov returns it (zor_read_cov.cpp); a
// diagonal one as an n x n sparse diagonal matrix when sparse_diag, else
// full.
ZorValue zor_cov_block(zor_decode::Reader &R, int64_t b, bool sparse_diag);
// The first covariance block of `kind` inside `within` (-1: the file), or
// -1 (MNE's _read_cov).
int64_t zor_cov_find(zor_decode::Reader &R, int64_t within, double kind);

#endif
