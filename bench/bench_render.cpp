// The renderer (command 26) on synthetic head-like int16 volumes of 256^3 and
// 512^3 voxels into 256 x 256 and 512 x 512 images, at three view angles: the
// plain scalar reference loop on one core (the baseline), the module's
// renderer on one thread and on every core, and for comparison the renderer
// on one thread through the brick copy. Figures are nanoseconds per sampled
// point (the trilinear samples the plain loop takes for the same call); the
// summary at the end prints, per case, the speed-up over the plain loop and
// the parallel efficiency (one-thread time / all-thread time / number of
// threads), beside the machine's ceiling measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench_report.h"
#include "render_reference.h"
#include "zor_render.h"

namespace {

const double kAngles[][3] = {{20, 35, 10}, {90, 60, -30}, {-135, 100, 45}};

// Nested ellipsoids: skin, skull, brain with a brighter core, on noise-free
// background 0. The values are those of a plain CT-like picture.
struct Volume {
    int n;
    int dims[3];
    std::vector<int16_t> v;
    explicit Volume(int size) : n(size), dims{size, size, size}, v(size_t(size) * size * size) {
        const double c = (size + 1) / 2.0;
        for (int z = 1; z <= size; ++z)
            for (int y = 1; y <= size; ++y)
                for (int x = 1; x <= size; ++x) {
                    const double dx = (x - c) / (0.42 * size), dy = (y - c) / (0.36 * size),
                                 dz = (z - c) / (0.46 * size);
                    const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                    int16_t val = 0;
                    if (r < 1.0) val = 300;        // skin and soft tissue
                    if (r < 0.93) val = 1800;      // skull
                    if (r < 0.86) val = 900;       // brain
                    if (std::sqrt((dx - 0.2) * (dx - 0.2) + dy * dy + (dz + 0.1) * (dz + 0.1)) < 0.25)
                        val = 1300;                // a brighter structure inside
                    v[size_t(x - 1) + size_t(y - 1) * size + size_t(z - 1) * size * size] = val;
                }
    }
};

Volume &volume(int size) {
    static std::map<int, std::unique_ptr<Volume>> cache;
    auto &p = cache[size];
    if (!p) p.reset(new Volume(size));
    return *p;
}

// One call: rows and columns spread evenly over the view ranges; the
// threshold meets the skin, and the depth limit is long enough for each ray
// to sum everything behind its hit.
struct Call {
    Volume *vol;
    int image;
    double vs[3] = {1, 1, 1};
    double ang[3];
    std::vector<double> rows, cols;
    double L = 1e6, thr = 250;
    std::vector<double> mean, depth;
    int64_t samples = 0;
};

Call &call_for(int size, int image, int angle) {
    static std::map<std::tuple<int, int, int>, std::unique_ptr<Call>> cache;
    auto &p = cache[{size, image, angle}];
    if (p) return *p;
    p.reset(new Call);
    Call &c = *p;
    c.vol = &volume(size);
    c.image = image;
    for (int i = 0; i < 3; ++i) c.ang[i] = kAngles[angle][i];
    double Q[3][3], lo[3], hi[3];
    zt::reference_view(c.vol->dims, c.vs, c.ang, Q, lo, hi);
    for (int i = 0; i < image; ++i) {
        c.rows.push_back(lo[0] + (hi[0] - lo[0]) * (i + 0.5) / image);
        c.cols.push_back(lo[1] + (hi[1] - lo[1]) * (i + 0.5) / image);
    }
    c.mean.resize(size_t(image) * image);
    c.depth.resize(c.mean.size());
    c.samples = zt::render_reference(c.vol->v.data(), c.vol->dims, c.vs, c.rows.data(),
                                     c.cols.data(), image, image, c.L, c.thr, c.ang,
                                     c.mean.data(), c.depth.data())
                    .samples;
    return c;
}

// ns per sample, by (size, image, angle, variant).
std::map<std::tuple<int, int, int, int>, double> &results() {
    static std::map<std::tuple<int, int, int, int>, double> r;
    return r;
}

enum Variant { kPlain = 0, kOneThread = 1, kAllThreads = 2, kBricksOneThread = 3 };
const char *const kVariantNames[] = {"plain scalar loop, 1 core", "renderer, 1 thread",
                                     "renderer, all threads", "renderer via bricks, 1 thread"};

void BM_Render(benchmark::State &state) {
    const int size = int(state.range(0)), image = int(state.range(1)),
              angle = int(state.range(2));
    const auto variant = Variant(state.range(3));
    Call &c = call_for(size, image, angle);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        if (variant == kPlain)
            zt::render_reference(c.vol->v.data(), c.vol->dims, c.vs, c.rows.data(), c.cols.data(),
                                 image, image, c.L, c.thr, c.ang, c.mean.data(), c.depth.data());
        else
            zor_RenderVolume(c.vol->v.data(), c.vol->dims, c.vs, c.rows.data(), c.cols.data(),
                             image, image, &c.L, &c.thr, c.ang, c.mean.data(), c.depth.data(),
                             variant == kAllThreads ? 0 : 1,
                             variant == kBricksOneThread ? ZorRenderPath::Bricks
                                                         : ZorRenderPath::Auto);
        benchmark::DoNotOptimize(c.mean.data());
        benchmark::ClobberMemory();
    }
    const double ns =
        std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    const double per = ns / double(state.iterations()) / double(c.samples);
    state.counters["ns_per_sample"] = per;
    state.counters["Msamples"] = double(c.samples) / 1e6;
    state.SetLabel(kVariantNames[variant]);
    results()[{size, image, angle, int(variant)}] = per;
}

BENCHMARK(BM_Render)
    ->ArgsProduct({{256, 512}, {256, 512}, {0, 1, 2},
                   {kPlain, kOneThread, kAllThreads, kBricksOneThread}})
    ->ArgNames({"size", "image", "angle", "variant"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();

// The machine's own ceiling, in the same run: a loop of independent
// arithmetic of about the renderer's duration, split over the same number of
// std::threads, started per call as the renderer starts them. Its efficiency
// bounds what any parallel code reaches on this machine at this moment
// (shared or virtual machines often stay well below 1).
double ceiling_work(int64_t n) {
    double s = 0;
    for (int64_t i = 0; i < n; ++i) s += 1.0 / double(i + 1);
    return s;
}

std::map<int, double> &ceiling() {
    static std::map<int, double> c;
    return c;
}

void BM_ParallelCeiling(benchmark::State &state) {
    const int threads = int(state.range(0));
    const int64_t n = 60000000;  // about 60 to 80 ms on one core
    std::vector<double> out(static_cast<size_t>(threads));
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::vector<std::thread> pool;
        for (int t = 1; t < threads; ++t)
            pool.emplace_back([&, t] { out[size_t(t)] = ceiling_work(n / threads); });
        out[0] = ceiling_work(n / threads);
        for (std::thread &t : pool) t.join();
        benchmark::DoNotOptimize(out.data());
    }
    ceiling()[threads] =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() /
        double(state.iterations());
}

BENCHMARK(BM_ParallelCeiling)
    ->Arg(1)
    ->Arg(int(std::thread::hardware_concurrency() ? std::thread::hardware_concurrency() : 1))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5)
    ->UseRealTime();

void print_results(unsigned hw);
void print_ceiling(unsigned hw);

void print_summary() {
    unsigned hw = std::thread::hardware_concurrency();
    if (hw == 0) hw = 1;
    print_results(hw);
    print_ceiling(hw);
}

void print_results(unsigned hw) {
    if (results().empty()) return;
    std::printf("\nRenderer, ns per sampled point (%u threads on this machine)\n", hw);
    std::printf("%-6s %-7s %-17s %8s %8s %8s %8s %9s %9s %10s\n", "size", "image", "angles",
                "plain", "1 thread", "all", "bricks 1", "speed-up", "all/plain", "efficiency");
    for (int size : {256, 512})
        for (int image : {256, 512})
            for (int a = 0; a < 3; ++a) {
                auto get = [&](int v) {
                    auto it = results().find({size, image, a, v});
                    return it == results().end() ? NAN : it->second;
                };
                const double p = get(kPlain), one = get(kOneThread), all = get(kAllThreads),
                             bricks = get(kBricksOneThread);
                if (std::isnan(p) && std::isnan(one) && std::isnan(all)) continue;
                char angles[32];
                std::snprintf(angles, sizeof angles, "(%g, %g, %g)", kAngles[a][0],
                              kAngles[a][1], kAngles[a][2]);
                std::printf("%-6d %-7d %-17s %8.2f %8.2f %8.3f %8.2f %8.2fx %8.1fx %10.2f\n",
                            size, image, angles, p, one, all, bricks, p / one, p / all,
                            one / all / hw);
            }
}

void print_ceiling(unsigned hw) {
    auto c1 = ceiling().find(1), cn = ceiling().find(int(hw));
    if (c1 != ceiling().end() && cn != ceiling().end() && hw > 1)
        std::printf("machine ceiling: independent arithmetic on %u threads reaches %.2f parallel "
                    "efficiency in this run (%.1f ms on 1 thread, %.1f ms on %u)\n",
                    hw, c1->second / cn->second / hw, c1->second, cn->second, hw);
}

ZorBenchReport report(print_summary);

}  // namespace
