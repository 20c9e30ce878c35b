#pragma once

#include <benchmark/benchmark.h>

// Runs the program's registered benchmarks, then lets it print its own summary of what they measured.
// Answers the program's exit status.
template <class Report>
int RunBenchmarksAndReport(int argc, char** argv, Report report) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    report();
    return 0;
}
