// Byte-order swaps (commands 2 to 5) on 64 MiB beside memcpy of the same
// bytes, each instruction-set path, and the tag listing (command 7) over
// 10000 tags. Run with --benchmark_counters_tabular=true; the ratio lines at
// the end compare each swap with memcpy measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_report.h"
#include "zor_bigendian.h"
#include "zor_fiff_stream.h"
#include "zor_test_util.h"

namespace {

constexpr size_t kBytes = size_t{64} << 20;

struct Buffers {
    std::vector<unsigned char> src, dst;
    Buffers() : src(kBytes + 1), dst(kBytes) {
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<unsigned char>(i * 131u);
        std::memset(dst.data(), 1, dst.size());  // fault the pages in before timing
    }
};

Buffers &buffers() {
    static Buffers b;
    return b;
}

std::map<std::string, double> &rates() {
    static std::map<std::string, double> r;
    return r;
}

using Clock = std::chrono::steady_clock;

// Throughput of the timed loop that began at `start`, kept for the ratios.
void record(benchmark::State &state, const std::string &name, Clock::time_point start) {
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double gbps = static_cast<double>(state.iterations()) * kBytes / seconds / 1e9;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBytes);
    state.counters["GBps"] = gbps;
    rates()[name] = gbps;
}

void BM_Memcpy(benchmark::State &state) {
    Buffers &b = buffers();
    auto start = Clock::now();
    for (auto _ : state) {
        std::memcpy(b.dst.data(), b.src.data(), kBytes);
        benchmark::ClobberMemory();
    }
    record(state, "memcpy", start);
}

// offset 1 gives an unaligned source, as a slice fiff.B(n:end) may be.
void BM_Swap32(benchmark::State &state) {
    Buffers &b = buffers();
    auto level = static_cast<ZorSimdLevel>(state.range(0));
    if (level > zor_SimdLevel()) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    const unsigned char *s = b.src.data() + state.range(1);
    auto start = Clock::now();
    for (auto _ : state) {
        zor_SwapBytes32At(level, s, b.dst.data(), kBytes / 4);
        benchmark::ClobberMemory();
    }
    record(state, "swap32 level " + std::to_string(state.range(0)) + " offset " +
                      std::to_string(state.range(1)), start);
}

void BM_Swap16(benchmark::State &state) {
    Buffers &b = buffers();
    auto level = static_cast<ZorSimdLevel>(state.range(0));
    if (level > zor_SimdLevel()) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    auto start = Clock::now();
    for (auto _ : state) {
        zor_SwapBytes16At(level, b.src.data(), b.dst.data(), kBytes / 2);
        benchmark::ClobberMemory();
    }
    record(state, "swap16 level " + std::to_string(state.range(0)), start);
}

// The array routines as commands 2 to 5 call them (the dispatching path).
void BM_ConvertCommands(benchmark::State &state) {
    Buffers &b = buffers();
    int cmd = static_cast<int>(state.range(0));
    auto start = Clock::now();
    for (auto _ : state) {
        switch (cmd) {
            case 2:
                zor_ConvertUINT32(reinterpret_cast<const uint32_t *>(b.src.data()),
                                  reinterpret_cast<uint32_t *>(b.dst.data()), kBytes / 4);
                break;
            case 3:
                zor_ConvertINT32(reinterpret_cast<const int32_t *>(b.src.data()),
                                 reinterpret_cast<int32_t *>(b.dst.data()), kBytes / 4);
                break;
            case 4:
                zor_ConvertFLOAT(reinterpret_cast<const float *>(b.src.data()),
                                 reinterpret_cast<float *>(b.dst.data()), kBytes / 4);
                break;
            default:
                zor_ConvertINT16(reinterpret_cast<const int16_t *>(b.src.data()),
                                 reinterpret_cast<int16_t *>(b.dst.data()), kBytes / 2);
                break;
        }
        benchmark::ClobberMemory();
    }
    record(state, "command " + std::to_string(cmd), start);
}

// memcpy into a freshly zero-filled block, as every command writes into a new
// host array: the baseline for the through-the-host figure below.
void BM_MemcpyIntoFreshArray(benchmark::State &state) {
    Buffers &b = buffers();
    auto start = Clock::now();
    for (auto _ : state) {
        void *fresh = std::calloc(kBytes, 1);
        std::memcpy(fresh, b.src.data(), kBytes);
        benchmark::DoNotOptimize(fresh);
        std::free(fresh);
    }
    record(state, "memcpy into a fresh array", start);
}

// The whole command through the host: argument fetch, a fresh zero-filled
// output (whose first touch costs page faults), the swap. For reference.
void BM_Command3ThroughHost(benchmark::State &state) {
    zt::Args a;
    mxArray *img = a.own(mxCreateNumericMatrix(1, kBytes, mxUINT8_CLASS, mxREAL));
    std::memcpy(mxGetData(img), buffers().src.data(), kBytes);
    mxArray *cmd = a.scalar(3), *n = a.scalar(kBytes / 4);
    auto start = Clock::now();
    for (auto _ : state) {
        auto r = zt::call(1, {cmd, img, n});
        benchmark::DoNotOptimize(r.ok);
    }
    record(state, "command 3 through the host", start);
}

// Command 7: the walk over 10000 short tags, in ns per tag.
void BM_TagListing(benchmark::State &state) {
    zt::FiffImage f;
    f.file_id();
    for (int i = 1; i < ZOR_FIFF_LIST_CAPACITY; ++i) f.tag(300, 2, std::vector<uint8_t>(i % 7 * 4));
    const int64_t tags = ZOR_FIFF_LIST_CAPACITY;
    std::vector<int32_t> k(tags), t(tags), s(tags), x(tags);
    for (auto _ : state) {
        ZorFiffWalk w;
        int32_t n = zor_SetFiffList(reinterpret_cast<const char *>(f.bytes.data()),
                                    static_cast<int64_t>(f.bytes.size()),
                                    static_cast<int32_t>(f.bytes.size()), &w, k.data(), t.data(),
                                    s.data(), x.data(), ZOR_FIFF_LIST_CAPACITY);
        benchmark::DoNotOptimize(n);
        benchmark::ClobberMemory();
    }
    // Inverted rate of (tags x 1e-9) per iteration: nanoseconds per tag.
    state.counters["ns_per_tag"] = benchmark::Counter(
        static_cast<double>(tags) * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TagListingThroughHost(benchmark::State &state) {
    zt::FiffImage f;
    f.file_id();
    for (int i = 1; i < ZOR_FIFF_LIST_CAPACITY; ++i) f.tag(300, 2, std::vector<uint8_t>(i % 7 * 4));
    zt::Args a;
    mxArray *img = a.bytes(f.bytes), *cmd = a.scalar(7),
            *len = a.scalar(static_cast<double>(f.bytes.size()));
    for (auto _ : state) {
        auto r = zt::call(4, {cmd, img, len});
        benchmark::DoNotOptimize(r.ok);
    }
    state.counters["ns_per_tag"] = benchmark::Counter(
        ZOR_FIFF_LIST_CAPACITY * 1e-9,
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Swap32)
    ->ArgsProduct({{ZOR_SIMD_PLAIN, ZOR_SIMD_SSSE3, ZOR_SIMD_AVX2}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_Swap16)
    ->Arg(ZOR_SIMD_PLAIN)
    ->Arg(ZOR_SIMD_SSSE3)
    ->Arg(ZOR_SIMD_AVX2)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_ConvertCommands)->DenseRange(2, 5)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Memcpy)->Name("BM_Memcpy_again")->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_MemcpyIntoFreshArray)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_Command3ThroughHost)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_TagListing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TagListingThroughHost)->Unit(benchmark::kMicrosecond);

}  // namespace

// Prints each swap's throughput as a ratio to memcpy's in this run.
static void print_ratios() {
    auto &r = rates();
    if (!r.count("memcpy")) return;
    double base = r["memcpy"];
    std::printf("\nthroughput relative to memcpy (%.2f GB/s) in this run:\n", base);
    for (auto &kv : r)
        if (kv.first != "memcpy")
            std::printf("  %-34s %6.2f GB/s  ratio %.2f\n", kv.first.c_str(), kv.second,
                        kv.second / base);
    if (r.count("memcpy into a fresh array") && r.count("command 3 through the host"))
        std::printf("  command 3 through the host / memcpy into a fresh array: ratio %.2f\n",
                    r["command 3 through the host"] / r["memcpy into a fresh array"]);
}

namespace {
const ZorBenchReport report_stream(print_ratios);
}  // namespace
