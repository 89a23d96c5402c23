// The block tree of a listed file (zor_info.h) and the queries of the
// engine's decoders on it (zor_tree.h).
#include "zor_tree.h"

#include "zor_fiff_kinds.h"

namespace zor_decode {

// Scans the whole block list once per call. Results come out in the order of the blocks' start
// tags, because zor_InfoTree numbers blocks as they open.
std::vector<int64_t> Reader::blocks(std::initializer_list<int32_t> kinds, int64_t within) const {
    std::vector<int64_t> out;
    for (int64_t b = 0; b < tr_.nblocks(); ++b) {
        bool hit = false;
        for (int32_t k : kinds) hit = hit || tr_.kind[b] == k;
        if (!hit) continue;
        // inside() compares the starts strictly, so `within` itself is not returned even when its
        // own kind is among `kinds`.
        if (within >= 0 && !inside(b, within)) continue;
        out.push_back(b);
    }
    return out;
}

int64_t Reader::first_block(int32_t kind, int64_t within) const {
    for (int64_t b = 0; b < tr_.nblocks(); ++b)
        if (tr_.kind[b] == kind && (within < 0 || inside(b, within))) return b;
    return -1;
}

int64_t Reader::only_block(int32_t kind, int64_t within) const {
    const std::vector<int64_t> b = blocks({kind}, within);
    // No such block and several of them both give -1; a caller that must tell them apart asks
    // blocks() instead.
    return b.size() == 1 ? b[0] : -1;
}

Tags Reader::own(int64_t b) const {
    Tags out;
    const int64_t n = t().ntags();
    int64_t lo = 0, hi = n - 1;
    // A closed block's own start and end tags are left out of the range, but an open block has no
    // end tag, so its last tag is content. With first 3, a block closed at 9 gives 4..8; one still
    // open in a file of 10 tags gives 4..9.
    if (b >= 0) {
        lo = tr_.first[b] + 1;
        hi = tr_.last[b] - (tr_.open[b] ? 0 : 1);
    }
    for (int64_t i = lo; i <= hi; ++i) {
        if (tr_.owner[i] == b) {
            out.push_back(i);
            continue;
        }
        // A child's range is skipped at once.
        const int64_t c = child_at(i, b);
        // The loop's ++i then moves past the child's end tag. A child that was left open reaches
        // the last tag of the file, which ends the scan.
        if (c >= 0) i = tr_.last[c];
    }
    return out;
}

}  // namespace zor_decode

namespace tag = zor_kind::tag;
using zor_decode::be_int;
using zor_decode::guarded;
using zor_decode::throw_at;

// Builds the tree in one pass over the tags, with a stack of the open blocks. For the tags start,
// x, start, y, end, end the owners are 0 0 1 1 1 0, first is 0 2, last is 5 4, parent is -1 0 and
// level is 1 2.
bool zor_InfoTree(const ZorTagTable &t, ZorTree *tree, ZorEngineError *err) {
    return guarded(err, [&] {
        ZorTree &T = *tree;
        T = ZorTree();
        const int64_t n = t.ntags();
        T.owner.assign(static_cast<size_t>(n), -1);
        std::vector<int64_t> stack;
        for (int64_t i = 0; i < n; ++i) {
            const int32_t k = t.kind[i];
            if (k == tag::block_start) {
                // The block's kind is a 4-byte integer in the payload, behind the 16-byte tag
                // header, so a shorter payload must be refused before be_int reads it.
                if (t.size[i] < 4 || t.bpos[i] < 0)
                    throw_at(t.file, "zor:badStructure", "the block start at byte %lld has no block kind",
                             static_cast<long long>(t.fpos[i]));
                const int64_t b = T.nblocks();
                T.kind.push_back(be_int(t.B + t.bpos[i] + 16));
                T.first.push_back(i);
                // Provisional: a block whose end tag never comes keeps the last tag of the file as
                // its end and stays marked open.
                T.last.push_back(n - 1);
                T.open.push_back(1);
                T.parent.push_back(stack.empty() ? -1 : stack.back());
                T.level.push_back(static_cast<int64_t>(stack.size()) + 1);
                stack.push_back(b);
                T.owner[static_cast<size_t>(i)] = b;
            } else if (k == tag::block_end) {
                if (stack.empty())
                    throw_at(t.file, "zor:badStructure", "a block ends at byte %lld where none is open",
                             static_cast<long long>(t.fpos[i]));
                const int64_t b = stack.back();
                stack.pop_back();
                T.last[static_cast<size_t>(b)] = i;
                T.open[static_cast<size_t>(b)] = 0;
                T.owner[static_cast<size_t>(i)] = b;
            } else {
                T.owner[static_cast<size_t>(i)] = stack.empty() ? -1 : stack.back();
            }
        }
    });
}

// Turns the 0-based tree into the host's 1-based rows. The added 1 also makes the -1 of "no
// parent" or "no owner" a 0; levels already count from 1 and stay as they are.
ZorValue zor_TreeValue(const ZorTree &T, ZorValue *owner) {
    auto row = [&](const std::vector<int64_t> &v, int64_t add) {
        std::vector<double> d(v.size());
        for (size_t j = 0; j < v.size(); ++j) d[j] = static_cast<double>(v[j] + add);
        return ZorValue::row(std::move(d));
    };
    ZorValue blk = ZorValue::record({"kind", "first", "level", "last", "open", "parent"});
    std::vector<double> kinds(T.kind.begin(), T.kind.end());
    blk["kind"] = ZorValue::row(std::move(kinds));
    blk["first"] = row(T.first, 1);
    blk["level"] = row(T.level, 0);
    blk["last"] = row(T.last, 1);
    ZorValue open = ZorValue::row(std::vector<double>(T.open.begin(), T.open.end()));
    open.kind = ZorValue::kLogical;
    blk["open"] = std::move(open);
    blk["parent"] = row(T.parent, 1);
    if (owner) *owner = row(T.owner, 1);
    return blk;
}

