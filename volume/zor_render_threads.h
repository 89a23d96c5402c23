// The threads of one renderer call: two phases of work items over the
// calling thread and a set of helper threads.
//
// zor_render.cpp runs the table fills (the brick copy and the cell extremes
// of zor_render_volume.h and zor_render_skip.h) as the first phase and the
// tiles (zor_render_steps.h) as the second. The helpers come from a pool
// (zor_render_threads.cpp) that keeps its idle threads between calls, since
// starting a dozen threads costs about half a millisecond per call; it holds
// nothing a call can see, and its threads are joined when the module is
// unloaded or the process ends.
#ifndef ZOR_RENDER_THREADS_H
#define ZOR_RENDER_THREADS_H

#include <atomic>
#include <cstdint>
#include <thread>

namespace zor_render {

// Runs body(ctx) on the calling thread and on up to helpers other threads at
// the same time, and returns once every one of them has returned. Where no
// helper is to be had (no memory, no more threads), body runs on fewer
// threads, at least on the calling one; body must give the same result
// however many threads run it.
void run_on_threads(int helpers, void (*body)(void *), void *ctx);

// Runs first(0 .. n1-1), then, once all of those are done and between()
// agrees, second(0 .. n2-1), on up to `threads` threads, the calling thread
// included. Items are handed out one at a time, so a thread that starts late
// (or not at all) holds nobody up. One set of threads serves both phases.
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
    using Work = decltype(work);
    if (threads <= 1) {
        work();
        return;
    }
    run_on_threads(threads - 1, [](void *w) { (*static_cast<const Work *>(w))(); },
                   const_cast<void *>(static_cast<const void *>(&work)));
}

}  // namespace zor_render

#endif
