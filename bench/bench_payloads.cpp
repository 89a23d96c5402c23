// Raw-buffer joins (commands 11 to 13) and payload columns (16 to 19) over a
// 256 MiB image of 1-second raw buffers (306 channels x 1000 samples), each
// beside memcpy of the bytes it writes, measured in the same run; and the
// record decoders of commands 6, 8 and 15 over 10000 records. The ratio lines
// at the end divide each command's write rate by memcpy's for the same bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench_report.h"
#include "zor_fiff_payloads.h"
#include "zor_fiff_records.h"
#include "zor_test_util.h"

namespace {

// Builds synthetic images of big-endian tags, runs the payload and record decoders over them, and
// compares the payload write rates with memcpy. Images and large buffers are function-local
// statics, shared by the benchmarks and created on first use, so each benchmark fetches them
// before it starts its clock. Payload runs store their rate under a text key, which the printer at
// the end parses to find the matching memcpy figure. The record decoders stay out of that table
// and report nanoseconds per record instead.
constexpr size_t kImageBytes = size_t{256} << 20;
constexpr int32_t kChannels = 306, kSamples = 1000;

// An image of back-to-back raw buffers of w-byte samples, and their positions.
struct RawImage {
    std::vector<char> bytes;
    std::vector<double> positions;
    int64_t payload = 0;  // bytes of samples in all buffers
    // Only whole tags are stored, so the image ends slightly below kImageBytes. For w = 2 a tag
    // takes 16 + 612,000 bytes and 438 fit; for w = 4 it takes 16 + 1,224,000 and 219 fit. Both
    // images therefore carry 268,056,000 bytes of samples.
    explicit RawImage(int w) {
        const int32_t size = kChannels * kSamples * w;
        const size_t tags = kImageBytes / (16 + size);
        bytes.resize(tags * (16 + size));
        for (size_t t = 0; t < tags; ++t) {
            char *h = bytes.data() + t * (16 + size);
            // The 16-byte tag header is four 32-bit words, swapped so that a little-endian host
            // stores them big-endian. The third is the payload size in bytes.
            const uint32_t head[4] = {__builtin_bswap32(300), __builtin_bswap32(w == 2 ? 2 : 3),
                                      __builtin_bswap32(static_cast<uint32_t>(size)), 0};
            std::memcpy(h, head, 16);
            for (int32_t i = 0; i < size; ++i) h[16 + i] = static_cast<char>((t * 7 + i) * 131);
            // A position is the offset of the tag's header, not of its samples: 0, 612016, 1224032
            // and so on for w = 2.
            positions.push_back(static_cast<double>(t * (16 + size)));
            payload += size;
        }
    }
};

RawImage &image(int w) {
    // The first call builds both images, whichever width is asked for, so it is slow and must
    // happen outside a timed loop.
    static RawImage i16(2), i32(4);
    return w == 2 ? i16 : i32;
}

// Output and memcpy source buffers, faulted in before any timing.
constexpr size_t kOutBytes = size_t{1} << 30;
std::vector<char> &out_buffer() {
    // The size must cover the largest output, that of command 19: 134,028,000 two-byte samples
    // widened to doubles take 1,072,224,000 bytes, just under the 1,073,741,824 here.
    static std::vector<char> b(kOutBytes, 1);
    return b;
}
std::vector<char> &copy_source() {
    static std::vector<char> b(kOutBytes, 2);
    return b;
}

std::map<std::string, double> &rates() {
    static std::map<std::string, double> r;
    return r;
}

using Clock = std::chrono::steady_clock;

void record(benchmark::State &state, const std::string &name, int64_t bytes,
            Clock::time_point start) {
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double gbps = static_cast<double>(state.iterations()) * bytes / seconds / 1e9;
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * bytes);
    state.counters["GBps_written"] = gbps;
    rates()[name] = gbps;
}

// Bytes each command writes for its image.
int64_t written(int cmd) {
    const RawImage &img = image(cmd == 11 || cmd == 19 ? 2 : 4);
    if (cmd <= 13) return img.payload;
    // Commands 16 to 19 turn each sample into one 8-byte double, so the output is twice the
    // payload for four-byte samples (536,112,000 bytes) and four times for two-byte ones.
    return img.payload / (cmd == 19 ? 2 : 4) * 8;
}

void BM_MemcpyOf(benchmark::State &state) {
    int cmd = static_cast<int>(state.range(0));
    // Computed before the clock starts, because the call may have to build the images.
    int64_t bytes = written(cmd);
    char *dst = out_buffer().data();
    const char *src = copy_source().data();
    auto start = Clock::now();
    for (auto _ : state) {
        std::memcpy(dst, src, static_cast<size_t>(bytes));
        benchmark::ClobberMemory();
    }
    record(state, "memcpy for " + std::to_string(cmd), bytes, start);
}

void BM_RawCommand(benchmark::State &state) {
    int cmd = static_cast<int>(state.range(0));
    RawImage &img = image(cmd == 11 ? 2 : 4);
    char *out = out_buffer().data();
    auto n = static_cast<int32_t>(img.positions.size());
    auto start = Clock::now();
    for (auto _ : state) {
        if (cmd == 11)
            zor_SetRawINT16(img.bytes.data(), img.positions.data(), n,
                            reinterpret_cast<int16_t *>(out));
        else if (cmd == 12)
            zor_SetRawINT32(img.bytes.data(), img.positions.data(), n,
                            reinterpret_cast<int32_t *>(out));
        else
            zor_SetRawSINGLE(img.bytes.data(), img.positions.data(), n,
                             reinterpret_cast<float *>(out));
        benchmark::ClobberMemory();
    }
    // written() is evaluated before record() reads the clock, but the images exist by now, so it
    // costs only a little arithmetic.
    record(state, "command " + std::to_string(cmd), written(cmd), start);
}

// Commands 16 to 19: one column per buffer. range(1) picks the path.
void BM_ColumnCommand(benchmark::State &state) {
    int cmd = static_cast<int>(state.range(0));
    auto level = static_cast<ZorSimdLevel>(state.range(1));
    // Relies on the levels being ordered by capability. Returning before the loop also keeps a
    // skipped path out of the rates.
    if (level > zor_SimdLevel()) {
        state.SkipWithError("not supported by this processor");
        return;
    }
    RawImage &img = image(cmd == 19 ? 2 : 4);
    // The payload types must be numbered 0 to 3 in the order of commands 16 to 19.
    const auto t = static_cast<ZorPayloadType>(cmd - 16);
    auto count = static_cast<int32_t>(img.positions.size());
    int32_t n = kChannels * kSamples;
    auto *out = reinterpret_cast<double *>(out_buffer().data());
    auto start = Clock::now();
    for (auto _ : state) {
        zor_SetPayloadColumnsAt(level, t, img.bytes.data(), img.positions.data(), count, n, out);
        benchmark::ClobberMemory();
    }
    // Level 0 is labelled as the plain path. The suffix follows the number, so the printer can
    // still read the command from the key.
    record(state, "command " + std::to_string(cmd) + (level ? "" : " plain path"), written(cmd),
           start);
}

// Records: 10000 tags of each kind, decoded in one pass into outputs sized
// beforehand (no other allocation).
constexpr int32_t kRecords = 10000;

struct Records {
    std::vector<uint8_t> bytes;
    std::vector<double> positions;
    Records(int32_t payload, int32_t kind) {
        zt::FiffImage f;
        std::vector<uint8_t> p(payload);
        for (int32_t r = 0; r < kRecords; ++r) {
            for (int32_t i = 0; i < payload; ++i) p[i] = static_cast<uint8_t>(r + i * 13);
            f.tag(kind, 30, p);
        }
        bytes = std::move(f.bytes);
        positions.assign(f.positions.begin(), f.positions.end());
    }
};

void BM_Command6(benchmark::State &state) {
    // Static, so that the repeated runs the library makes share one set of records.
    static Records recs(96, 203);
    int32_t scan, log, kind, coil, unit[2];
    float cal[2], pos[12];
    uint8_t name[8];
    const char *b = reinterpret_cast<const char *>(recs.bytes.data());
    for (auto _ : state) {
        // Command 6 decodes one record per call, so the loop makes 10000 calls that overwrite the
        // same locals. Adding 16 steps over the tag header to the payload.
        for (double p : recs.positions)
            zor_SetChRecord(b + static_cast<int32_t>(p) + 16, 0, &scan, &log, &kind, cal, &coil,
                            pos, unit, name);
        benchmark::DoNotOptimize(scan);
        benchmark::ClobberMemory();
    }
    // The library multiplies the value by the iterations, divides by the time and inverts the
    // result. A pass of 50 us gives 1e-5 / 5e-5 = 0.2, inverted to 5 ns per record.
    state.counters["ns_per_record"] = benchmark::Counter(
        kRecords * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Command8(benchmark::State &state) {
    static Records recs(96, 203);
    std::vector<int32_t> scan(kRecords), log(kRecords), kind(kRecords), coil(kRecords),
        unit(2 * kRecords);
    std::vector<float> cal(2 * kRecords), pos(12 * kRecords);
    std::vector<int8_t> name(8 * kRecords);
    for (auto _ : state) {
        // One call decodes all the records into arrays, with the same number of values per record
        // as the locals of BM_Command6.
        zor_SetChInform(reinterpret_cast<const char *>(recs.bytes.data()), recs.positions.data(),
                        kRecords, scan.data(), log.data(), kind.data(), cal.data(), coil.data(),
                        pos.data(), unit.data(), name.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_record"] = benchmark::Counter(
        kRecords * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Command15(benchmark::State &state) {
    static Records recs(20, 213);
    std::vector<double> pts(5 * kRecords);
    for (auto _ : state) {
        zor_SetDigitizedPoints(reinterpret_cast<const char *>(recs.bytes.data()),
                               recs.positions.data(), kRecords, pts.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_record"] = benchmark::Counter(
        kRecords * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// These four arguments must cover every baseline named in print_payload_ratios(); a command whose
// baseline was not run gets no ratio line.
BENCHMARK(BM_MemcpyOf)->Arg(11)->Arg(12)->Arg(16)->Arg(19)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_RawCommand)->DenseRange(11, 13)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_ColumnCommand)
    ->ArgsProduct({{16, 17, 18, 19}, {ZOR_SIMD_AVX2, ZOR_SIMD_PLAIN}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_Command6)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Command8)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Command15)->Unit(benchmark::kMicrosecond);

}  // namespace

static void print_payload_ratios() {
    auto &r = rates();
    // Commands with the same bytes written share a memcpy figure: 12 and 13
    // write what 12 writes, 16 to 18 what 16 writes.
    const std::map<int, int> baseline = {{11, 11}, {12, 12}, {13, 12}, {16, 16},
                                         {17, 16}, {18, 16}, {19, 19}};
    std::printf("\npayload commands, write rate relative to memcpy of the same bytes in this run:\n");
    for (auto &kv : r) {
        if (kv.first.rfind("command ", 0) != 0) continue;
        // The prefix is 8 characters long and stoi stops at the first non-digit, so "command 16
        // plain path" gives 16. A new command needs an entry in the map, since at() throws for a
        // missing key.
        int cmd = std::stoi(kv.first.substr(8));
        std::string base = "memcpy for " + std::to_string(baseline.at(cmd));
        // A filtered run may lack the baseline. Testing first also keeps r[base] below from
        // inserting a zero rate.
        if (!r.count(base)) continue;
        std::printf("  %-28s %6.2f GB/s   %-16s %6.2f GB/s   ratio %.2f\n", kv.first.c_str(),
                    kv.second, base.c_str(), r[base], kv.second / r[base]);
    }
}

namespace {
const ZorBenchReport report_payloads(print_payload_ratios);
}  // namespace
