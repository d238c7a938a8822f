// The main of the benchmarks that use the kit: Google Benchmark's own, then the end of the run, so
// that what the benchmarks kept and the framework go before static destruction begins.
#include "BenchKit.h"

#include <benchmark/benchmark.h>

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mup::bench::endRun();
    return 0;
}
