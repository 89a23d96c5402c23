// Summary printers that benchmark files register; bench_main.cpp runs them
// after every benchmark has run, so ratios compare figures from one run.
#ifndef ZOR_BENCH_REPORT_H
#define ZOR_BENCH_REPORT_H

#include <vector>

using ZorBenchPrinter = void (*)();

inline std::vector<ZorBenchPrinter> &zor_BenchPrinters() {
    static std::vector<ZorBenchPrinter> p;
    return p;
}

struct ZorBenchReport {
    explicit ZorBenchReport(ZorBenchPrinter p) { zor_BenchPrinters().push_back(p); }
};

#endif
