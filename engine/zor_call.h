// The engine's call layer: everything fiff_engine does with a call, for
// every host. A gateway (engine/fiff_engine_oct.cpp for Octave,
// engine/fiff_engine_mex.cpp for MATLAB) only wraps its host's arrays in the
// two views below; the layer looks the operation up in its table, checks
// every argument, asks the gateway for each output array before a kernel
// writes into it, and reports every fault the same way for both hosts. The
// call forms are listed with the operation table in zor_call.cpp.
#ifndef ZOR_CALL_H
#define ZOR_CALL_H

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zor_value.h"

// The classes of host array the engine tells apart.
enum class ZorClass { kDouble, kSingle, kUint8, kChar, kLogical, kCell, kStruct, kOther };

// A real sparse matrix's stored entries, column by column (rows ascending):
// nnz values, their 0-based rows and the ncol + 1 column starts. The
// pointers point into the host's arrays where those hold these types (valid
// until the call returns), else into the vectors here.
struct ZorSparse {
    const double *values = nullptr;
    const int64_t *rows = nullptr, *starts = nullptr;
    int64_t nnz = 0;
    std::vector<double> own_values;
    std::vector<int64_t> own_rows, own_starts;
};

// One host argument as the gateway sees it. Everything it hands out (data,
// fields) stays valid until the call returns.
class ZorArg {
   public:
    virtual ~ZorArg() = default;
    virtual ZorClass cls() const = 0;
    virtual bool complex() const = 0;
    virtual bool sparse() const = 0;
    virtual int ndims() const = 0;               // 2 or more
    virtual int64_t dim(int k) const = 0;        // 1 past ndims()
    virtual int64_t numel() const = 0;
    // The elements, column-major (double, single, uint8: the host's own
    // buffer); null when there are none.
    virtual const void *data() const = 0;
    // The characters of a char array as UTF-8, column-major.
    virtual std::string chars() const = 0;
    // Field `name` of element k (0-based, column-major) of a struct array (a
    // field never set reads as []), or null when the argument is not a
    // struct, has no such field or no element k.
    virtual const ZorArg *field(const char *name, int64_t k) const = 0;
    // Field `name` of a 1 x 1 struct, or null.
    const ZorArg *field(const char *name) const { return numel() == 1 ? field(name, 0) : nullptr; }
    // Whether the argument is a struct array (of any size) with field `name`.
    virtual bool has_field(const char *name) const = 0;
    // Field `name` of every element of a struct array at once: for element
    // k, whether the field is a real numeric array (not logical) of exactly
    // `width` elements (ok[k] 1, else 0) and then its values as doubles
    // (out[k * width ...], NaN where ok[k] is 0). False when the argument
    // is no struct array with that field. What field() and values() give,
    // element by element; a gateway may give it faster.
    virtual bool field_numbers(const char *name, int64_t width, std::vector<double> *out,
                               std::vector<char> *ok) const;
    // A real sparse matrix's stored entries (see ZorSparse). False when the
    // argument is not sparse, or is complex.
    virtual bool sparse_entries(ZorSparse *s) const;
    // Calls visit(k, values, n) for every cell k of a cell array, in order:
    // values the n elements of the cell as doubles when it is a real, full
    // numeric array (not logical), valid during the visit; null and n -1
    // for any other cell. False when the argument is no cell array. What cell()
    // and values() give, cell by cell; a gateway may give it without a copy.
    virtual bool cell_numbers(const std::function<void(int64_t k, const double *values, int64_t n)> &visit) const;
    // Element k of a cell array, or null when the argument is not a cell
    // array or has no element k.
    virtual const ZorArg *cell(int64_t k) const = 0;
    // Whether the class is numeric (double, single, the integer classes):
    // not logical, char, cell or struct.
    virtual bool numeric() const = 0;
    // The elements of a numeric or logical array as doubles, column-major
    // (the host's own conversion; the real parts of a complex array); empty
    // for any other class.
    virtual std::vector<double> values() const = 0;
};

// The arguments of a call, the operation's name first.
class ZorArgs {
   public:
    virtual ~ZorArgs() = default;
    virtual int count() const = 0;
    virtual const ZorArg &at(int k) const = 0;
    // The host's matrix product C = A(r0 .. r0 + nr - 1, :) * B, run by the
    // host's BLAS: A a real double m x k matrix among the call's arguments,
    // rows r0 .. r0 + nr - 1 of it (0-based, checked by the caller), B
    // k x n and C nr x n column-major doubles (leading dimensions k and nr).
    // False when the host gives no product or it failed; a gateway without
    // one keeps this default.
    virtual bool product(const ZorArg &A, int64_t r0, int64_t nr, const double *B, int64_t n, double *C) const {
        (void)A, (void)r0, (void)nr, (void)B, (void)n, (void)C;
        return false;
    }
};

// A failed call: the host error to raise ("zor:<fault>", a message that
// starts "fiff_engine: "). The layer's checks throw it; zor_Call returns it.
struct ZorCallError {
    std::string id;
    std::string message;
};

// The output slots of a call: exactly max(nargout, 1) of them, as a host
// passes them. Every output is made here, by the gateway, in a slot below
// slots() (a slot past them is zor:internal, never a write). A call fills
// every slot, the first also when nargout is 0 (the host's ans), unless its
// operation gives no output. A host array the host refuses to make is
// std::bad_alloc from the makers.
class ZorOutputs {
   public:
    explicit ZorOutputs(int nargout) : nargout_(nargout < 0 ? 0 : nargout), slots_(nargout < 1 ? 1 : nargout) {}
    virtual ~ZorOutputs() = default;
    int nargout() const { return nargout_; }   // the outputs the caller asked for
    int slots() const { return slots_; }

    // The most elements one host array may hold.
    virtual int64_t max_elements() const = 0;
    // A real double array of dims (nd of them, 2 or 3) in slot k; its
    // elements are not initialised: the layer writes every one. A slot made
    // again drops what it held.
    double *doubles(int k, const int64_t *dims, int nd) { return make_doubles(slot(k), dims, nd); }
    // A rows x cols uint8 array in slot k, not initialised either.
    uint8_t *bytes(int k, int64_t rows, int64_t cols) { return make_bytes(slot(k), rows, cols); }
    // A real single array of dims (nd of them, 2 or 3) in slot k, not
    // initialised either (float32 values read straight into it).
    float *singles(int k, const int64_t *dims, int nd) { return make_singles(slot(k), dims, nd); }
    // An engine value made into the host's value of the same shape.
    void value(int k, const ZorValue &v) { make_value(slot(k), v); }
    // Whether slot k holds an output.
    virtual bool filled(int k) const = 0;
    // Every output made so far destroyed (a failed call returns none).
    virtual void discard() = 0;

   protected:
    virtual double *make_doubles(int k, const int64_t *dims, int nd) = 0;
    virtual uint8_t *make_bytes(int k, int64_t rows, int64_t cols) = 0;
    virtual float *make_singles(int k, const int64_t *dims, int nd) = 0;
    virtual void make_value(int k, const ZorValue &v) = 0;

   private:
    int slot(int k) const {
        if (k < 0 || k >= slots_) throw ZorCallError{"zor:internal", "fiff_engine: an output past the caller's slots"};
        return k;
    }
    int nargout_;
    int slots_;
};

// Runs one call. On failure, false with `err` set and every output
// discarded; it throws nothing of its own (an out-of-memory is
// zor:outOfMemory), and host errors raised inside the gateway's makers
// pass through.
bool zor_Call(const ZorArgs &args, ZorOutputs &out, ZorCallError *err);

#endif
