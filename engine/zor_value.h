// A host value built in plain C++: what the engine's decoders return (the
// measurement info, a block tree), turned into the host's own arrays by a
// gateway (an Octave value, a MATLAB mxArray) in one walk. It holds the
// kinds the toolbox's structs are made of: real doubles (dense or sparse),
// logicals, singles (what a file stores as floats, kept in its own
// precision), character arrays, uint8 arrays (a file's bytes), cells and
// struct arrays, each with its
// dimensions, so that the host sees exactly the shapes its own code would
// make (a 1 x 0 row is not a 0 x 0 empty).
#ifndef ZOR_VALUE_H
#define ZOR_VALUE_H

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// The dimensions of a value: two or three, held inline (a decoded info has
// thousands of small values; none needs an allocation for its shape).
class ZorDims {
   public:
    ZorDims() = default;
    ZorDims(std::initializer_list<int64_t> d) { assign(d.begin(), d.size()); }
    explicit ZorDims(const std::vector<int64_t> &d) { assign(d.data(), d.size()); }
    size_t size() const { return n_; }
    int64_t operator[](size_t k) const { return v_[k]; }
    const int64_t *begin() const { return v_.data(); }
    const int64_t *end() const { return v_.data() + n_; }

   private:
    void assign(const int64_t *d, size_t n) {
        n_ = n < 2 ? 2 : (n > 3 ? 3 : n);   // a shape of 1 x n at least, 3-D at most
        v_ = {n > 0 ? d[0] : 1, n > 1 ? d[1] : 1, n > 2 ? d[2] : 1};
    }
    std::array<int64_t, 3> v_{{0, 0, 1}};
    size_t n_ = 2;
};

// The elements of a single array, in memory from std::allocator<float> and
// not initialised (the decoder writes every one): a host whose arrays can
// take over such a block (Octave's) is handed the block itself (take())
// rather than a copy of tens of megabytes.
class ZorFloats {
   public:
    explicit ZorFloats(size_t n) : p_(n ? std::allocator<float>().allocate(n) : nullptr), n_(n) {}
    ~ZorFloats() {
        if (p_) std::allocator<float>().deallocate(p_, n_);
    }
    ZorFloats(const ZorFloats &) = delete;
    ZorFloats &operator=(const ZorFloats &) = delete;
    float *data() { return p_; }
    const float *data() const { return p_; }
    size_t size() const { return n_; }
    // The block, now the caller's (to free with std::allocator<float>);
    // this one is left empty.
    float *take() {
        float *p = p_;
        p_ = nullptr;
        n_ = 0;
        return p;
    }

   private:
    float *p_;
    size_t n_;
};

struct ZorValue {
    enum Kind { kDouble, kLogical, kChar, kCell, kStruct, kSparse, kUint8, kSingle };
    Kind kind = kDouble;
    ZorDims dims;                      // 0 x 0 unless set
    std::vector<double> num;           // double, logical (0/1), sparse values
    double one = 0;                    // the value of a scalar (num stays empty)
    std::string text;                  // char: one byte a character, column-major
    std::vector<char> bytes;           // uint8: one byte an element, column-major
    std::vector<std::string> fields;   // struct: the field names, in order
    // cell: numel() values, column-major; struct: numel() x fields.size()
    // values, element after element (field j of element e at e * nf + j)
    std::vector<ZorValue> elems;
    std::vector<int64_t> ir, jc;       // sparse: row of each value, column starts
    // single: numel() values, column-major. Copies of a value share them (a
    // value is not changed once made); a gateway converts a value once and
    // may take the block when the value is its only owner.
    std::shared_ptr<ZorFloats> flt;

    // Number k of a double or logical value (a scalar's is held in one).
    double value(size_t k = 0) const { return num.empty() ? one : num[k]; }
    bool is_scalar() const { return num.empty() && dims.size() == 2 && dims[0] == 1 && dims[1] == 1; }

    int64_t numel() const {
        int64_t n = 1;
        for (int64_t d : dims) n *= d;
        return n;
    }

    // ---- Makers --------------------------------------------------------
    static ZorValue empty() { return ZorValue(); }   // [] (0 x 0 double)
    // A 1 x 1 double, held without an allocation.
    static ZorValue scalar(double v) {
        ZorValue x;
        x.dims = {1, 1};
        x.one = v;
        return x;
    }
    static ZorValue logical(bool v) {
        ZorValue x = scalar(v ? 1.0 : 0.0);
        x.kind = kLogical;
        return x;
    }
    // A 1 x n row of doubles.
    static ZorValue row(std::vector<double> v) {
        ZorValue x;
        x.dims = {1, static_cast<int64_t>(v.size())};
        x.num = std::move(v);
        return x;
    }
    // A rows x cols double matrix from column-major values.
    static ZorValue matrix(int64_t rows, int64_t cols, std::vector<double> v) {
        ZorValue x;
        x.dims = {rows, cols};
        x.num = std::move(v);
        return x;
    }
    // A rows x cols single matrix whose values (column-major, rows * cols
    // of them at flt->data()) the caller then writes, every one.
    static ZorValue singles(int64_t rows, int64_t cols) {
        ZorValue x;
        x.kind = kSingle;
        x.dims = {rows, cols};
        x.flt = std::make_shared<ZorFloats>(static_cast<size_t>(rows * cols));
        return x;
    }
    // A 1 x n char row (n may be 0: the 1 x 0 text of an empty tag).
    static ZorValue str(std::string s) {
        ZorValue x;
        x.kind = kChar;
        x.dims = {1, static_cast<int64_t>(s.size())};
        x.text = std::move(s);
        return x;
    }
    // A 1 x n uint8 row holding b (taken, not copied).
    static ZorValue byte_row(std::vector<char> b) {
        ZorValue x;
        x.kind = kUint8;
        x.dims = {1, static_cast<int64_t>(b.size())};
        x.bytes = std::move(b);
        return x;
    }
    // '' (0 x 0 char): text the file does not hold.
    static ZorValue no_text() {
        ZorValue x;
        x.kind = kChar;
        return x;
    }
    // A 1 x n cell.
    static ZorValue cell_row(std::vector<ZorValue> v) {
        ZorValue x;
        x.kind = kCell;
        x.dims = {1, static_cast<int64_t>(v.size())};
        x.elems = std::move(v);
        return x;
    }
    // A struct array of the given shape with these fields, every value [].
    static ZorValue structs(std::vector<std::string> names, int64_t rows, int64_t cols) {
        ZorValue x;
        x.kind = kStruct;
        x.dims = {rows, cols};
        x.fields = std::move(names);
        x.elems.resize(static_cast<size_t>(rows * cols) * x.fields.size());
        return x;
    }
    // One struct (1 x 1) with these fields, every value [].
    static ZorValue record(std::vector<std::string> names) { return structs(std::move(names), 1, 1); }

    // ---- Struct access ----------------------------------------------------
    // The index of field `name`, or -1.
    int field_index(const std::string &name) const {
        for (size_t j = 0; j < fields.size(); ++j)
            if (fields[j] == name) return static_cast<int>(j);
        return -1;
    }
    // Field `name` of element e (the field is added, [] in every element,
    // when the struct lacks it).
    ZorValue &at(int64_t e, const std::string &name) {
        int j = field_index(name);
        if (j < 0 && numel() == 1) {
            // One struct: a new field is one more value at the end.
            fields.push_back(name);
            elems.emplace_back();
            return elems.back();
        }
        if (j < 0) {
            const size_t nf = fields.size(), n = static_cast<size_t>(numel());
            std::vector<ZorValue> grown(n * (nf + 1));
            for (size_t k = 0; k < n; ++k)
                for (size_t f = 0; f < nf; ++f) grown[k * (nf + 1) + f] = std::move(elems[k * nf + f]);
            elems = std::move(grown);
            fields.push_back(name);
            j = static_cast<int>(nf);
        }
        return elems[static_cast<size_t>(e) * fields.size() + static_cast<size_t>(j)];
    }
    ZorValue &operator[](const std::string &name) { return at(0, name); }
    // Field j of element e (j from field_index).
    ZorValue &slot(int64_t e, int j) { return elems[static_cast<size_t>(e) * fields.size() + static_cast<size_t>(j)]; }
    const ZorValue *get(int64_t e, const std::string &name) const {
        int j = field_index(name);
        return j < 0 ? nullptr : &elems[static_cast<size_t>(e) * fields.size() + static_cast<size_t>(j)];
    }
    // Appends one element to a 1 x n (or 0 x 0) struct array; its fields are
    // taken by name from `rec`, a 1 x 1 struct with the same fields.
    void append(ZorValue rec) {
        const size_t nf = fields.size();
        const int64_t n = numel();
        for (size_t j = 0; j < nf; ++j) {
            const int k = rec.field_index(fields[j]);
            elems.push_back(k < 0 ? ZorValue() : std::move(rec.elems[static_cast<size_t>(k)]));
        }
        dims = {1, n + 1};
    }

    bool is_empty() const { return numel() == 0; }
};

#endif
