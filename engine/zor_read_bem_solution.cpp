// zor_read_bem_solution: a BEM solution file (-bem-sol.fif), as
// mne.read_bem_solution reads it: the surfaces in MNE's order, the
// solution matrix, and the conductivity factors MNE computes from the
// surfaces' conductivities.
#include <string>
#include <vector>

#include "zor_anat.h"
#include "zor_checks.h"
#include "zor_fiff_kinds.h"
#include "zor_info_parts.h"
#include "zor_readers.h"

namespace {

namespace tag = zor_kind::tag;
using zor_decode::Reader;

constexpr double kLinear = 2;            // the linear-collocation approximation
constexpr double kBrain = 1, kSkull = 3, kHead = 4;   // surface ids

// The solver a BEM block names in its description: the JSON object MNE
// writes ({"solver": "openmeeg"}), 'mne' without one.
std::string solver_of(Reader &R, int64_t bem) {
    const int64_t d = R.first_of(R.own(bem), tag::comment);
    if (d < 0) return "mne";
    // The text must be one flat object of string pairs. The scan moves the single index i through
    // s: each helper advances it, and the first mismatch clears ok, which ends the loop.
    const std::string s = R.text_of(d);
    size_t i = 0;
    auto blank = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\n' || s[i] == '\r')) ++i;
    };
    // Skips blanks, then consumes c if it is the next character. On a mismatch i stays on the
    // character found, so another take can try it.
    auto take = [&](char c) {
        blank();
        if (i < s.size() && s[i] == c) return ++i, true;
        return false;
    };
    std::string solver;
    bool found = false, ok = take('{');
    // An empty object {} skips the loop with ok still true and is refused below, because found is
    // false.
    if (ok && !take('}')) {
        do {
            std::string key, value;
            blank();
            ok = zor_decode::json_string(s, &i, &key) && take(':');
            blank();
            ok = ok && zor_decode::json_string(s, &i, &value);
            // Other keys are parsed and dropped. If "solver" comes twice, the last value wins.
            if (ok && key == "solver") {
                solver = value;
                found = true;
            }
        } while (ok && take(','));
        ok = ok && take('}');
    }
    blank();
    // The whole text must be used up, so anything but blanks after the closing brace fails. Only a
    // block without a description falls back to 'mne'; one that is present but names no solver is
    // an error.
    if (!ok || i != s.size() || !found)
        R.fail("zor:badStructure", "the description of the BEM block at byte %lld does not name a solver", R.pos(d));
    return solver;
}

// A 1 x n row of the values of field `name` of each surface.
std::vector<double> of_surfaces(const ZorValue &surfs, const char *name) {
    return zor_decode::numbers_of(surfs, name);
}

}  // namespace

// The first BEM block's surfaces (their normals computed, as MNE computes
// them on reading a solution), three layers ordered head, outer skull,
// inner skull, with the solution and what MNE derives from it. The
// registry checks first that the file is complete.
bool zor_ReadBemSolution(Reader &R, const ZorOpenFile &f, ZorLoad *out, ZorEngineError *) {
    using zor_anat::num_text;
    const int64_t bem = R.first_block(zor_kind::block::bem);
    // Both lookups are skipped when there is no BEM block, since bem is then -1 and has no tags to
    // search.
    const int64_t approx = bem < 0 ? -1 : R.first_of(R.own(bem), tag::bem_approx);
    const int64_t sol = bem < 0 ? -1 : R.first_of(R.own(bem), tag::bem_pot_solution);
    if (bem < 0 || approx < 0 || sol < 0)
        R.fail("zor:wrongKind", "no BEM solution: the file holds %s%s", zor_CheckHolds(f.table, f.tree).c_str(),
               bem < 0 ? "" : " without a solution matrix");
    const std::string solver = solver_of(R, bem);
    // With only two names let through, the later tests for "openmeeg" can treat their else branch
    // as 'mne'.
    if (solver != "mne" && solver != "openmeeg")
        zor_decode::fail_text(R, "zor:badStructure",
                              "the BEM solution is made by the solver '" + solver + "', not by mne or openmeeg");
    const double method = zor_anat::number(R, approx, "BEM approximation");
    if (method != kLinear)
        R.fail("zor:badStructure", "the BEM approximation is %s, not linear collocation (2)",
               num_text(method).c_str());
    // With true, stored normals are ignored, so a surface with a vertex in fewer than three
    // triangles is refused here even if the file holds its normals.
    ZorValue surfs = zor_anat::bem_surfaces(R, bem, true);
    const int64_t n = surfs.numel();
    const std::vector<double> ids = of_surfaces(surfs, "id");
    if (n == 3) {
        // Position k of the result takes the surface whose id is needed[k]. For ids 1, 3, 4 in
        // file order, k = 0 looks for 4 and finds it at 2, so the file's last surface comes first.
        const double needed[3] = {kHead, kSkull, kBrain};
        ZorValue ordered = ZorValue::structs(surfs.fields, 1, 3);
        for (int k = 0; k < 3; ++k) {
            int64_t at = -1, count = 0;
            for (int64_t e = 0; e < 3; ++e)
                if (ids[static_cast<size_t>(e)] == needed[k]) at = e, ++count;
            // Exactly one match per id rules out both missing and repeated ids, which makes the
            // new order a true permutation of the three.
            if (count != 1)
                R.fail("zor:badStructure", "the three BEM surfaces have the ids %s %s %s, not a head (4), an outer "
                       "skull (3) and an inner skull (1)", num_text(ids[0]).c_str(), num_text(ids[1]).c_str(),
                       num_text(ids[2]).c_str());
            for (size_t j = 0; j < surfs.fields.size(); ++j)
                ordered.slot(k, static_cast<int>(j)) = surfs.slot(at, static_cast<int>(j));
        }
        // From here surfs is in layer order while ids still follows the file, so ids must not be
        // used to index surfs any more.
        surfs = std::move(ordered);
    } else if (n == 1 && ids[0] != kBrain) {
        R.fail("zor:badStructure", "the one BEM surface has the id %s, not an inner skull (1)",
               num_text(ids[0]).c_str());
    }
    // Read after the reordering, so that entry k belongs to layer k of the surfaces returned.
    const std::vector<double> np = of_surfaces(surfs, "np"), ntri = of_surfaces(surfs, "ntri");
    const double dim = zor_anat::bem_solution_order(solver == "openmeeg", np.data(), ntri.data(), n);
    std::vector<int64_t> dims;
    std::vector<double> values;
    R.dense_columns(sol, &dims, &values);
    ZorValue solution;
    double nsol;
    if (solver == "openmeeg") {
        // The packed form holds one triangle of a symmetric matrix, diagonal included: order 4
        // gives 4 * 5 / 2 = 10 values.
        const double sz = dim * (dim + 1) / 2;
        if (dims.size() != 1 || static_cast<double>(dims[0]) != sz)
            R.fail("zor:badStructure", "the OpenMEEG solution holds %s values in %zu dimensions, not %s packed ones "
                   "for these surfaces", num_text(static_cast<double>(values.size())).c_str(), dims.size(),
                   num_text(sz).c_str());
        solution = ZorValue::row(std::move(values));
        // The order of the matrix, not the number of packed values stored.
        nsol = dim;
    } else {
        // The number of dimensions is tested first, so dims[0] and dims[1] are read only when both
        // exist.
        if (dims.size() != 2 || static_cast<double>(dims[0]) != dim || static_cast<double>(dims[1]) != dim)
            R.fail("zor:badStructure", "the solution matrix is %s, not %s x %s for these surfaces",
                   zor_anat::shape_text(dims).c_str(), num_text(dim).c_str(), num_text(dim).c_str());
        solution = ZorValue::matrix(dims[0], dims[1], std::move(values));
        nsol = static_cast<double>(dims[0]);
    }
    // The conductivity factors, as MNE computes them: sigma with a zero
    // outside, the source and field multipliers, and gamma.
    const std::vector<double> sigma = of_surfaces(surfs, "sigma");
    // Shifted by one: s[k + 1] is the conductivity of surface k and s[k] that of the layer around
    // it, with s[0] = 0 outside the head. Conductivities 0.3, 0.006, 0.3 give s = 0, 0.3, 0.006,
    // 0.3.
    std::vector<double> s(static_cast<size_t>(n + 1), 0.0);
    for (int64_t k = 0; k < n; ++k) s[static_cast<size_t>(k + 1)] = sigma[static_cast<size_t>(k)];
    std::vector<double> source_mult(static_cast<size_t>(n)), field_mult(static_cast<size_t>(n));
    std::vector<double> gamma(static_cast<size_t>(n * n));
    // For those conductivities, surface 1 gets the source multiplier 2 / (0.006 + 0.3), about
    // 6.54, and the field multiplier 0.006 - 0.3 = -0.294. These depend on the layers running from
    // the outside in.
    for (int64_t k = 0; k < n; ++k) {
        const size_t u = static_cast<size_t>(k);
        source_mult[u] = 2.0 / (s[u + 1] + s[u]);
        field_mult[u] = s[u + 1] - s[u];
    }
    for (int64_t j = 0; j < n; ++j)
        for (int64_t i = 0; i < n; ++i) {
            const size_t ui = static_cast<size_t>(i), uj = static_cast<size_t>(j);
            // Column-major, with row i giving the sum and column j the difference. In the same
            // example, row 0, column 1 is -0.294 / 0.3 = -0.98.
            gamma[static_cast<size_t>(j * n + i)] = (s[uj + 1] - s[uj]) / (s[ui + 1] + s[ui]);
        }
    ZorValue v = ZorValue::record({"surfs", "solution", "bem_method", "solver", "nsol", "is_sphere", "sigma",
                                   "source_mult", "field_mult", "gamma"});
    v["surfs"] = std::move(surfs);
    v["solution"] = std::move(solution);
    v["bem_method"] = ZorValue::scalar(method);
    v["solver"] = ZorValue::str(solver);
    v["nsol"] = ZorValue::scalar(nsol);
    v["is_sphere"] = ZorValue::logical(false);
    v["sigma"] = ZorValue::row(sigma);
    v["source_mult"] = ZorValue::row(std::move(source_mult));
    v["field_mult"] = ZorValue::row(std::move(field_mult));
    v["gamma"] = ZorValue::matrix(n, n, std::move(gamma));
    out->value = std::move(v);
    return true;
}
