#pragma once

// Ratios of figures that belong together, measured so that load on the
// machine cancels: each round runs the numerator's work and then the
// denominator's, back to back, and the printed ratio is the median of the
// rounds' ratios. A ratio is measured only when the console run included both
// of its benchmarks (so --benchmark_filter selects ratios too).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace BenchmarkRatios
{

// One unit of work (one second of audio), with whatever state it needs.
using Work = std::function<void()>;
using MakeWork = std::function<Work()>;

struct Ratio
{
    std::string label;
    std::string numerator;   // benchmark names as reported
    std::string denominator;
    MakeWork makeNumerator;
    MakeWork makeDenominator;
};

inline std::vector<Ratio>& registry()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

// Registers a ratio at static-initialisation time.
struct Register
{
    Register (std::string label, std::string numerator, std::string denominator, MakeWork makeNumerator, MakeWork makeDenominator)
    {
        registry().push_back ({ std::move (label), std::move (numerator), std::move (denominator),
                                std::move (makeNumerator), std::move (makeDenominator) });
    }
};

// Seconds per call of `work`, over `calls` calls.
inline double secondsPerCall (const Work& work, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        work();
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count() / calls;
}

inline double medianOfRoundRatios (const Ratio& r, int rounds)
{
    const auto a = r.makeNumerator();
    const auto b = r.makeDenominator();

    // Warm up, then size the rounds to about 20 ms of the slower work.
    const double slower = std::max (secondsPerCall (a, 3), secondsPerCall (b, 3));
    const int calls = std::max (1, (int) (0.02 / std::max (slower, 1.0e-9)));

    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round)
    {
        const double ta = secondsPerCall (a, calls);
        const double tb = secondsPerCall (b, calls);
        if (tb > 0.0)
            ratios.push_back (ta / tb);
    }
    if (ratios.empty())
        return 0.0;
    std::sort (ratios.begin(), ratios.end());
    return ratios[ratios.size() / 2];
}

class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        for (const auto& run : runs)
            if (! run.error_occurred)
                ran.insert (run.run_name.str());
    }

    void printRatios (int rounds = 31) const
    {
        for (const auto& r : registry())
            if (ran.count (r.numerator) != 0 && ran.count (r.denominator) != 0)
                std::printf ("%-60s %8.3f\n", r.label.c_str(), medianOfRoundRatios (r, rounds));
    }

private:
    std::set<std::string> ran;
};

} // namespace BenchmarkRatios
