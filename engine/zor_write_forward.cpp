// The forward solution's checks and parts (see zor_write_forward.h). The
// checks and their words are those the toolbox's writer made in the host
// before the engine took it over, so that a fault reads the same; the
// bytes are those it wrote.
#include "zor_write_forward.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "zor_fiff_be.h"
#include "zor_fiff_kinds.h"
#include "zor_write_info.h"
#include "zor_write_source_spaces.h"

namespace K = zor_kind;
namespace T = zor_kind::tag;

namespace {

constexpr double kMaxTag = 2147483647.0;   // a tag's payload: at most 2^31 - 1 bytes

// Takes null, so the result of a field lookup can be passed in unchecked; the same holds for
// number() below.
bool is_struct1(const ZorArg *a) { return a && a->cls() == ZorClass::kStruct && a->numel() == 1; }
bool number(const ZorArg *a) { return a && a->numeric() && !a->complex() && a->numel() == 1; }

// Field `name` of the 1 x 1 struct s, or null when s lacks it or holds it
// empty (what the writer reads as not given).
const ZorArg *given(const ZorArg &s, const char *name) {
    const ZorArg *f = s.field(name);
    return f && f->numel() > 0 ? f : nullptr;
}

// A transform a tag can hold: a struct with numeric from and to and a real
// numeric 4 x 4 trans.
bool is_transform(const ZorArg *t) {
    // M stays null unless t is a 1 x 1 struct, and the test of M comes first below, so t is not
    // dereferenced for from and to when it is null.
    const ZorArg *M = is_struct1(t) ? t->field("trans") : nullptr;
    return M && M->numeric() && !M->complex() && M->ndims() == 2 && M->dim(0) == 4 && M->dim(1) == 4 &&
           number(t->field("from")) && number(t->field("to"));
}

// The 26 values of the transformation tag of t with the host's inverse.
std::vector<double> trans_values(const ZorArg &t, const ZorArg *inverse, const char *what, const std::string &label) {
    // The inverse is computed by the host and only packed here. A null, non-numeric or wrongly
    // sized one ends up with other than 16 values and takes the same failure.
    const std::vector<double> Mi = inverse && inverse->numeric() ? inverse->values() : std::vector<double>();
    if (Mi.size() != 16) zor_WriteFail(label, "the inverse of %s is missing", what);
    std::vector<double> x;
    zor_TransValues(t.field("from")->values()[0], t.field("to")->values()[0], t.field("trans")->values().data(),
                    Mi.data(), &x);
    return x;
}

// The five numbers of a file id struct, or false.
bool id_values(const ZorArg &v, std::vector<double> *w) {
    if (!is_struct1(&v)) return false;
    w->clear();
    // The order here is the order of the words in the id tag. A FIFF machine id is two words, so
    // the four fields give 1 + 2 + 1 + 1 = 5 numbers. On false, *w may hold part of them.
    for (const char *p : {"version", "machid", "secs", "usecs"}) {
        const ZorArg *f = v.field(p);
        if (!f || !f->numeric() || f->complex()) return false;
        const std::vector<double> x = f->values();
        w->insert(w->end(), x.begin(), x.end());
    }
    return w->size() == 5;
}

// A real double or single matrix of rows x cols.
bool solution_matrix(const ZorArg &S, int64_t rows, double cols) {
    // Sparse is refused because named_matrix reads the dense data pointer directly. cols is a
    // double since the callers derive it from counts held as doubles.
    return (S.cls() == ZorClass::kDouble || S.cls() == ZorClass::kSingle) && !S.complex() && !S.sparse() &&
           S.ndims() == 2 && S.dim(0) == rows && static_cast<double>(S.dim(1)) == cols;
}

// Writes raw big-endian words outside any tag list. The buffer holds four words at most, which is
// what a tag header needs.
void put_be32_words(ZorFileParts *parts, std::initializer_list<int64_t> words) {
    uint8_t b[16];
    size_t n = 0;
    for (int64_t w : words) zor_PutBe32(b + 4 * n++, static_cast<uint32_t>(static_cast<int32_t>(w)));
    parts->add_bytes(b, static_cast<int64_t>(4 * n));
}

// A named-matrix block (MNE's write_named_matrix) whose float matrix is the
// numpy array M(rows, :).' (nrow the columns of M, ncol the rows picked),
// with the row names `names` as its column names. The tags so far in *t go
// first; *t is left holding the block's end.
void named_matrix(int32_t kind, const ZorArg &M, const std::vector<int64_t> &rows, const std::string &names,
                  const std::string &label, ZorTagList *t, ZorFileParts *parts) {
    // The matrix goes out transposed, so nr, the number of picked rows, is the file's column
    // count. With a 5 x 12 M and rows {0, 3}, nr is 2, nc is 12, and mne_nrow is 12 with mne_ncol
    // 2.
    const int64_t nr = static_cast<int64_t>(rows.size()), nc = M.dim(1);
    t->start(K::block::mne_named_matrix);
    t->add_int(T::mne_nrow, static_cast<double>(nc));
    t->add_int(T::mne_ncol, static_cast<double>(nr));
    t->add_text(T::mne_col_names, names);
    // The parts follow each other in the file, so the pending tags must be handed over before the
    // raw matrix header. The list is then emptied, or they would be written again with the next
    // batch.
    parts->add_tags(*t, label);
    *t = ZorTagList();
    // The matrix's tag header, written by hand: kind, type, payload size, next. The payload is 4
    // bytes a value plus 12 for the three words behind the values: 2 x 12 values give 96 + 12 =
    // 108 bytes. The caller's check against kMaxTag keeps the size within an int32.
    put_be32_words(parts, {kind, K::type::matrix | K::type::float_, 4 * nr * nc + 12, 0});
    const bool single = M.cls() == ZorClass::kSingle;
    // Exactly one of the two pointers is set, after the class of M; solution_matrix has admitted
    // only double and single. M.dim(0) goes along because the picked rows are scattered within
    // full columns.
    parts->add_floats(single ? nullptr : static_cast<const double *>(M.data()),
                      single ? static_cast<const float *>(M.data()) : nullptr, M.dim(0), nc, rows);
    // A FIFF matrix carries its shape behind its values: the dimensions, fastest-running first,
    // then how many there are. These are the 12 bytes counted in the header.
    put_be32_words(parts, {nr, nc, 2});
    t->end(K::block::mne_named_matrix);
}

std::string joined(const std::vector<std::string> &names, const std::vector<int64_t> &rows) {
    std::string s;
    // Names are joined by colons in the order of rows: rows {0, 2} of a, b, c give "a:c". No rows
    // give an empty string.
    for (size_t k = 0; k < rows.size(); ++k) s += (k > 0 ? ":" : "") + names[static_cast<size_t>(rows[k])];
    return s;
}

}  // namespace

// Makes its checks and builds the channel tags before it touches *t, so a fault found there leaves
// the caller's list as it was. `inverse` must belong to the transform chosen below: dev_head_t
// when given, else ctf_head_t.
void zor_ParentMeasBlock(const ZorArg &info, const ZorArg &light, const ZorArg *inverse, const std::string &what,
                         const std::string &label, ZorTagList *t) {
    const char *w = what.c_str();
    if (!is_struct1(&info) || !info.has_field("chs")) zor_WriteFail(label, "%s must be an info with chs", w);
    const ZorArg *file = given(info, "meas_file");
    if (file && (file->cls() != ZorClass::kChar || file->ndims() != 2 || file->dim(0) > 1))
        zor_WriteFail(label, "%s.meas_file must be a char row", w);
    // Stays empty when the info has no meas_id; the id tag is then left out rather than written
    // with zeros.
    std::vector<double> id;
    const ZorArg *id_arg = given(info, "meas_id");
    if (id_arg && !id_values(*id_arg, &id))
        zor_WriteFail(label, "%s.meas_id must be an id (version, machid, secs, usecs) or empty", w);
    // Both transforms are checked when given, although one at most is written, so a malformed
    // ctf_head_t is reported even beside a good dev_head_t.
    for (const char *name : {"dev_head_t", "ctf_head_t"}) {
        const ZorArg *f = given(info, name);
        if (f && !is_transform(f)) zor_WriteFail(label, "%s.%s must be a transform (from, to, a 4 x 4 trans)", w, name);
    }
    const ZorArg *meg_head_t = given(info, "dev_head_t");
    if (!meg_head_t) meg_head_t = given(info, "ctf_head_t");
    if (!meg_head_t) zor_WriteFail(label, "%s has neither dev_head_t nor ctf_head_t (MNE needs one)", w);
    const std::vector<double> x = trans_values(*meg_head_t, inverse, "the MEG transform", label);
    // Collected apart from *t because the channel count and the transform have to stand before the
    // channels in the block.
    ZorTagList chs;
    zor_InfoWriteChannels(light, label, &chs);
    t->start(K::block::mne_parent_meas_file);
    if (file) t->add_text(T::mne_file_name, file->chars());
    if (!id.empty()) t->add(T::parent_block_id, K::type::id_struct, id.data(), 5);
    t->add(T::coord_trans, K::type::coord_trans_struct, x.data(), 26);
    t->add_int(T::nchan, static_cast<double>(info.field("chs")->numel()));
    t->append(chs);
    t->end(K::block::mne_parent_meas_file);
}

// Works in two stages. All the checks made here, and the building of the source space blocks, come
// before the first parts->add_tags, so a refused struct adds nothing to parts. The code after each
// zor_WriteFail relies on that call not returning: pointers are dereferenced and sizes trusted on
// the strength of the check above.
void zor_WriteForwardParts(const ZorArg *const *v, const std::string &label, ZorFileParts *parts) {
    const ZorArg &fwd = *v[0], &light = *v[1], &src = *v[2], &inverses = *v[3], &id = *v[4];
    const char *need[] = {"sol", "ch_names", "nsource", "source_ori", "coord_frame", "mri_head_t", "src", "info"};
    bool ok = is_struct1(&fwd);
    // The && stops at the first failure, so has_field is not asked of something that is not a
    // struct.
    for (const char *f : need) ok = ok && fwd.has_field(f);
    if (!ok)
        zor_WriteFail(label, "fwd must be a struct as zor_read_forward returns it (sol, ch_names, nsource, source_ori, "
                             "coord_frame, mri_head_t, src, info)");
    const ZorArg &ori = *fwd.field("source_ori");
    // Anything but a char row becomes an empty string, which fails the comparison below with the
    // same message as a misspelt word.
    const std::string orientation = ori.cls() == ZorClass::kChar && ori.dim(0) == 1 ? ori.chars() : std::string();
    if (orientation != "fixed" && orientation != "free")
        zor_WriteFail(label, "fwd.source_ori must be 'fixed' or 'free'");
    const bool fixed = orientation == "fixed";
    if (const ZorArg *s = given(fwd, "surf_ori")) {
        // Read as the host's `if` reads an array: true when no element is zero, so [1 0] counts as
        // false. A fixed orientation passes whatever surf_ori says, and an empty one never gets
        // here, since given() returns null for it.
        bool on = !fixed && (s->numeric() || s->cls() == ZorClass::kLogical);
        for (double x : on ? s->values() : std::vector<double>()) on = on && x != 0;
        if (on)
            zor_WriteFail(label, "fwd.surf_ori is true for a free-orientation solution: its original x/y/z "
                                 "solution (what MNE writes) is not in the struct");
    }
    double whole[2];
    const char *counts[] = {"coord_frame", "nsource"};
    for (int k = 0; k < 2; ++k) {
        const ZorArg *f = fwd.field(counts[k]);
        // A missing or non-scalar count becomes NAN. NAN does not equal its own rounding, so the
        // negated test below refuses it together with 2.5 and -1.
        const double x = number(f) ? f->values()[0] : NAN;
        if (!(std::round(x) == x && x >= 0)) zor_WriteFail(label, "fwd.%s must be a whole number", counts[k]);
        whole[k] = x;
    }
    const double coord_frame = whole[0], nsource = whole[1];
    if (coord_frame != K::coord::head && coord_frame != K::coord::mri)
        zor_WriteFail(label, "fwd.coord_frame must be %d (head) or %d (MRI)", K::coord::head, K::coord::mri);
    const ZorArg &mri_head_t = *fwd.field("mri_head_t");
    {
        // The direction matters: a head-to-MRI transform is refused, not turned round. The from
        // and to fields are read only once is_transform has passed.
        bool good = is_transform(&mri_head_t) && mri_head_t.field("from")->values()[0] == K::coord::mri &&
                    mri_head_t.field("to")->values()[0] == K::coord::head;
        // Each later test is joined to `good`, so none runs on a transform that has already
        // failed.
        for (double x : good ? mri_head_t.field("trans")->values() : std::vector<double>()) good = good && std::isfinite(x);
        const ZorArg *rc = inverses.field("rcond");
        // The host supplies rcond with the inverses. A NaN fails this comparison too, so a matrix
        // whose condition could not be computed counts as not invertible.
        good = good && number(rc) && rc->values()[0] >= 2.220446049250313e-16;
        if (!good)
            zor_WriteFail(label, "fwd.mri_head_t must be an invertible MRI-to-head transform (from 5, to 4, a 4 x 4 trans)");
    }
    ok = src.cls() == ZorClass::kStruct && src.numel() > 0;
    for (const char *f : {"nuse", "coord_frame", "rr", "nn"}) ok = ok && src.has_field(f);
    if (!ok) zor_WriteFail(label, "fwd.src must be the source spaces, as zor_read_forward gives them");
    // nsource fixes the expected width of sol below, so it has to agree with the points in use
    // over all spaces: two spaces using 4098 each need an nsource of 8196.
    double nuse = 0;
    for (int64_t k = 0; k < src.numel(); ++k)
        for (double x : src.field("nuse", k)->values()) nuse += x;
    if (nsource != nuse)
        zor_WriteFail(label, "fwd.nsource is %.0f but the source spaces use %.0f points", nsource, nuse);
    for (int64_t k = 0; k < src.numel(); ++k) {
        const ZorArg *c = src.field("coord_frame", k);
        // NAN differs from both frames, so a missing or non-scalar coord_frame falls into the same
        // failure. The message counts the spaces from 1, as the host does.
        const double x = c && c->numeric() && c->numel() == 1 ? c->values()[0] : NAN;
        if (x != K::coord::head && x != K::coord::mri)
            zor_WriteFail(label, "fwd.src(%lld).coord_frame must be %d (head) or %d (MRI)", static_cast<long long>(k + 1),
                          K::coord::head, K::coord::mri);
    }
    const ZorArg &info = *fwd.field("info");
    // ch_names is asked for here because the parent measurement block needs only chs, while the
    // split into MEG and EEG rows below looks channels up by name.
    if (!is_struct1(&info) || !info.has_field("chs") || !info.has_field("ch_names"))
        zor_WriteFail(label, "fwd.info must be the info zor_read_forward gives (with chs and ch_names)");
    // The parent measurement: its channels checked as every info writer
    // checks an info.
    ZorTagList meas;
    // Built now so that its faults are reported among the checks, and appended later, after the
    // MRI block, where the file wants it.
    zor_ParentMeasBlock(info, light, inverses.field("meg_head_t"), "fwd.info", label, &meas);
    // Texts not given stay empty. Entry 0 goes into the MRI block, where its tag is written even
    // when empty; entries 1 and 2 go to zor_EnvBlock.
    std::string text[3];
    const char *texts[] = {"mri_file", "working_dir", "command_line"};
    for (int k = 0; k < 3; ++k) {
        const ZorArg *f = given(info, texts[k]);
        if (f && (f->cls() != ZorClass::kChar || f->ndims() != 2 || f->dim(0) > 1))
            zor_WriteFail(label, "fwd.info.%s must be a char row", texts[k]);
        if (f) text[k] = f->chars();
    }
    std::vector<double> mri_id;
    const ZorArg *mri_id_arg = given(info, "mri_id");
    if (mri_id_arg && !id_values(*mri_id_arg, &mri_id))
        zor_WriteFail(label, "fwd.info.mri_id must be an id (version, machid, secs, usecs) or empty");
    // Optional: when the info has no mri_head_t of its own, the one of fwd, checked above, is
    // written in its place.
    const ZorArg *mri_t = given(info, "mri_head_t");
    if (mri_t && !is_transform(mri_t))
        zor_WriteFail(label, "fwd.info.mri_head_t must be a transform (from, to, a 4 x 4 trans)");
    std::vector<std::string> names;
    const ZorArg &name_arg = *fwd.field("ch_names");
    if (!zor_CellNames(name_arg, &names) || names.empty())
        zor_WriteFail(label, "fwd.ch_names must be a cell of the names of the solution's rows");
    const int64_t n = static_cast<int64_t>(names.size());
    // A free orientation has three columns for each source point, a fixed one has one: 8196 points
    // give 24588 or 8196 columns.
    const double ncol = nsource * (fixed ? 1 : 3);
    const ZorArg &S = *fwd.field("sol");
    if (!solution_matrix(S, n, ncol))
        zor_WriteFail(label, "fwd.sol must be a real %lld x %.0f matrix (%lld channels, %s orientation)",
                      static_cast<long long>(n), ncol, static_cast<long long>(n), orientation.c_str());
    // Computed in double so that the product cannot overflow. The 12 bytes are the shape words
    // behind the values, which makes 536870908 values the most that fit. Checking the whole matrix
    // covers the MEG and EEG blocks, since each holds a subset of its rows.
    if (4.0 * static_cast<double>(S.numel()) + 12 > kMaxTag)
        zor_WriteFail(label, "fwd.sol is too large for a FIFF tag (2 GB as floats)");
    const ZorArg *G = given(fwd, "sol_grad");
    // The gradient has three columns for each column of sol, so it can pass the size limit when
    // sol itself does not, and needs its own check.
    if (G && (!solution_matrix(*G, n, 3 * ncol) || 4.0 * static_cast<double>(G->numel()) + 12 > kMaxTag))
        zor_WriteFail(label, "fwd.sol_grad must be a real %lld x %.0f matrix (or empty)", static_cast<long long>(n),
                      3 * ncol);
    // The rows split by the kinds of their channels in the info.
    std::vector<std::string> info_names;
    zor_CellNames(*info.field("ch_names"), &info_names);
    std::unordered_map<std::string, int64_t> where;
    // Runs from the end so that an earlier channel overwrites a later one of the same name: a, b,
    // a leaves a at 0 and b at 1. The test k-- > 0 lets the unsigned index stop after 0.
    for (size_t k = info_names.size(); k-- > 0;) where[info_names[k]] = static_cast<int64_t>(k);   // the first of a name
    std::vector<double> kinds;
    std::vector<char> have;
    info.field("chs")->field_numbers("kind", 1, &kinds, &have);
    std::vector<size_t> at(static_cast<size_t>(n));   // each row's channel in the info
    for (size_t r = 0; r < at.size(); ++r) {
        const auto f = where.find(names[r]);
        if (f == where.end()) zor_WriteFail(label, "fwd.ch_names names %s, which is not in fwd.info.chs", names[r].c_str());
        at[r] = static_cast<size_t>(f->second);
    }
    // Each list keeps the rows in the order of sol, and the names are later joined in that same
    // order, so names and values stay aligned. Each row lands in one list or fails, and n is at
    // least 1, so at least one solution block is written.
    std::vector<int64_t> picks[2];   // MEG rows, EEG rows
    for (int64_t r = 0; r < n; ++r) {
        const size_t c = at[static_cast<size_t>(r)];
        // A channel without an entry in kinds gets NAN, which equals neither kind and so ends in
        // the failure below.
        const double kind = c < kinds.size() ? kinds[c] : NAN;
        if (kind == K::ch::meg) picks[0].push_back(r);
        else if (kind == K::ch::eeg) picks[1].push_back(r);
        else
            zor_WriteFail(label, "fwd.sol has a row for %s, which is neither a MEG nor an EEG channel",
                          names[static_cast<size_t>(r)].c_str());
    }
    const ZorArg *src_inverses = inverses.field("src");
    // Built before anything goes into parts. When the inverses have no src field, the whole
    // inverses struct is passed in its place.
    auto spaces = zor_SourceSpaceBlocks(src, src_inverses ? *src_inverses : inverses, "fwd.src", label);

    // The tags, in the order of MNE's writer.
    ZorTagList t;
    // This block stays open across several batches of tags: its start goes out with the first
    // add_tags, its end with the last.
    t.start(K::block::mne);
    zor_EnvBlock(id, text[1], text[2], label, &t);
    t.start(K::block::mne_parent_mri_file);
    t.add_text(T::mne_file_name, text[0]);
    if (!mri_id.empty()) t.add(T::parent_file_id, K::type::id_struct, mri_id.data(), 5);
    // The host's mri_head_t inverse is paired with whichever of the two transforms is taken here.
    const std::vector<double> x =
        trans_values(mri_t ? *mri_t : mri_head_t, inverses.field("mri_head_t"), "the MRI transform", label);
    t.add(T::coord_trans, K::type::coord_trans_struct, x.data(), 26);
    t.end(K::block::mne_parent_mri_file);
    t.append(meas);
    // The source spaces are finished parts, not tags in t, so what has been gathered up to here
    // must go ahead of them. t then starts afresh, so that these tags are not added a second time.
    parts->add_tags(t, label);
    parts->add_made(std::move(spaces));
    t = ZorTagList();
    const double METHODS[2] = {1, 2};   // FIFFV_MNE_MEG, FIFFV_MNE_EEG: the method of each block
    const double FIXED = 1, FREE = 2;    // FIFFV_MNE_FIXED_ORI, FIFFV_MNE_FREE_ORI
    for (int part = 0; part < 2; ++part) {
        const std::vector<int64_t> &r = picks[part];
        // A solution with only MEG or only EEG rows gets one block; no block with zero channels is
        // written.
        if (r.empty()) continue;
        t.start(K::block::mne_forward_solution);
        t.add_int(T::mne_included_methods, METHODS[part]);
        t.add_int(T::mne_coord_frame, coord_frame);
        t.add_int(T::mne_source_orientation, fixed ? FIXED : FREE);
        // MNE's writer puts the two counts in one order in the MEG block and
        // in the other in the EEG block.
        const double nr = static_cast<double>(r.size());
        if (part == 0) {
            t.add_int(T::mne_source_space_npoints, nsource);
            t.add_int(T::nchan, nr);
        } else {
            t.add_int(T::nchan, nr);
            t.add_int(T::mne_source_space_npoints, nsource);
        }
        const std::string row_names = joined(names, r);
        // t enters with the start and header tags of the solution block, which named_matrix puts
        // out ahead of its own matrix. It comes back holding only the end of the named matrix.
        named_matrix(T::mne_forward_solution, S, r, row_names, label, &t, parts);
        // The gradient shares the rows and the names of the solution, so both matrices describe
        // the same channels in the same order.
        if (G) named_matrix(T::mne_forward_solution_grad, *G, r, row_names, label, &t, parts);
        // Queued behind the named matrix's end still in t. The pair goes out with the next block's
        // first matrix, or with the last add_tags when no block follows.
        t.end(K::block::mne_forward_solution);
    }
    t.end(K::block::mne);
    // Needed even with no further matrix: the ends of the last named matrix, of its solution block
    // and of the outer block are still waiting in t.
    parts->add_tags(t, label);
}
