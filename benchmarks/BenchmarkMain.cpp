// Entry point of the benchmarks: the usual console report, followed by the
// ratios of the figures that belong together.
#include "benchmarks/BenchmarkRatios.h"

#include <benchmark/benchmark.h>

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    BenchmarkRatios::Reporter reporter;
    benchmark::RunSpecifiedBenchmarks (&reporter);
    reporter.printRatios();
    benchmark::Shutdown();
    return 0;
}
