// zor_read_cov: the noise covariance of a FIFF covariance file, as
// mne.read_cov reads it.
#include <cstdint>
#include <new>

#include "zor_checks.h"
#include "zor_fiff_types.h"
#include "zor_info_kinds.h"
#include "zor_info_parts.h"
#include "zor_mne_parts.h"
#include "zor_readers.h"

namespace {

using namespace zor_decode;
using namespace zor_kind;

// The values of a covariance tag: plain numbers, never a matrix type.
std::vector<double> cov_values(Reader &R, int64_t i) {
    if (zor_MatrixCoding(R.type(i)) != ZorMatrixCoding::kPlain)
        R.fail("zor:badStructure", "the covariance at byte %lld is stored as a matrix (type %d), which is not read",
               R.pos(i), R.type(i));
    return R.numbers(i);
}

// The n x n sparse matrix of diagonal d, as the host's sparse() builds it
// (zeros dropped).
ZorValue sparse_diagonal(const std::vector<double> &d) {
    const int64_t n = static_cast<int64_t>(d.size());
    ZorValue s;
    s.kind = ZorValue::kSparse;
    s.dims = {n, n};
    s.jc.assign(static_cast<size_t>(n + 1), 0);
    for (int64_t k = 0; k < n; ++k) {
        const double x = d[static_cast<size_t>(k)];
        if (x != 0) {
            s.ir.push_back(k);
            s.num.push_back(x);
        }
        s.jc[static_cast<size_t>(k + 1)] = static_cast<int64_t>(s.num.size());
    }
    return s;
}

// n x n zeros, column-major; a matrix too large to address is out of memory.
std::vector<double> square(int64_t n) {
    std::vector<double> m;
    if (n > 0 && static_cast<uint64_t>(n) > m.max_size() / static_cast<uint64_t>(n)) throw std::bad_alloc();
    m.assign(static_cast<size_t>(n * n), 0.0);
    return m;
}

}  // namespace

// Of a kind given twice the first tag counts.
ZorValue zor_cov_block(Reader &R, int64_t b, bool sparse_diag) {
    const Tags tags = R.own(b);
    auto one = [&](int32_t k) { return R.first_of(tags, k); };
    if (one(tag::mne_cov_dim) < 0) R.fail("zor:badStructure", "the covariance has no dimension");
    const double d = tag_number(R, one(tag::mne_cov_dim), "covariance dimension", nullptr);
    if (!(d >= 0 && d <= INT32_MAX && static_cast<double>(static_cast<int64_t>(d)) == d))
        R.fail("zor:badStructure", "the covariance dimension tag at byte %lld holds %.10g, not a count",
               R.pos(one(tag::mne_cov_dim)), d);
    const int64_t n = static_cast<int64_t>(d);
    const double no_nfree = -1;
    const double nfree = tag_number(R, one(tag::mne_cov_nfree), "degrees of freedom", &no_nfree);
    Names names;
    if (one(tag::mne_row_names) >= 0) {
        names = split(R.text_of(one(tag::mne_row_names)));
        if (static_cast<int64_t>(names.size()) != n)
            R.fail("zor:badStructure", "the covariance has %lld names for dimension %lld",
                   static_cast<long long>(names.size()), static_cast<long long>(n));
    }
    std::vector<double> data, diag;
    bool is_diag = false;
    if (one(tag::mne_cov) >= 0) {
        // The lower triangle row by row: element (r, c), r >= c, at
        // r (r + 1) / 2 + c. The host's full matrix is the triangle plus its
        // transpose off the diagonal, so every value comes out as v + 0
        // (a -0 stored becomes +0).
        const std::vector<double> v = cov_values(R, one(tag::mne_cov));
        if (static_cast<int64_t>(v.size()) != n * (n + 1) / 2)
            R.fail("zor:badStructure", "the covariance holds %zu values, not the lower triangle of %lld x %lld",
                   v.size(), static_cast<long long>(n), static_cast<long long>(n));
        data = square(n);
        for (int64_t r = 0; r < n; ++r) {
            const double *row = v.data() + r * (r + 1) / 2;
            for (int64_t c = 0; c <= r; ++c) {
                const double x = row[c] + 0.0;
                data[static_cast<size_t>(c * n + r)] = x;
                data[static_cast<size_t>(r * n + c)] = x;
            }
        }
    } else if (one(tag::mne_cov_diag) >= 0) {
        const std::vector<double> v = cov_values(R, one(tag::mne_cov_diag));
        if (static_cast<int64_t>(v.size()) != n)
            R.fail("zor:badStructure", "the diagonal covariance holds %zu values for dimension %lld", v.size(),
                   static_cast<long long>(n));
        if (!sparse_diag) {
            data = square(n);
            for (int64_t k = 0; k < n; ++k) data[static_cast<size_t>(k * n + k)] = v[static_cast<size_t>(k)];
        } else {
            diag = v;
        }
        is_diag = true;
    } else {
        R.fail("zor:badStructure", "the covariance block holds no matrix");
    }
    // A stored eigen decomposition: the values as a row, the vectors one a
    // row in their stored shape.
    ZorValue eig, eigvec;
    const int64_t ei = one(tag::mne_cov_eigenvalues), ev = one(tag::mne_cov_eigenvectors);
    if (ei >= 0 && ev >= 0) {
        eig = R.value(ei, ZorValue::empty());
        eigvec = R.dense_value(ev);
        if (eigvec.dims.size() != 2)
            R.fail("zor:badStructure", "the covariance's eigenvectors at byte %lld are not a 2-D matrix", R.pos(ev));
    }
    const int64_t score = one(tag::mne_cov_score);
    ZorValue loglik = score < 0 ? ZorValue::empty() : ZorValue::scalar(tag_number(R, score, "log-likelihood", nullptr));
    ZorValue cov = ZorValue::record(
        {"data", "names", "nfree", "bads", "projs", "is_diag", "dim", "eig", "eigvec", "method", "loglik"});
    cov["data"] = is_diag && sparse_diag ? sparse_diagonal(diag) : ZorValue::matrix(n, n, std::move(data));
    cov["names"] = names_value(names);
    cov["nfree"] = ZorValue::scalar(nfree);
    cov["bads"] = names_value(read_bads(R, b));
    cov["projs"] = read_projs(R, b, Mapping());
    cov["is_diag"] = ZorValue::logical(is_diag);
    cov["dim"] = ZorValue::scalar(d);
    cov["eig"] = std::move(eig);
    cov["eigvec"] = std::move(eigvec);
    cov["method"] = R.text(one(tag::mne_cov_method));
    cov["loglik"] = std::move(loglik);
    return cov;
}

int64_t zor_cov_find(Reader &R, int64_t within, double kind) {
    for (int64_t b : R.blocks({block::mne_cov}, within)) {
        const int64_t k = R.first_of(R.own(b), tag::mne_cov_kind);
        if (k >= 0 && tag_number(R, k, "covariance kind", nullptr) == kind) return b;
    }
    return -1;
}

// The file's first noise covariance (a covariance block of kind 1): its
// dimension, names, full or diagonal values, eigen decomposition, method,
// score, bad channels and projectors. The registry checks first that the
// file is complete.
bool zor_ReadCov(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *err) {
    const int64_t b = zor_cov_find(R, -1, 1);
    if (b >= 0) {
        out->value = zor_cov_block(R, b, false);
        return true;
    }
    return zor_ReaderFail(f, err, "zor:wrongKind", "the file holds %s, not a noise covariance",
                          zor_CheckHolds(f.table, f.tree).c_str());
}
