// The threads of one renderer call: two phases of work items over a set of
// threads started for the call and joined before it returns.
//
// zor_render.cpp runs the table fills (the brick copy and the cell extremes
// of zor_render_volume.h and zor_render_skip.h) as the first phase and the
// tiles (zor_render_steps.h) as the second. Nothing outlives the call.
#ifndef ZOR_RENDER_THREADS_H
#define ZOR_RENDER_THREADS_H

#include <atomic>
#include <cstdint>
#include <exception>
#include <thread>

namespace zor_render {

// Runs first(0 .. n1-1), then, once all of those are done and between()
// agrees, second(0 .. n2-1), on up to `threads` threads, the calling thread
// included. Items are handed out one at a time, so a thread that starts late
// (or not at all: threads that cannot be created leave their share to the
// others) holds nobody up. One set of threads serves both phases, as starting
// threads costs more than a phase of a small call.
template <class First, class Between, class Second>
void run_phases(int threads, int64_t n1, const First &first, const Between &between, int64_t n2,
                const Second &second) {
    std::atomic<int64_t> next1{0}, done1{0}, next2{0};
    auto work = [&]() {
        for (;;) {
            const int64_t i = next1.fetch_add(1, std::memory_order_relaxed);
            if (i >= n1) break;
            first(i);
            done1.fetch_add(1, std::memory_order_release);
        }
        while (done1.load(std::memory_order_acquire) < n1) std::this_thread::yield();
        if (!between()) return;
        for (;;) {
            const int64_t i = next2.fetch_add(1, std::memory_order_relaxed);
            if (i >= n2) return;
            second(i);
        }
    };
    const int64_t most = n1 > n2 ? n1 : n2;
    if (threads > most) threads = static_cast<int>(most);
    // The threads start one another as a binary tree: thread t starts 2t + 1
    // and 2t + 2, then works, then joins them. Starting a thread (and waking
    // the core it lands on) costs tens of microseconds; in a tree the starts
    // overlap, and the last thread begins after about log2(threads) of them
    // instead of threads - 1.
    using Work = decltype(work);
    struct Tree {
        int threads;
        const Work &items;
        void run(int t) const {
            std::thread kids[2];
            for (int k = 0; k < 2; ++k) {
                const int c = 2 * t + 1 + k;
                if (c >= threads) break;
                try {
                    kids[k] = std::thread([this, c] { run(c); });
                } catch (...) {
                    // No memory or no more threads: the threads already
                    // running take every item.
                }
            }
            items();
            for (std::thread &k : kids)
                if (k.joinable()) k.join();
        }
    };
    const Tree tree{threads, work};
    tree.run(0);
}

}  // namespace zor_render

#endif
