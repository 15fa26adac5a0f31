// Shared support of the bench programs: each program runs our code and its
// peer side by side, keeps one time per benchmark (the median or the fastest
// repetition, in wall or CPU time, as the program chooses) and closes with
// "ratio <what>: <value>" lines, ours over the peer's throughput. The default
// options a program passes come before the command line's, so the command
// line can override them.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

namespace bench {

enum class Keep { kMedian, kFastest };
enum class Clock { kReal, kCpu };

// Parses `defaults` followed by the command line's options.
void Initialize(int argc, char **argv, std::initializer_list<const char *> defaults);

// Adds the "min" statistic that Keep::kFastest reads.
benchmark::internal::Benchmark *WithFastest(benchmark::internal::Benchmark *b);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(Keep keep, Clock clock, OutputOptions options = OO_Defaults);

    void ReportRuns(const std::vector<Run> &runs) override;
    // Prints the ratio of the two named benchmarks (by the name they were
    // registered with); prints nothing when a filter left either out.
    void PrintRatio(const char *what, const std::string &ours, const std::string &peer) const;

private:
    Keep m_keep;
    Clock m_clock;
    std::map<std::string, double> m_times;
};

// One side of a comparison: a benchmark's name and body.
struct Side {
    const char *name;
    std::function<void(benchmark::State &)> run;
};

// One comparison: "ratio <what>: X" of ours over its peer.
struct Pair {
    const char *what;
    Side ours, peer;
};

// Runs each pair's benchmarks side by side (interleaved repetitions, the
// fastest repetition of each in CPU time, minTime seconds a repetition), then
// prints one "ratio <what>: X" line a pair.
void RunFastestPairs(int argc, char **argv, std::initializer_list<Pair> pairs, int repetitions, double minTime);
// The same for one pair.
void RunFastestPair(int argc, char **argv, const char *what, const Side &ours, const Side &peer, int repetitions,
                    double minTime);

} // namespace bench
