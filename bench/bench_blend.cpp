// Colour blending (command 23) and vertex blending (command 25) beside a
// memcpy of the output's bytes, measured in the same run: the kernels alone
// and the whole commands through the host (argument checks, output creation).
// The summary at the end prints each rate relative to memcpy.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_report.h"
#include "zor_blend.h"
#include "zor_test_util.h"

namespace {

// Times two blending kernels, and the host commands around them, against a memcpy that writes the
// same number of bytes. One shared data set is built on first use; each benchmark times its own
// loop with a steady clock and passes a name, a byte count and the start time to a recorder, which
// keeps the rate under that name. After the run, a printer registered at start-up looks the names
// up in pairs and divides the rates.
constexpr int kSide = 2048;                   // images of 2048 x 2048 pixels
constexpr int kPoints = 1024 * 1024;          // 1M vertex positions
constexpr int kRows = 4096;                   // target table rows

struct Data {
    std::vector<unsigned char> a, b, out;
    std::vector<double> pts, table, vout;
    std::vector<int32_t> idx;
    // Members are initialised in declaration order, so a must stay declared before b and out, and
    // pts before vout, whose sizes are read from them. The fixed seed gives the same inputs in
    // every run.
    Data()
        : a(size_t(3) * kSide * kSide), b(a.size()), out(a.size()),
          pts(size_t(3) * kPoints), table(size_t(3) * kRows), vout(pts.size()), idx(kPoints) {
        uint32_t x = 12345;
        auto next = [&] { return x = x * 1664525u + 1013904223u; };
        const size_t P = size_t(kSide) * kSide;
        for (size_t e = 0; e < P; ++e) {
            // About a tenth of the base pixels black, a fifth of the others
            // black in cdata2: every branch of the blend is taken.
            const bool black_a = next() % 10 == 0, black_b = next() % 5 == 0;
            for (int k = 0; k < 3; ++k) {
                // A pixel's three values lie P bytes apart, one per plane. The | 1 applies after
                // the shift, so a base pixel that is not black has no zero component: a draw of
                // 0x5A000000 gives 0x5A | 1 = 0x5B.
                a[k * P + e] = black_a ? 0 : static_cast<unsigned char>(next() >> 24 | 1);
                b[k * P + e] = black_b ? 0 : static_cast<unsigned char>(next() >> 24);
            }
        }
        for (double &p : pts) p = double(next() % 100000) / 100;
        for (double &t : table) t = double(next() % 100000) / 100;
        for (int32_t &i : idx) i = static_cast<int32_t>(next() % (kRows + 1));  // 0 = no target
        std::memset(out.data(), 1, out.size());
        std::memset(vout.data(), 1, vout.size() * sizeof(double));
    }
};

Data &data() {
    // Built on the first call; the benchmarks call it before they read the clock, so the fill is
    // not timed.
    static Data d;
    return d;
}

// The library may run a benchmark several times while it settles the iteration count; each run
// overwrites the rate under its name, so the last figure remains.
std::map<std::string, double> &rates() {
    static std::map<std::string, double> r;
    return r;
}

using Clock = std::chrono::steady_clock;

void record(benchmark::State &state, const std::string &name, size_t bytes,
            Clock::time_point start) {
    // The clock is read first, so the bookkeeping below is not timed. With 100 iterations of
    // 12,582,912 bytes in 0.1 s, the rate is 1,258,291,200 / 0.1 / 1e9 = 12.58 GB/s.
    const double s = std::chrono::duration<double>(Clock::now() - start).count();
    const double gbps = double(state.iterations()) * double(bytes) / s / 1e9;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    state.counters["GBps_out"] = gbps;
    rates()[name] = gbps;
}

void BM_MemcpyImage(benchmark::State &state) {
    Data &d = data();
    auto start = Clock::now();
    for (auto _ : state) {
        std::memcpy(d.out.data(), d.a.data(), d.out.size());
        // Makes the compiler treat the written bytes as observed; otherwise it could drop the
        // repeated copies.
        benchmark::ClobberMemory();
    }
    record(state, "memcpy image", d.out.size(), start);
}
BENCHMARK(BM_MemcpyImage)->UseRealTime();

void BM_UnionCdataKernel(benchmark::State &state) {
    Data &d = data();
    const int dims[3] = {kSide, kSide, 3};
    auto start = Clock::now();
    for (auto _ : state) {
        zor_UnionCdata(d.a.data(), d.b.data(), 0.29, 0.7, 1, dims, d.out.data());
        benchmark::ClobberMemory();
    }
    record(state, "command 23 kernel", d.out.size(), start);
}
BENCHMARK(BM_UnionCdataKernel)->UseRealTime();

void BM_UnionCdataCommand(benchmark::State &state) {
    Data &d = data();
    zt::Args args;
    // The inputs are filled before the clock starts, with the same bytes and parameters as the
    // kernel run, so the two rates can be compared.
    mxArray *A = args.array(mxUINT8_CLASS, {kSide, kSide, 3});
    mxArray *B = args.array(mxUINT8_CLASS, {kSide, kSide, 3});
    std::memcpy(mxGetData(A), d.a.data(), d.a.size());
    std::memcpy(mxGetData(B), d.b.data(), d.b.size());
    const std::vector<const mxArray *> in = {args.scalar(23), A, B, args.scalar(0.29),
                                             args.scalar(0.7), args.scalar(1)};
    auto start = Clock::now();
    for (auto _ : state) {
        // The result lives for one iteration, so both its creation and its destruction are timed.
        auto r = zorhost::call(zt::module_entry(), 1, in);
        benchmark::DoNotOptimize(r.outputs.data());
    }
    record(state, "command 23 via host", d.out.size(), start);
}
BENCHMARK(BM_UnionCdataCommand)->UseRealTime();

void BM_MemcpyPoints(benchmark::State &state) {
    Data &d = data();
    auto start = Clock::now();
    for (auto _ : state) {
        std::memcpy(d.vout.data(), d.pts.data(), d.vout.size() * sizeof(double));
        benchmark::ClobberMemory();
    }
    record(state, "memcpy points", d.vout.size() * sizeof(double), start);
}
BENCHMARK(BM_MemcpyPoints)->UseRealTime();

void BM_VolTopoKernel(benchmark::State &state) {
    Data &d = data();
    // tdims carries just the row count, while the table itself holds three values per row.
    const int dims[3] = {kPoints, 1, 3}, tdims[1] = {kRows};
    auto start = Clock::now();
    for (auto _ : state) {
        zor_VolTopo(d.pts.data(), dims, d.idx.data(), 0.25, d.table.data(), tdims, d.vout.data());
        benchmark::ClobberMemory();
    }
    record(state, "command 25 kernel", d.vout.size() * sizeof(double), start);
}
BENCHMARK(BM_VolTopoKernel)->UseRealTime();

void BM_VolTopoCommand(benchmark::State &state) {
    Data &d = data();
    zt::Args args;
    mxArray *P = args.array(mxDOUBLE_CLASS, {kPoints, 1, 3});
    mxArray *I = args.array(mxINT32_CLASS, {kPoints, 1});
    std::memcpy(mxGetPr(P), d.pts.data(), d.pts.size() * sizeof(double));
    std::memcpy(mxGetData(I), d.idx.data(), d.idx.size() * sizeof(int32_t));
    mxArray *T = args.doubles(kRows, 3);
    std::memcpy(mxGetPr(T), d.table.data(), d.table.size() * sizeof(double));
    const std::vector<const mxArray *> in = {args.scalar(25), P, I, args.scalar(0.25), T};
    auto start = Clock::now();
    for (auto _ : state) {
        auto r = zorhost::call(zt::module_entry(), 1, in);
        benchmark::DoNotOptimize(r.outputs.data());
    }
    record(state, "command 25 via host", d.vout.size() * sizeof(double), start);
}
BENCHMARK(BM_VolTopoCommand)->UseRealTime();

void print_summary() {
    if (rates().empty()) return;
    std::printf("\nblending, output bytes per second relative to memcpy of the same bytes:\n");
    // Each name must equal a string passed to record(); a pair with a name that was not recorded,
    // through a filter or a changed string, is skipped silently.
    const char *pairs[][2] = {{"command 23 kernel", "memcpy image"},
                              {"command 23 via host", "memcpy image"},
                              {"command 25 kernel", "memcpy points"},
                              {"command 25 via host", "memcpy points"}};
    for (const auto &p : pairs) {
        auto a = rates().find(p[0]), b = rates().find(p[1]);
        if (a == rates().end() || b == rates().end()) continue;
        std::printf("  %-22s %6.2f GB/s  %5.2f x %s (%.2f GB/s)\n", p[0], a->second,
                    a->second / b->second, p[1], b->second);
    }
}

ZorBenchReport report(print_summary);

}  // namespace
