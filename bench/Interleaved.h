#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace tandrel::bench {

// What a round is timed by: the wall clock, or the CPU time of every thread of this process (for a
// case whose work moves to a worker, where the wall clock would hide it).
enum class Clock { wall, processCPU };

struct Comparison {
    std::string name;
    double bound = 2; // the case may take at most this many times its baseline
    int rounds = 7;   // 21 where the margin is small
    Clock clock = Clock::wall;
};

struct Outcome {
    double ratio = 0; // median over the rounds of case / baseline
    double caseSeconds = 0; // medians, for the printout
    double baselineSeconds = 0;
    bool holds = false;
};

inline double now(Clock clock)
{
    if (clock == Clock::wall)
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    timespec spent {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &spent);
    return double(spent.tv_sec) + double(spent.tv_nsec) / 1e9;
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The line scripts/bench collects: "ratio NAME RATIO BOUND holds|misses".
inline void printOutcome(const std::string& name, double ratio, double bound, bool holds)
{
    std::printf("ratio %s %.3f %.3f %s\n", name.c_str(), ratio, bound, holds ? "holds" : "misses");
    std::fflush(stdout);
}

// Times the case and its baseline in alternating rounds of the same process, so a machine that
// speeds up or slows down during the run weighs on both alike, and prints the median ratio against
// its bound. Each function runs one whole round (and does its own repetitions inside, when one call
// is too short to time).
inline Outcome compare(const Comparison& comparison, const std::function<void()>& caseRound,
                       const std::function<void()>& baselineRound)
{
    std::vector<double> ratios, caseTimes, baselineTimes;
    for (int round = 0; round < comparison.rounds; ++round) {
        // Alternate which goes first, so neither always runs on a warmer cache.
        double caseTime = 0, baselineTime = 0;
        const auto time = [&](const std::function<void()>& run) {
            const double start = now(comparison.clock);
            run();
            return now(comparison.clock) - start;
        };
        if (round % 2) {
            baselineTime = time(baselineRound);
            caseTime = time(caseRound);
        } else {
            caseTime = time(caseRound);
            baselineTime = time(baselineRound);
        }
        caseTimes.push_back(caseTime);
        baselineTimes.push_back(baselineTime);
        ratios.push_back(caseTime / std::max(baselineTime, 1e-9));
    }
    Outcome outcome { median(ratios), median(caseTimes), median(baselineTimes), false };
    outcome.holds = outcome.ratio <= comparison.bound;
    std::printf("%s: case %.6f s, baseline %.6f s (median of %d rounds)\n", comparison.name.c_str(),
                outcome.caseSeconds, outcome.baselineSeconds, comparison.rounds);
    printOutcome(comparison.name, outcome.ratio, comparison.bound, outcome.holds);
    return outcome;
}

// A memory figure against its bound, in the same line form (the "ratio" is figure / bound's unit).
inline bool reportBound(const std::string& name, double figure, double bound)
{
    const bool holds = figure <= bound;
    printOutcome(name, figure, bound, holds);
    return holds;
}

} // namespace tandrel::bench
