/*
 * Registers each pair as separate benchmarks for our side and the reference on 1 and 4 threads,
 * then prints a table comparing them after the normal console output. PairWith adds a row to
 * Pairs() and records in Sides() which cell of it each benchmark name fills. While the benchmarks
 * run, PairReporter looks the names up again and keeps the least time per cell; Finalize turns the
 * cells into ratios. Pairs therefore have to be registered before Main starts the runs, which the
 * bench files do from static initialisers.
 */
#include "Versus.h"

#include "engine/BandPool.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#ifdef FL_HAVE_OPENCV
#include <opencv2/core/utility.hpp>
#endif

namespace bench {

namespace {

// Each side runs on one thread, then on four: our band pool and OpenCV's alike.
const int kThreadCounts[2] = {1, 4};

// One row of the summary. Index 0 of each array is 1 thread and index 1 is 4 threads, as in
// kThreadCounts.
struct PairResult {
    std::string name;
    std::string refName;
    // by thread count: seconds per run, the least over repetitions; bytes per second; 0: not run
    double ours[2] = {0, 0}, ref[2] = {0, 0};
    // The rate of the run whose time was kept, not a separate maximum; 0 if that run reported no
    // bytes.
    double oursRate[2] = {0, 0}, refRate[2] = {0, 0};
};

struct Side {
    // An index rather than a pointer, since the vector in Pairs() may move its elements as it
    // grows.
    size_t pair;
    bool ours;
    int threads;  // index into kThreadCounts
};

std::vector<PairResult>& Pairs()
{
    // A function-local static is created on first use, so it is ready whichever bench file's
    // initialiser runs first. Sides() depends on the same.
    static std::vector<PairResult> pairs;
    return pairs;
}

// registered benchmark name -> its side of a pair
std::map<std::string, Side>& Sides()
{
    static std::map<std::string, Side> sides;
    return sides;
}

void Register(const std::string& name, const Body& body, size_t pair, bool ours, int threadsIndex)
{
    // Names must be unique: a second registration under the same name replaces this entry, and the
    // results of both would go to the later row.
    Sides()[name] = {pair, ours, threadsIndex};
    const int threads = kThreadCounts[threadsIndex];
    benchmark::RegisterBenchmark(name.c_str(),
                                 [body, threads](benchmark::State& state) {
                                     // The thread count is global and the previous benchmark may
                                     // have left another, so it is set on each entry, before the
                                     // body's timed loop. Wall time is reported because the
                                     // calling thread's CPU time would miss work done on pool
                                     // threads.
                                     SetThreads(threads);
                                     body(state);
                                 })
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
            // each repetition's own run, or the median where only the aggregates are reported
            const bool single = run.run_type == Run::RT_Iteration;
            // Mean and deviation are dropped; a small deviation would otherwise pass for a very
            // fast run. If single runs and their median both arrive, the median cannot be below
            // the least of them, so the minimum stands.
            if (!single && !(run.run_type == Run::RT_Aggregate && run.aggregate_name == "median"))
                continue;
            // Such a run has no usable time; its cell stays 0, which means "not run".
            if (run.error_occurred || run.iterations == 0)
                continue;
            // function_name is the name as registered, without suffixes such as "/real_time".
            // Benchmarks outside a pair are not found and are passed over.
            auto it = Sides().find(run.run_name.function_name);
            if (it == Sides().end())
                continue;
            const Side& side = it->second;
            PairResult& p = Pairs()[side.pair];
            // The multiplier is units per second: 250 ms / 1000 = 0.25 s.
            const double seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            double rate = 0;
            auto bytes = run.counters.find("bytes_per_second");
            if (bytes != run.counters.end())
                rate = bytes->second.value;
            double& t = side.ours ? p.ours[side.threads] : p.ref[side.threads];
            double& r = side.ours ? p.oursRate[side.threads] : p.refRate[side.threads];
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
        // A row needs our 1-thread time. If a command-line filter leaves none, no table is
        // printed.
        for (const PairResult& p : Pairs())
            any = any || p.ours[0] > 0;
        if (!any)
            return;
        std::printf("\nOurs against the reference, same run, on 1 and on 4 threads (least time of the repetitions, or their\n"
                    "median when only aggregates are reported); speed-up: ours on 1 thread over ours on 4. Where both sides\n"
                    "report bytes, the rates are compared instead of the times.\n");
        std::printf("%-36s %-8s %9s %9s %9s %9s %9s %9s %8s\n", "", "ref", "ours 1t", "ref 1t", "ours/ref", "ours 4t",
                    "ref 4t", "ours/ref", "speed-up");
        // Gives 0 when either time is missing, so the speed-up reads 0.00x if the 4-thread run did
        // not take place.
        auto ratio = [](double a, double b) { return a > 0 && b > 0 ? a / b : 0.0; };
        for (const PairResult& p : Pairs()) {
            if (p.ours[0] <= 0)
                continue;
            std::printf("%-36s %-8s", p.name.c_str(), p.refName.c_str());
            for (int t = 0; t < 2; ++t) {
                std::printf(" %9.1f", p.ours[t] * 1e3);
                if (p.ref[t] > 0)
                    std::printf(" %9.1f", p.ref[t] * 1e3);
                else
                    std::printf(" %9s", "-");
                // The two forms read in opposite directions: a rate above 100 % means ours is
                // faster, while a time ratio above 1.00x means ours is slower.
                if (p.oursRate[t] > 0 && p.refRate[t] > 0)
                    // the sides of a throughput pair do different amounts of work: only the rates compare
                    std::printf(" %7.0f %%", 100.0 * p.oursRate[t] / p.refRate[t]);
                else if (p.ref[t] > 0)
                    std::printf(" %8.2fx", ratio(p.ours[t], p.ref[t]));
                else
                    std::printf(" %9s", "-");
            }
            // For example, 100 ms on one thread and 25 ms on four give 4.00x.
            std::printf(" %7.2fx\n", ratio(p.ours[0], p.ours[1]));
            if (p.oursRate[0] > 0 && p.refRate[0] > 0)
                std::printf("%-36s %-8s %9.2f %9.2f GB/s on 1 thread; %.2f against %.2f GB/s on 4\n", "", "", p.oursRate[0] / 1e9,
                            p.refRate[0] / 1e9, p.oursRate[1] / 1e9, p.refRate[1] / 1e9);
        }
        std::fflush(stdout);
    }
};

}  // namespace

void PairWith(const char* name, Body ours, const char* refName, Body reference)
{
    // Read before push_back, so it is the index of the row about to be added.
    const size_t index = Pairs().size();
    Pairs().push_back(PairResult{name, refName});
    const std::string base = std::string("Vs/") + name + "/";
    // Both sides are registered at one thread count before the next, which puts the runs to be
    // compared next to each other.
    for (int t = 0; t < 2; ++t) {
        const std::string threads = "/" + std::to_string(kThreadCounts[t]) + "t";
        Register(base + "ours" + threads, ours, index, true, t);
        if (reference)
            Register(base + refName + threads, reference, index, false, t);
    }
}

void SetThreads(int n)
{
    // Stays in force until the next call, for later benchmarks too.
    engine::CBandPool::Shared().SetThreads(n);
#ifdef FL_HAVE_OPENCV
    cv::setNumThreads(n);
#endif
}

void Pair(const char* name, Body ours, Body opencv)
{
    PairWith(name, std::move(ours), "OpenCV", std::move(opencv));
}

int Main(int argc, char** argv)
{
    // Benchmarks outside a pair set no count of their own, so this gives them one thread until a
    // pair changes it.
    SetThreads(1);
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows from argv; whatever is left is reported
    // and ends the program with 1.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
