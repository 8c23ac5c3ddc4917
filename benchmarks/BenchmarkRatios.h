#pragma once

// A console reporter that remembers each benchmark's real time per iteration
// and prints the ratios registered by the benchmark files.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace BenchmarkRatios
{

struct Ratio
{
    std::string label;
    std::string numerator;   // benchmark names as reported
    std::string denominator;
};

inline std::vector<Ratio>& registry()
{
    static std::vector<Ratio> ratios;
    return ratios;
}

// Registers a ratio at static-initialisation time.
struct Register
{
    Register (std::string label, std::string numerator, std::string denominator)
    {
        registry().push_back ({ std::move (label), std::move (numerator), std::move (denominator) });
    }
};

class Reporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns (runs);
        // With repetitions the mean stands for the benchmark; otherwise its one run.
        for (const auto& run : runs)
        {
            if (run.error_occurred)
                continue;
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            const auto name = run.run_name.str();
            if (mean || (run.run_type == Run::RT_Iteration && means.count (name) == 0))
                nanoseconds[name] = run.GetAdjustedRealTime() * unitToNanoseconds (run.time_unit);
            if (mean)
                means.insert (name);
        }
    }

    void printRatios() const
    {
        for (const auto& r : registry())
        {
            const auto a = nanoseconds.find (r.numerator);
            const auto b = nanoseconds.find (r.denominator);
            if (a != nanoseconds.end() && b != nanoseconds.end() && b->second > 0.0)
                std::printf ("%-60s %8.3f\n", r.label.c_str(), a->second / b->second);
        }
    }

private:
    static double unitToNanoseconds (benchmark::TimeUnit unit)
    {
        switch (unit)
        {
            case benchmark::kSecond: return 1.0e9;
            case benchmark::kMillisecond: return 1.0e6;
            case benchmark::kMicrosecond: return 1.0e3;
            default: return 1.0;
        }
    }

    std::map<std::string, double> nanoseconds;
    std::set<std::string> means;
};

} // namespace BenchmarkRatios
