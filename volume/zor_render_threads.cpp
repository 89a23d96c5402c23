// The helper threads of the renderer (see zor_render_threads.h): a pool of
// idle threads kept between calls, and threads started for one call when the
// pool is in use by another host thread or the process has forked.
#include "zor_render_threads.h"

#include <condition_variable>
#include <mutex>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zor_render {

namespace {

// Idle threads wait for a job; a call posts one with the number of helpers
// it wants, runs it itself, then withdraws the offer and waits until every
// helper that took it has returned, so no helper touches a job after its
// call has returned. A helper that finds the job's work gone returns at
// once. The pool is a function-local static: it is destroyed (its threads
// told to stop and joined) when the module is unloaded or the process ends.
class Pool {
   public:
    Pool() : pid_(getpid()) {}
    Pool(const Pool &) = delete;
    Pool &operator=(const Pool &) = delete;
    ~Pool() {
        {
            std::lock_guard<std::mutex> lk(m_);
            stop_ = true;
        }
        wake_.notify_all();
        for (std::thread &t : threads_) {
            // In a forked child the threads were not copied: nothing to join.
            if (getpid() != pid_)
                t.detach();
            else
                t.join();
        }
    }

    // False when the pool cannot serve the call (another call holds it, or
    // this is a forked child whose pool threads do not exist).
    bool run(int helpers, void (*body)(void *), void *ctx) {
        std::unique_lock<std::mutex> owner(use_, std::try_to_lock);
        if (!owner.owns_lock() || getpid() != pid_) return false;
        while (static_cast<int>(threads_.size()) < helpers) {
            try {
                threads_.emplace_back([this] { serve(); });
            } catch (...) {
                break;  // fewer helpers
            }
        }
        {
            std::lock_guard<std::mutex> lk(m_);
            body_ = body;
            ctx_ = ctx;
            offered_ = helpers < static_cast<int>(threads_.size())
                           ? helpers
                           : static_cast<int>(threads_.size());
        }
        wake_.notify_all();
        body(ctx);
        std::unique_lock<std::mutex> lk(m_);
        offered_ = 0;
        done_.wait(lk, [this] { return running_ == 0; });
        body_ = nullptr;
        ctx_ = nullptr;
        return true;
    }

   private:
    void serve() {
        std::unique_lock<std::mutex> lk(m_);
        for (;;) {
            wake_.wait(lk, [this] { return stop_ || offered_ > 0; });
            if (stop_) return;
            --offered_;
            ++running_;
            void (*body)(void *) = body_;
            void *ctx = ctx_;
            lk.unlock();
            body(ctx);
            lk.lock();
            if (--running_ == 0) done_.notify_all();
        }
    }

    const pid_t pid_;
    std::mutex use_;  // held by the call the pool serves
    std::mutex m_;    // guards everything below
    std::condition_variable wake_, done_;
    std::vector<std::thread> threads_;
    void (*body_)(void *) = nullptr;
    void *ctx_ = nullptr;
    int offered_ = 0;  // helpers the job still takes
    int running_ = 0;  // helpers inside the job
    bool stop_ = false;
};

Pool &pool() {
    static Pool p;
    return p;
}

// Threads started for this call alone, joined before it returns.
void run_started(int helpers, void (*body)(void *), void *ctx) {
    std::vector<std::thread> threads;
    try {
        threads.reserve(static_cast<size_t>(helpers));
        for (int t = 0; t < helpers; ++t) threads.emplace_back(body, ctx);
    } catch (...) {
        // No memory or no more threads: the threads already running and the
        // calling thread do the work.
    }
    body(ctx);
    for (std::thread &t : threads) t.join();
}

}  // namespace

void run_on_threads(int helpers, void (*body)(void *), void *ctx) {
    if (helpers <= 0) {
        body(ctx);
        return;
    }
    bool pooled = false;
    try {
        pooled = pool().run(helpers, body, ctx);
    } catch (...) {
        // A lock that cannot be taken: no pool for this call.
    }
    if (!pooled) run_started(helpers, body, ctx);
}

}  // namespace zor_render
