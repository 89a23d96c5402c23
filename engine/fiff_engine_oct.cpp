// fiff_engine for GNU Octave, as an oct-file: Octave's values wrapped for
// the engine's call layer (engine/zor_call.h, whose source lists the call
// forms), which checks the call and answers it. Octave copies every array a
// MEX function returns; an oct-file hands over the array it made, so the
// layer writes the calibrated samples straight into the array the caller
// gets, and a whole-recording read needs its result's memory once, not
// twice.
#include <octave/oct.h>
#include <octave/f77-fcn.h>
#include <octave/lo-blas-proto.h>

#include <cstring>
#include <algorithm>
#include <cmath>
#include <limits>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zor_call.h"

namespace {

class OctArg final : public ZorArg {
   public:
    OctArg(const octave_value &v, std::deque<OctArg> *pool) : v_(v), pool_(pool) {}
    ZorClass cls() const override {
        if (v_.is_double_type()) return ZorClass::kDouble;
        if (v_.is_single_type()) return ZorClass::kSingle;
        if (v_.is_uint8_type()) return ZorClass::kUint8;
        if (v_.is_string()) return ZorClass::kChar;
        if (v_.islogical()) return ZorClass::kLogical;
        if (v_.iscell()) return ZorClass::kCell;
        if (v_.isstruct()) return ZorClass::kStruct;
        return ZorClass::kOther;
    }
    bool complex() const override { return v_.iscomplex(); }
    bool sparse() const override { return v_.issparse(); }
    int ndims() const override { return v_.ndims(); }
    int64_t dim(int k) const override { return k < v_.ndims() ? static_cast<int64_t>(v_.dims()(k)) : 1; }
    int64_t numel() const override { return static_cast<int64_t>(v_.numel()); }
    // The value's own buffer (Octave shares it with the array kept here; a
    // scalar gets one of its own), the same pointer at every ask.
    const void *data() const override {
        if (!held_) {
            held_ = true;
            if (v_.iscomplex() || v_.issparse()) return data_;
            switch (cls()) {
                case ZorClass::kDouble:
                    d_ = v_.array_value();
                    data_ = d_.data();
                    break;
                case ZorClass::kSingle:
                    f_ = v_.float_array_value();
                    data_ = f_.data();
                    break;
                case ZorClass::kUint8:
                    u_ = v_.uint8_array_value();
                    data_ = u_.data();
                    break;
                default:
                    break;
            }
        }
        return data_;
    }
    std::string chars() const override {
        const charNDArray c = v_.char_array_value();
        return std::string(c.data(), static_cast<size_t>(c.numel()));
    }
    // A struct's fields and a cell's elements are taken from the host once
    // per argument (its map or cell kept here), so that reading every field
    // of hundreds of channels does not copy the map each time.
    const ZorArg *field(const char *name, int64_t k) const override {
        if (!v_.isstruct() || k < 0 || k >= numel()) return nullptr;
        const octave_map &m = map();
        const octave_map::const_iterator f = m.seek(name);
        if (f == m.end()) return nullptr;
        pool_->emplace_back(m.contents(f)(static_cast<octave_idx_type>(k)), pool_);
        return &pool_->back();
    }
    bool has_field(const char *name) const override { return v_.isstruct() && map().isfield(name); }
    // The field of every element straight from the map's cell: a scalar
    // by the host's own conversion, no array made.
    bool field_numbers(const char *name, int64_t width, std::vector<double> *out,
                       std::vector<char> *ok) const override {
        if (!v_.isstruct() || width < 0) return false;
        const octave_map &m = map();
        const octave_map::const_iterator f = m.seek(name);
        if (f == m.end()) return false;
        const Cell &c = m.contents(f);
        const int64_t n = numel();
        out->assign(static_cast<size_t>(n * width), NAN);
        ok->assign(static_cast<size_t>(n), 0);
        for (int64_t k = 0; k < n; ++k) {
            const octave_value &e = c(static_cast<octave_idx_type>(k));
            if (!e.isnumeric() || e.iscomplex() || static_cast<int64_t>(e.numel()) != width) continue;
            double *to = out->data() + k * width;
            if (width == 1) {
                *to = e.double_value();
            } else {
                const NDArray a = e.array_value();
                std::copy(a.data(), a.data() + width, to);
            }
            (*ok)[static_cast<size_t>(k)] = 1;
        }
        return true;
    }
    // A double sparse matrix's arrays as the host holds them (its indices
    // are 64-bit); a logical one's values as doubles.
    bool sparse_entries(ZorSparse *s) const override {
        if (!v_.issparse() || v_.iscomplex()) return false;
        static_assert(sizeof(octave_idx_type) == sizeof(int64_t), "Octave's indices are 64-bit");
        if (v_.islogical()) {
            const SparseBoolMatrix m = v_.sparse_bool_matrix_value();
            const octave_idx_type nz = m.nnz();
            s->own_rows.assign(m.ridx(), m.ridx() + nz);
            s->own_starts.assign(m.cidx(), m.cidx() + m.cols() + 1);
            s->own_values.resize(static_cast<size_t>(nz));
            for (octave_idx_type i = 0; i < nz; ++i) s->own_values[static_cast<size_t>(i)] = m.data(i) ? 1.0 : 0.0;
            s->values = s->own_values.data();
            s->rows = s->own_rows.data();
            s->starts = s->own_starts.data();
            s->nnz = static_cast<int64_t>(nz);
            return true;
        }
        sparse_ = v_.sparse_matrix_value();   // kept: the pointers are into its arrays
        const SparseMatrix &m = sparse_;
        s->values = m.data();
        s->rows = reinterpret_cast<const int64_t *>(m.ridx());
        s->starts = reinterpret_cast<const int64_t *>(m.cidx());
        s->nnz = static_cast<int64_t>(m.nnz());
        return true;
    }
    // Every cell's numbers straight from the host's cell: a double array's
    // own buffer read in place (mex_get_data: no array handle made, which
    // for tens of thousands of short lists is most of the cost), no
    // wrapper made for a cell; a range or another class converted.
    bool cell_numbers(const std::function<void(int64_t, const double *, int64_t)> &visit) const override {
        if (!v_.iscell()) return false;
        if (!have_cell_) {
            cell_ = v_.cell_value();
            have_cell_ = true;
        }
        const Cell &c = cell_;
        const int64_t n = numel();
        for (int64_t k = 0; k < n; ++k) {
            const octave_value &e = c(static_cast<octave_idx_type>(k));
            if (!e.isnumeric() || e.iscomplex() || e.issparse()) {
                visit(k, nullptr, -1);
                continue;
            }
            const void *own = e.is_double_type() ? e.mex_get_data() : nullptr;
            if (own) {
                visit(k, static_cast<const double *>(own), static_cast<int64_t>(e.numel()));
            } else {
                const NDArray a = e.array_value();
                visit(k, a.data(), static_cast<int64_t>(a.numel()));
            }
        }
        return true;
    }
    const ZorArg *cell(int64_t k) const override {
        if (!v_.iscell() || k < 0 || k >= numel()) return nullptr;
        if (!have_cell_) {
            cell_ = v_.cell_value();
            have_cell_ = true;
        }
        const Cell &elems = cell_;   // const: no copy of the shared array
        pool_->emplace_back(elems(static_cast<octave_idx_type>(k)), pool_);
        return &pool_->back();
    }
    bool numeric() const override { return v_.isnumeric(); }
    std::vector<double> values() const override {
        if (!v_.isnumeric() && !v_.islogical()) return {};
        const NDArray a = v_.iscomplex() ? NDArray(real(v_.complex_array_value())) : v_.array_value();
        return std::vector<double>(a.data(), a.data() + a.numel());
    }

   private:
    const octave_map &map() const {
        if (!have_map_) {
            map_ = v_.map_value();
            have_map_ = true;
        }
        return map_;
    }

    octave_value v_;
    std::deque<OctArg> *pool_;
    mutable octave_map map_;
    mutable bool have_map_ = false;
    mutable Cell cell_;
    mutable bool have_cell_ = false;
    mutable NDArray d_;
    mutable FloatNDArray f_;
    mutable uint8NDArray u_;
    mutable SparseMatrix sparse_;
    mutable bool held_ = false;
    mutable const void *data_ = nullptr;
};

class OctArgs final : public ZorArgs {
   public:
    explicit OctArgs(const octave_value_list &args) : args_(args) {}
    int count() const override { return args_.length(); }
    const ZorArg &at(int k) const override {
        if (pool_.empty())
            for (int j = 0; j < args_.length(); ++j) pool_.emplace_back(args_(j), &pool_);
        return pool_[static_cast<size_t>(k)];
    }

    // Octave's own product of double matrices: its BLAS's dgemm, called as
    // Octave calls it.
    bool product(const ZorArg &A, int64_t r0, int64_t nr, const double *B, int64_t n, double *C) const override {
        const int64_t m = A.dim(0), k = A.dim(1);
        const int64_t most = std::numeric_limits<F77_INT>::max();
        const auto *a = static_cast<const double *>(A.data());
        if (!a || r0 < 0 || nr < 1 || r0 > m - nr || k < 1 || n < 1 || m > most || k > most || n > most) return false;
        const F77_INT fm = static_cast<F77_INT>(m), fr = static_cast<F77_INT>(nr), fn = static_cast<F77_INT>(n),
                      fk = static_cast<F77_INT>(k);
        const double one = 1.0, zero = 0.0;
        F77_XFCN(dgemm, DGEMM, (F77_CONST_CHAR_ARG2("N", 1), F77_CONST_CHAR_ARG2("N", 1), fr, fn, fk, one, a + r0, fm,
                                B, fk, zero, C, fr F77_CHAR_ARG_LEN(1) F77_CHAR_ARG_LEN(1)));
        return true;
    }

   private:
    const octave_value_list &args_;
    mutable std::deque<OctArg> pool_;   // the arguments first, then the fields asked for
};

// Arrays are made with memory from operator new that the array owns:
// Octave's own constructors would set every element first, a pass over the
// whole result that the layer then writes again.
template <typename T>
Array<T> uninitialised(const dim_vector &dv) {
    const size_t count = static_cast<size_t>(dv.safe_numel());   // the layer kept it in range
    return Array<T>(std::allocator<T>().allocate(count), dv);
}

// An engine value as the Octave value of the same shape.
octave_value to_octave(const ZorValue &v) {
    // Scalars and text rows as the host makes them for its own literals.
    const bool one = v.numel() == 1 && v.dims.size() == 2;
    if (v.kind == ZorValue::kDouble && one) return octave_value(v.value());
    if (v.kind == ZorValue::kLogical && one) return octave_value(v.value() != 0);
    dim_vector dv;
    dv.resize(static_cast<int>(v.dims.size()));
    for (size_t k = 0; k < v.dims.size(); ++k) dv(static_cast<int>(k)) = static_cast<octave_idx_type>(v.dims[k]);
    switch (v.kind) {
        case ZorValue::kDouble: {
            if (v.num.size() != static_cast<size_t>(v.numel())) return octave_value(NDArray(dv));
            NDArray a(uninitialised<double>(dv));   // every element copied in
            if (!v.num.empty()) std::memcpy(a.fortran_vec(), v.num.data(), sizeof(double) * v.num.size());
            return octave_value(a);
        }
        case ZorValue::kLogical: {
            boolNDArray a(dv);
            bool *p = a.fortran_vec();
            for (size_t k = 0; k < v.num.size(); ++k) p[k] = v.num[k] != 0;
            return octave_value(a);
        }
        case ZorValue::kChar: {
            charNDArray a(dv);
            if (!v.text.empty()) std::memcpy(a.fortran_vec(), v.text.data(), v.text.size());
            return octave_value(a, '\'');
        }
        case ZorValue::kSingle: {
            // The value's only owner gives its block to the array; a shared
            // block is copied.
            const size_t n = static_cast<size_t>(v.numel());
            if (n == 0 || !v.flt || v.flt->size() != n) return octave_value(FloatNDArray(dv));
            if (v.flt.use_count() == 1) {
                Array<float> a(v.flt->data(), dv);   // the array owns the block from here on
                v.flt->take();
                return octave_value(FloatNDArray(a));
            }
            Array<float> a = uninitialised<float>(dv);
            std::memcpy(a.fortran_vec(), v.flt->data(), sizeof(float) * n);
            return octave_value(FloatNDArray(a));
        }
        case ZorValue::kUint8: {
            uint8NDArray a(dv);
            if (!v.bytes.empty()) std::memcpy(a.fortran_vec(), v.bytes.data(), v.bytes.size());
            return octave_value(a);
        }
        case ZorValue::kCell: {
            Cell c(dv);
            for (size_t k = 0; k < v.elems.size(); ++k) c(static_cast<octave_idx_type>(k)) = to_octave(v.elems[k]);
            return octave_value(c);
        }
        case ZorValue::kStruct: {
            octave_map m(dv);
            const size_t nf = v.fields.size(), n = static_cast<size_t>(v.numel());
            for (size_t j = 0; j < nf; ++j) {
                Cell c(dv);
                for (size_t e = 0; e < n; ++e) c(static_cast<octave_idx_type>(e)) = to_octave(v.elems[e * nf + j]);
                m.setfield(v.fields[j], c);
            }
            return octave_value(m);
        }
        case ZorValue::kSparse: {
            const octave_idx_type nz = static_cast<octave_idx_type>(v.num.size());
            SparseMatrix S(static_cast<octave_idx_type>(v.dims[0]), static_cast<octave_idx_type>(v.dims[1]), nz);
            for (octave_idx_type k = 0; k < nz; ++k) {
                S.xridx(k) = static_cast<octave_idx_type>(v.ir[static_cast<size_t>(k)]);
                S.xdata(k) = v.num[static_cast<size_t>(k)];
            }
            for (size_t c = 0; c < v.jc.size(); ++c) S.xcidx(static_cast<octave_idx_type>(c)) = static_cast<octave_idx_type>(v.jc[c]);
            return octave_value(S);
        }
    }
    return octave_value(Matrix());
}

// The outputs, kept as the arrays the layer writes into until the call is
// done (an octave_value made of a 1 x 1 array holds a copy of it).
class OctOutputs final : public ZorOutputs {
   public:
    explicit OctOutputs(int nargout) : ZorOutputs(nargout), slots_(static_cast<size_t>(slots())) {}
    int64_t max_elements() const override { return static_cast<int64_t>(dim_vector::dim_max()); }
    bool filled(int k) const override { return slots_[static_cast<size_t>(k)].kind != kNone; }
    void discard() override {
        for (Slot &s : slots_) s = Slot();
    }
    octave_value_list result() const {
        octave_value_list out;
        for (size_t k = 0; k < slots_.size(); ++k) {
            const Slot &s = slots_[k];
            const octave_idx_type i = static_cast<octave_idx_type>(k);
            if (s.kind == kDoubles) out(i) = s.d;
            else if (s.kind == kBytes) out(i) = s.b;
            else if (s.kind == kSingles) out(i) = s.f;
            else out(i) = s.v;
        }
        return out;
    }

   protected:
    double *make_doubles(int k, const int64_t *dims, int nd) override {
        Slot &s = fresh(k, kDoubles);
        s.d = NDArray(uninitialised<double>(dims_of(dims, nd)));
        return s.d.fortran_vec();
    }
    uint8_t *make_bytes(int k, int64_t rows, int64_t cols) override {
        const int64_t dims[2] = {rows, cols};
        Slot &s = fresh(k, kBytes);
        s.b = uint8NDArray(uninitialised<octave_uint8>(dims_of(dims, 2)));
        return reinterpret_cast<uint8_t *>(s.b.fortran_vec());
    }
    float *make_singles(int k, const int64_t *dims, int nd) override {
        Slot &s = fresh(k, kSingles);
        s.f = FloatNDArray(uninitialised<float>(dims_of(dims, nd)));
        return s.f.fortran_vec();
    }
    void make_value(int k, const ZorValue &v) override {
        octave_value x = to_octave(v);
        fresh(k, kValue).v = x;
    }

   private:
    enum Kind { kNone, kDoubles, kBytes, kSingles, kValue };
    struct Slot {
        Kind kind = kNone;
        NDArray d;
        uint8NDArray b;
        FloatNDArray f;
        octave_value v;
    };
    static dim_vector dims_of(const int64_t *dims, int nd) {
        dim_vector dv;
        dv.resize(nd);
        for (int j = 0; j < nd; ++j) dv(j) = static_cast<octave_idx_type>(dims[j]);
        return dv;
    }
    Slot &fresh(int k, Kind kind) {
        Slot &s = slots_[static_cast<size_t>(k)];
        s = Slot();
        s.kind = kind;
        return s;
    }
    std::vector<Slot> slots_;
};

}  // namespace

DEFUN_DLD(fiff_engine, args, nargout,
          "-*- texinfo -*-\n"
          "@deftypefn {} {} fiff_engine (@var{op}, @dots{})\n"
"The toolbox's private raw-reading engine (scan, read, epochs, bytes), the block tree and measurement info (tree, info, kinds), opening and whole-file readers (open, load, check), source estimates (inverse) and the writers' encoder and file operations (encode, encode_epochs, link, sync).\n"
          "@end deftypefn")
{
    octave_value_list result;
    ZorCallError err;
    {
        OctArgs in(args);
        OctOutputs out(nargout);
        if (zor_Call(in, out, &err)) result = out.result();
    }
    if (!err.id.empty()) error_with_id(err.id.c_str(), "%s", err.message.c_str());
    return result;
}
