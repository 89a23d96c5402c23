// The benchmark binary's entry: runs the selected benchmarks, then every
// registered summary (ratios against baselines measured in the same run).
#include <benchmark/benchmark.h>

#include "bench_report.h"

int main(int argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (ZorBenchPrinter p : zor_BenchPrinters()) p();
    return 0;
}
