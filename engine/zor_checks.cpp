/*
 * Turns a scanned tag table and its block tree into short English phrases: what a cut-off end
 * leaves out, and what sort of data is present. zor_CheckWords is the entry by name: it validates
 * the word, builds the tree, then hands both to one of the two phrase builders. Those only read
 * their arguments and return a string, so they can also be called directly with a tree built from
 * the same table.
 */
#include "zor_checks.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "zor_info_kinds.h"

namespace {

// The parameters widen 32-bit kinds to long long, so fmt may use only %lld, at most twice. Text
// beyond 255 characters is cut off.
std::string format(const char *fmt, long long a, long long b) {
    char buf[256];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

std::string bytes_missing(int64_t n) {
    return n == 1 ? std::string("1 byte missing") : std::to_string(n) + " bytes missing";
}

}  // namespace

std::string zor_CheckMissing(const ZorTagTable &t, const ZorTree &tree, int64_t cut, int64_t tail) {
    std::string what;
    if (cut > 0 && cut <= t.ntags()) {
        const size_t i = static_cast<size_t>(cut - 1);
        // Payload bytes present after the 16-byte header: a tag at byte 100 of size 50 in a file
        // of 136 bytes has 20, so 30 are missing.
        const int64_t have = t.len - t.fpos[i] - 16;
        what = format("the file ends inside the tag of kind %lld at byte %lld", t.kind[i],
                      static_cast<long long>(t.fpos[i])) +
               format(" (%lld of %lld payload bytes present, ", static_cast<long long>(have),
                      static_cast<long long>(t.size[i])) +
               bytes_missing(t.size[i] - have) + ")";
    } else if (tail > 0) {
        what = format("the file ends inside a tag header (%lld bytes at byte %lld, ", static_cast<long long>(tail),
                      static_cast<long long>(t.len - tail)) +
               bytes_missing(16 - tail) + ")";
    }
    // Open blocks are counted, but only the last one in tree order is named; the count is added
    // when there are several.
    int64_t nopen = 0, last = -1;
    for (int64_t b = 0; b < tree.nblocks(); ++b)
        if (tree.open[static_cast<size_t>(b)]) {
            ++nopen;
            last = b;
        }
    if (nopen == 0) return what;
    const size_t lb = static_cast<size_t>(last);
    // tree.first holds an index into the tag table, which fpos turns into a byte position.
    std::string blocks = format("ends inside a block of kind %lld begun at byte %lld", tree.kind[lb],
                                static_cast<long long>(t.fpos[static_cast<size_t>(tree.first[lb])]));
    if (nopen > 1) blocks += " (" + std::to_string(nopen) + " blocks left open)";
    return what.empty() ? "the file " + blocks : what + "; it " + blocks;
}

std::string zor_CheckHolds(const ZorTagTable &t, const ZorTree &tree) {
    using namespace zor_kind;
    static const struct {
        int32_t kind;
        const char *what;
    } kinds[] = {{block::mne_forward_solution, "a forward solution"},
                 {block::mne_inverse_solution, "an inverse operator"},
                 {block::mne_source_space, "source spaces"},
                 {block::bem, "BEM surfaces"},
                 {block::mne_epochs, "epochs"},
                 {block::epochs_old, "epochs"},
                 {block::evoked, "evoked data"},
                 {block::raw_data, "a raw recording"},
                 {block::continuous_data, "a raw recording"},
                 {block::ias_raw_data, "a raw recording"},
                 {block::mne_cov, "a covariance matrix"},
                 {block::mne_events, "an event list"},
                 {block::mne_ica, "an ICA decomposition"},   // an ICA file holds an info too
                 {block::meas_info, "a measurement info"},
                 {block::proj, "projectors"},
                 {block::mne_morph_map, "a morph map"},
                 {block::mne_annotations, "annotations"},
                 {block::isotrak, "digitized points"}};
    // The outer loop runs over the table, so its order decides the answer, not the order of blocks
    // in the file.
    for (const auto &k : kinds)
        if (std::find(tree.kind.begin(), tree.kind.end(), k.kind) != tree.kind.end()) return k.what;
    // This looks among the tags, not the blocks, so a file without any block can still match.
    if (std::find(t.kind.begin(), t.kind.end(), tag::coord_trans) != t.kind.end())
        return "a coordinate transformation";
    if (tree.kind.empty()) return "no blocks";
    // The kinds as the host's mat2str writes them: one number, or a row in
    // brackets.
    std::vector<int32_t> u(tree.kind);
    // unique drops only adjacent duplicates, hence the sort: kinds 7, 5, 7 give "[5 7]", and 7, 7
    // gives "7".
    std::sort(u.begin(), u.end());
    u.erase(std::unique(u.begin(), u.end()), u.end());
    std::string list;
    for (size_t k = 0; k < u.size(); ++k) list += (k ? " " : "") + std::to_string(u[k]);
    if (u.size() > 1) list = "[" + list + "]";
    return "blocks of kind " + list + " only";
}

bool zor_CheckWords(const std::string &what, const ZorTagTable &t, int64_t cut, int64_t tail, std::string *words,
                    ZorEngineError *err) {
    // Rejecting other words here lets the choice below treat anything but "missing" as "holds".
    if (what != "missing" && what != "holds") {
        *err = {"zor:badArgument", "unknown check '" + what + "' (missing or holds)"};
        return false;
    }
    ZorTree tree;
    if (!zor_InfoTree(t, &tree, err)) return false;
    *words = what == "missing" ? zor_CheckMissing(t, tree, cut, tail) : zor_CheckHolds(t, tree);
    return true;
}
