// The engine's reader of tags within the block tree (zor_InfoTree): which
// blocks of a kind lie inside another, which tags a block holds itself.
// Internal to the engine's decoders, as zor_tag.h. Blocks are 0-based;
// -1 stands for the whole file (as `within`) or for no block (as a result).
#ifndef ZOR_TREE_H
#define ZOR_TREE_H

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "zor_info.h"
#include "zor_tag.h"

namespace zor_decode {

class Reader : public TagReader {
   public:
    Reader(const ZorTagTable &t, const ZorTree &tree) : TagReader(t), tr_(tree) {}

    const ZorTree &tree() const { return tr_; }

    // Blocks of any of `kinds`, inside `within` when within >= 0, in order.
    std::vector<int64_t> blocks(std::initializer_list<int32_t> kinds, int64_t within = -1) const;
    // The first block of `kind` inside `within`, or -1.
    int64_t first_block(int32_t kind, int64_t within = -1) const;
    // The block of `kind` inside `within` when there is exactly one, else -1.
    int64_t only_block(int32_t kind, int64_t within = -1) const;
    // Block b lies inside block outer (and is not outer itself).
    bool inside(int64_t b, int64_t outer) const {
        return tr_.first[b] > tr_.first[outer] && tr_.last[b] <= tr_.last[outer];
    }
    // The tags block b holds itself (not those of its children, not its own
    // start and end tags); b = -1: the tags outside every block.
    Tags own(int64_t b) const;
    // Own tags of one kind.
    Tags own(int64_t b, int32_t kind) const { return of_kind(own(b), kind); }

   private:
    // The child of b (a top block for b = -1) that holds tag i, or -1: the
    // block owning i, climbed up to b's level.
    int64_t child_at(int64_t i, int64_t b) const {
        int64_t x = tr_.owner[i];
        while (x >= 0 && tr_.parent[x] != b) x = tr_.parent[x];
        return x;
    }

    const ZorTree &tr_;
};

// Runs fn(R) with a reader R of t and tree: what each decoder the hosts
// call does; false (and *err) when it met a fault.
template <typename Fn>
bool with_reader(const ZorTagTable &t, const ZorTree &tree, ZorEngineError *err, Fn fn) {
    return guarded(err, [&] {
        Reader R(t, tree);
        fn(R);
    });
}

}  // namespace zor_decode

#endif
