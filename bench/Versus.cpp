#include "Versus.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef FL_HAVE_OPENCV
#include <opencv2/core/utility.hpp>
#endif

namespace bench {

namespace {

struct PairResult {
    std::string name;
    std::string refName;
    // seconds per run, the least over repetitions; bytes per second; 0: not run
    double ours = 0, ref = 0;
    double oursRate = 0, refRate = 0;
};

std::vector<PairResult>& Pairs()
{
    static std::vector<PairResult> pairs;
    return pairs;
}

// registered benchmark name -> (pair index, true for ours)
std::map<std::string, std::pair<size_t, bool>>& Sides()
{
    static std::map<std::string, std::pair<size_t, bool>> sides;
    return sides;
}

void Register(const std::string& name, Body body, size_t pair, bool ours)
{
    Sides()[name] = {pair, ours};
    benchmark::RegisterBenchmark(name.c_str(), [body](benchmark::State& state) { body(state); })
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

// The console output as usual, and the times of the pairs kept for the summary.
class PairReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred || run.iterations == 0)
                continue;
            auto it = Sides().find(run.run_name.function_name);
            if (it == Sides().end())
                continue;
            PairResult& p = Pairs()[it->second.first];
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            double rate = 0;
            auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end())
                rate = bytes->second.value;
            double& t = it->second.second ? p.ours : p.ref;
            double& r = it->second.second ? p.oursRate : p.refRate;
            if (t == 0 || seconds < t) {
                t = seconds;
                r = rate;
            }
        }
    }

    void Finalize() override
    {
        ConsoleReporter::Finalize();
        bool any = false;
        for (const PairResult& p : Pairs())
            any = any || (p.ours > 0 && p.ref > 0);
        if (!any)
            return;
        std::printf("\nOurs against the reference, same run, one core (least time of the repetitions):\n");
        std::printf("%-36s %10s %10s %-8s %8s\n", "", "ours ms", "ref ms", "ref", "ours/ref");
        for (const PairResult& p : Pairs()) {
            if (p.ours <= 0 || p.ref <= 0)
                continue;
            std::printf("%-36s %10.2f %10.2f %-8s ", p.name.c_str(), p.ours * 1e3, p.ref * 1e3, p.refName.c_str());
            // the sides of a throughput pair do different amounts of work: only the rates compare
            if (p.oursRate > 0 && p.refRate > 0)
                std::printf("%.2f GB/s against %.2f GB/s: %.0f %%\n", p.oursRate / 1e9, p.refRate / 1e9,
                            100.0 * p.oursRate / p.refRate);
            else
                std::printf("%7.2fx\n", p.ours / p.ref);
        }
        std::fflush(stdout);
    }
};

}  // namespace

void PairWith(const char* name, Body ours, const char* refName, Body reference)
{
    const size_t index = Pairs().size();
    Pairs().push_back(PairResult{name, refName});
    const std::string base = std::string("Vs/") + name + "/";
    Register(base + "ours", std::move(ours), index, true);
    if (reference)
        Register(base + refName, std::move(reference), index, false);
}

void Pair(const char* name, Body ours, Body opencv)
{
    PairWith(name, std::move(ours), "OpenCV", std::move(opencv));
}

int Main(int argc, char** argv)
{
#ifdef FL_HAVE_OPENCV
    // our processors run on one core: so does the reference
    cv::setNumThreads(1);
#endif
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
