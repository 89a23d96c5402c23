// fiff_engine as a MEX function (what MATLAB runs; the oct-file,
// engine/fiff_engine_oct.cpp, is what Octave runs): the host's mxArrays
// wrapped for the engine's call layer (engine/zor_call.h), which checks the
// call and answers it. The layer builds every engine value whole and checks
// it before the first mxArray is made. No C++ object is alive when the error
// is raised (the hosts may unwind without running destructors).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "mex.h"
#include "zor_call.h"

namespace {

// An argument; a null array (a struct field never set) reads as [].
class MexArg final : public ZorArg {
   public:
    MexArg(const mxArray *a, std::deque<MexArg> *pool) : a_(a), pool_(pool) {}
    ZorClass cls() const override {
        if (!a_) return ZorClass::kDouble;
        switch (mxGetClassID(a_)) {
            case mxDOUBLE_CLASS: return ZorClass::kDouble;
            case mxSINGLE_CLASS: return ZorClass::kSingle;
            case mxUINT8_CLASS: return ZorClass::kUint8;
            case mxCHAR_CLASS: return ZorClass::kChar;
            case mxLOGICAL_CLASS: return ZorClass::kLogical;
            case mxCELL_CLASS: return ZorClass::kCell;
            case mxSTRUCT_CLASS: return ZorClass::kStruct;
            default: return ZorClass::kOther;
        }
    }
    bool complex() const override { return a_ && mxIsComplex(a_); }
    bool sparse() const override { return a_ && mxIsSparse(a_); }
    int ndims() const override { return a_ ? static_cast<int>(mxGetNumberOfDimensions(a_)) : 2; }
    int64_t dim(int k) const override {
        if (!a_) return k < 2 ? 0 : 1;
        return k < ndims() ? static_cast<int64_t>(mxGetDimensions(a_)[k]) : 1;
    }
    int64_t numel() const override { return a_ ? static_cast<int64_t>(mxGetNumberOfElements(a_)) : 0; }
    const void *data() const override { return a_ ? mxGetData(a_) : nullptr; }
    // UTF-8 (mxChar is a byte in Octave, a UTF-16 code unit in MATLAB).
    std::string chars() const override {
        const size_t n = static_cast<size_t>(numel());
        std::string s;
        if (n == 0) return s;
        if (sizeof(mxChar) == 1) return std::string(static_cast<const char *>(mxGetData(a_)), n);
        const auto *u = static_cast<const char16_t *>(mxGetData(a_));
        for (size_t i = 0; i < n; ++i) {
            uint32_t c = u[i];
            if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && u[i + 1] >= 0xDC00 && u[i + 1] < 0xE000)
                c = 0x10000 + ((c - 0xD800) << 10) + (u[++i] - 0xDC00);
            if (c < 0x80) {
                s += static_cast<char>(c);
            } else if (c < 0x800) {
                s += static_cast<char>(0xC0 | (c >> 6));
                s += static_cast<char>(0x80 | (c & 0x3F));
            } else if (c < 0x10000) {
                s += static_cast<char>(0xE0 | (c >> 12));
                s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                s += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                s += static_cast<char>(0xF0 | (c >> 18));
                s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
                s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                s += static_cast<char>(0x80 | (c & 0x3F));
            }
        }
        return s;
    }
    const ZorArg *field(const char *name, int64_t k) const override {
        if (!has_field(name) || k < 0 || k >= numel()) return nullptr;
        pool_->emplace_back(mxGetField(a_, static_cast<mwIndex>(k), name), pool_);
        return &pool_->back();
    }
    bool has_field(const char *name) const override { return a_ && mxIsStruct(a_) && mxGetFieldNumber(a_, name) >= 0; }
    // A double sparse matrix's arrays as the host holds them where its
    // indices are 64-bit (mwIndex, size_t, is the unsigned counterpart of
    // int64_t), copied where they are not (-compatibleArrayDims); a logical
    // one's values as doubles.
    bool sparse_entries(ZorSparse *s) const override {
        if (!a_ || !mxIsSparse(a_) || mxIsComplex(a_)) return false;
        const size_t cols = mxGetN(a_);
        const mwIndex *ir = mxGetIr(a_), *jc = mxGetJc(a_);
        s->nnz = static_cast<int64_t>(jc[cols]);
        if constexpr (sizeof(mwIndex) == sizeof(int64_t)) {
            s->rows = reinterpret_cast<const int64_t *>(ir);
            s->starts = reinterpret_cast<const int64_t *>(jc);
        } else {
            s->own_rows.assign(ir, ir + s->nnz);
            s->own_starts.assign(jc, jc + cols + 1);
            s->rows = s->own_rows.data();
            s->starts = s->own_starts.data();
        }
        if (mxIsLogical(a_)) {
            const mxLogical *l = static_cast<const mxLogical *>(mxGetData(a_));
            s->own_values.resize(static_cast<size_t>(s->nnz));
            for (int64_t p = 0; p < s->nnz; ++p) s->own_values[static_cast<size_t>(p)] = l[p] ? 1.0 : 0.0;
            s->values = s->own_values.data();
        } else {
            s->values = static_cast<const double *>(mxGetData(a_));
        }
        return true;
    }
    const ZorArg *cell(int64_t k) const override {
        if (!a_ || !mxIsCell(a_) || k < 0 || k >= numel()) return nullptr;
        pool_->emplace_back(mxGetCell(a_, static_cast<mwIndex>(k)), pool_);
        return &pool_->back();
    }
    // The numeric classes: double, single and the integers (MATLAB numbers
    // them from double to uint64).
    bool numeric() const override {
        if (!a_) return true;
        const mxClassID c = mxGetClassID(a_);
        return c >= mxDOUBLE_CLASS && c <= mxUINT64_CLASS;
    }
    // The real parts, converted from the array's own class.
    std::vector<double> values() const override {
        std::vector<double> out;
        if (!a_ || !(numeric() || mxIsLogical(a_))) return out;
        const size_t n = mxGetNumberOfElements(a_);
        if (n == 0) return out;
        if (mxIsSparse(a_)) {   // a double or logical sparse array, made full
            out.assign(n, 0.0);
            const mwIndex *ir = mxGetIr(a_), *jc = mxGetJc(a_);
            const size_t rows = mxGetM(a_), cols = mxGetN(a_);
            const bool logical = mxIsLogical(a_);
            for (size_t j = 0; j < cols; ++j)
                for (mwIndex p = jc[j]; p < jc[j + 1]; ++p)
                    out[j * rows + ir[p]] = logical ? (static_cast<const mxLogical *>(mxGetData(a_))[p] ? 1.0 : 0.0)
                                                    : static_cast<const double *>(mxGetData(a_))[p];
            return out;
        }
        out.resize(n);
        const void *d = mxGetData(a_);
        auto copy = [&](const auto *p) {
            for (size_t i = 0; i < n; ++i) out[i] = static_cast<double>(p[i]);
        };
        switch (mxGetClassID(a_)) {
            case mxDOUBLE_CLASS: copy(static_cast<const double *>(d)); break;
            case mxSINGLE_CLASS: copy(static_cast<const float *>(d)); break;
            case mxINT8_CLASS: copy(static_cast<const int8_t *>(d)); break;
            case mxUINT8_CLASS: copy(static_cast<const uint8_t *>(d)); break;
            case mxINT16_CLASS: copy(static_cast<const int16_t *>(d)); break;
            case mxUINT16_CLASS: copy(static_cast<const uint16_t *>(d)); break;
            case mxINT32_CLASS: copy(static_cast<const int32_t *>(d)); break;
            case mxUINT32_CLASS: copy(static_cast<const uint32_t *>(d)); break;
            case mxINT64_CLASS: copy(static_cast<const int64_t *>(d)); break;
            case mxUINT64_CLASS: copy(static_cast<const uint64_t *>(d)); break;
            case mxLOGICAL_CLASS:
                for (size_t i = 0; i < n; ++i) out[i] = static_cast<const mxLogical *>(d)[i] ? 1.0 : 0.0;
                break;
            default: out.clear(); break;
        }
        return out;
    }

    const mxArray *array() const { return a_; }

   private:
    const mxArray *a_;
    std::deque<MexArg> *pool_;
};

// The arguments, wrapped when the layer first asks (inside its call, where
// an allocation that fails is its error).
class MexArgs final : public ZorArgs {
   public:
    MexArgs(int nrhs, const mxArray *prhs[]) : nrhs_(nrhs), prhs_(prhs) {}
    int count() const override { return nrhs_; }
    const ZorArg &at(int k) const override {
        if (pool_.empty())
            for (int j = 0; j < nrhs_; ++j) pool_.emplace_back(prhs_[j], &pool_);
        return pool_[static_cast<size_t>(k)];
    }

    // The host's own product (mtimes, its BLAS) of copies of A's rows and
    // of B, trapped so that a failure is a false, not an error raised past
    // the layer.
    bool product(const ZorArg &A, int64_t r0, int64_t nr, const double *B, int64_t n, double *C) const override;

   private:
    int nrhs_;
    const mxArray **prhs_;
    mutable std::deque<MexArg> pool_;   // the arguments first, then the fields asked for
};

mxArray *made(mxArray *a) {
    if (!a) throw std::bad_alloc();
    return a;
}

bool MexArgs::product(const ZorArg &A, int64_t r0, int64_t nr, const double *B, int64_t n, double *C) const {
    const auto *a = dynamic_cast<const MexArg *>(&A);
    const int64_t m = A.dim(0), k = A.dim(1);
    if (!a || !a->array() || mxGetClassID(a->array()) != mxDOUBLE_CLASS || r0 < 0 || nr < 1 || r0 > m - nr || n < 0)
        return false;
    mxArray *rows = made(mxCreateDoubleMatrix(static_cast<mwSize>(nr), static_cast<mwSize>(k), mxREAL));
    const double *from = static_cast<const double *>(mxGetData(a->array()));
    double *to = static_cast<double *>(mxGetData(rows));
    for (int64_t j = 0; j < k; ++j) std::memcpy(to + j * nr, from + j * m + r0, sizeof(double) * static_cast<size_t>(nr));
    mxArray *b = mxCreateDoubleMatrix(static_cast<mwSize>(k), static_cast<mwSize>(n), mxREAL);
    if (!b) {
        mxDestroyArray(rows);
        throw std::bad_alloc();
    }
    if (k * n > 0) std::memcpy(mxGetData(b), B, sizeof(double) * static_cast<size_t>(k * n));
    mxArray *in[2] = {rows, b};
    mxArray *out[1] = {nullptr};
    mxArray *fault = mexCallMATLABWithTrap(1, out, 2, in, "mtimes");
    mxDestroyArray(rows);
    mxDestroyArray(b);
    const bool ok = !fault && out[0] && mxGetClassID(out[0]) == mxDOUBLE_CLASS && !mxIsComplex(out[0]) &&
                    !mxIsSparse(out[0]) && mxGetNumberOfDimensions(out[0]) == 2 &&
                    static_cast<int64_t>(mxGetM(out[0])) == nr && static_cast<int64_t>(mxGetN(out[0])) == n;
    if (ok && nr * n > 0) std::memcpy(C, mxGetData(out[0]), sizeof(double) * static_cast<size_t>(nr * n));
    if (fault) mxDestroyArray(fault);
    if (out[0]) mxDestroyArray(out[0]);
    return ok;
}

// A 0 x 0 double: left unset in a cell or struct, which the hosts read as [].
bool is_unset(const ZorValue &v) {
    return v.kind == ZorValue::kDouble && v.dims.size() == 2 && v.dims[0] == 0 && v.dims[1] == 0;
}

mxArray *to_mx(const ZorValue &v);

// Element k of a cell or struct, destroying the container when it fails.
void set_inside(mxArray *a, const ZorValue &x, mwIndex e, int j, bool cell) {
    if (is_unset(x)) return;
    mxArray *m;
    try {
        m = to_mx(x);
    } catch (...) {
        mxDestroyArray(a);
        throw;
    }
    if (cell) mxSetCell(a, e, m);
    else mxSetFieldByNumber(a, e, j, m);
}

// An engine value as the mxArray of the same shape (the layer checked that
// every size fits the host).
mxArray *to_mx(const ZorValue &v) {
    mwSize d[3] = {1, 1, 1};
    const mwSize nd = static_cast<mwSize>(v.dims.size());
    for (size_t k = 0; k < v.dims.size(); ++k) d[k] = static_cast<mwSize>(v.dims[k]);
    const size_t n = static_cast<size_t>(v.numel());
    switch (v.kind) {
        case ZorValue::kDouble: {
            mxArray *a = made(mxCreateNumericArray(nd, d, mxDOUBLE_CLASS, mxREAL));
            double *p = static_cast<double *>(mxGetData(a));
            if (v.num.empty()) {
                if (n == 1) p[0] = v.one;
            } else {
                std::memcpy(p, v.num.data(), sizeof(double) * std::min(n, v.num.size()));
            }
            return a;
        }
        case ZorValue::kLogical: {
            mxArray *a = made(mxCreateLogicalArray(nd, d));
            mxLogical *p = static_cast<mxLogical *>(mxGetData(a));
            if (v.num.empty()) {
                if (n == 1) p[0] = v.one != 0;
            } else {
                for (size_t k = 0; k < n && k < v.num.size(); ++k) p[k] = v.num[k] != 0;
            }
            return a;
        }
        case ZorValue::kChar: {
            // FIFF text is Latin-1: each byte is one character.
            mxArray *a = made(mxCreateCharArray(nd, d));
            const size_t m = std::min(n, v.text.size());
            if (sizeof(mxChar) == 1) {
                if (m) std::memcpy(mxGetData(a), v.text.data(), m);
            } else {
                mxChar *p = static_cast<mxChar *>(mxGetData(a));
                for (size_t k = 0; k < m; ++k) p[k] = static_cast<mxChar>(static_cast<unsigned char>(v.text[k]));
            }
            return a;
        }
        case ZorValue::kSingle: {
            // MATLAB's arrays own memory of its own allocator: the block is
            // copied.
            mxArray *a = made(mxCreateNumericArray(nd, d, mxSINGLE_CLASS, mxREAL));
            const size_t m = v.flt ? std::min(n, v.flt->size()) : 0;
            if (m) std::memcpy(mxGetData(a), v.flt->data(), sizeof(float) * m);
            return a;
        }
        case ZorValue::kUint8: {
            mxArray *a = made(mxCreateNumericArray(nd, d, mxUINT8_CLASS, mxREAL));
            const size_t m = std::min(n, v.bytes.size());
            if (m) std::memcpy(mxGetData(a), v.bytes.data(), m);
            return a;
        }
        case ZorValue::kCell: {
            mxArray *a = made(mxCreateCellArray(nd, d));
            for (size_t k = 0; k < n && k < v.elems.size(); ++k) set_inside(a, v.elems[k], static_cast<mwIndex>(k), 0, true);
            return a;
        }
        case ZorValue::kStruct: {
            const size_t nf = v.fields.size();
            std::vector<const char *> names(nf);
            for (size_t j = 0; j < nf; ++j) names[j] = v.fields[j].c_str();
            mxArray *a = made(mxCreateStructArray(nd, d, static_cast<int>(nf), nf ? names.data() : nullptr));
            for (size_t e = 0; e < n; ++e)
                for (size_t j = 0; j < nf && e * nf + j < v.elems.size(); ++j)
                    set_inside(a, v.elems[e * nf + j], static_cast<mwIndex>(e), static_cast<int>(j), false);
            return a;
        }
        case ZorValue::kSparse: {
            const mwSize rows = d[0], cols = d[1];
            // Only entries whose column starts are in order and whose rows
            // lie inside the matrix are copied.
            const bool ok = v.jc.size() == static_cast<size_t>(cols) + 1 && v.ir.size() == v.num.size() &&
                            v.jc[0] == 0 && v.jc.back() == static_cast<int64_t>(v.num.size());
            const size_t nz = ok ? v.num.size() : 0;
            mxArray *a = made(mxCreateSparse(rows, cols, static_cast<mwSize>(nz), mxREAL));
            if (!ok) return a;
            double *pr = mxGetPr(a);
            mwIndex *ir = mxGetIr(a), *jc = mxGetJc(a);
            for (size_t k = 0; k < nz; ++k) {
                pr[k] = v.num[k];
                ir[k] = static_cast<mwIndex>(v.ir[k] >= 0 && v.ir[k] < rows ? v.ir[k] : 0);
            }
            for (size_t c = 0; c < v.jc.size(); ++c) jc[c] = static_cast<mwIndex>(v.jc[c]);
            return a;
        }
    }
    return made(mxCreateDoubleMatrix(0, 0, mxREAL));
}

class MexOutputs final : public ZorOutputs {
   public:
    MexOutputs(int nlhs, mxArray *plhs[]) : ZorOutputs(nlhs), plhs_(plhs) {}
    // Sizes are 32-bit in a MEX file built with -compatibleArrayDims.
    int64_t max_elements() const override { return INT32_MAX; }
    bool filled(int k) const override { return plhs_[k] != nullptr; }
    void discard() override {
        for (int k = 0; k < slots(); ++k) put(k, nullptr);
    }

   protected:
    double *make_doubles(int k, const int64_t *dims, int nd) override {
        mwSize d[3] = {1, 1, 1};
        for (int j = 0; j < nd && j < 3; ++j) d[j] = static_cast<mwSize>(dims[j]);
        put(k, made(mxCreateNumericArray(static_cast<mwSize>(nd), d, mxDOUBLE_CLASS, mxREAL)));
        return static_cast<double *>(mxGetData(plhs_[k]));
    }
    uint8_t *make_bytes(int k, int64_t rows, int64_t cols) override {
        put(k, made(mxCreateNumericMatrix(static_cast<mwSize>(rows), static_cast<mwSize>(cols), mxUINT8_CLASS, mxREAL)));
        return static_cast<uint8_t *>(mxGetData(plhs_[k]));
    }
    float *make_singles(int k, const int64_t *dims, int nd) override {
        mwSize d[3] = {1, 1, 1};
        for (int j = 0; j < nd && j < 3; ++j) d[j] = static_cast<mwSize>(dims[j]);
        put(k, made(mxCreateNumericArray(static_cast<mwSize>(nd), d, mxSINGLE_CLASS, mxREAL)));
        return static_cast<float *>(mxGetData(plhs_[k]));
    }
    void make_value(int k, const ZorValue &v) override { put(k, to_mx(v)); }

   private:
    void put(int k, mxArray *a) {
        if (plhs_[k]) mxDestroyArray(plhs_[k]);
        plhs_[k] = a;
    }
    mxArray **plhs_;
};

char g_id[64];
char g_message[1024];

// Runs the call; false when it failed (g_id and g_message say why), with
// every C++ object of the call already destroyed.
bool run(int nlhs, mxArray *plhs[], int nrhs, const mxArray *prhs[]) {
    MexArgs args(nrhs, prhs);
    MexOutputs out(nlhs, plhs);
    ZorCallError err;
    if (zor_Call(args, out, &err)) return true;
    std::snprintf(g_id, sizeof g_id, "%s", err.id.c_str());
    std::snprintf(g_message, sizeof g_message, "%s", err.message.c_str());
    return false;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void mexFunction(int nlhs, mxArray *plhs[],
                                                                 int nrhs, const mxArray *prhs[]) {
    if (!run(nlhs, plhs, nrhs, prhs)) mexErrMsgIdAndTxt(g_id, "%s", g_message);
}
