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

// Ours and the peer in strictly alternating rounds of `frames` frames each
// (which goes first alternates too), each round timed by the thread's CPU
// clock, so both sides of a round meet the same machine; prints each side's
// median time a frame and "ratio <what>: X", X the median over `rounds` of the
// peer's round time over ours. For work whose fastest repetition scatters
// between runs on a loaded machine.
struct RoundSide {
    const char *name;
    std::function<void()> frame;
    std::function<void()> enter = nullptr, leave = nullptr; // untimed, around each of the side's rounds
};
void RunPairedRounds(const char *what, const RoundSide &ours, const RoundSide &peer, int rounds, int frames);
// The same measure without the ratio line: answers X.
double MeasurePairedRounds(const RoundSide &ours, const RoundSide &peer, int rounds, int frames);
// Runs our benchmark and its peer's side by side (interleaved repetitions,
// the fastest repetition of each in CPU time, minTime seconds a repetition),
// then prints "ratio <what>: X".
void RunFastestPair(int argc, char **argv, const char *what, const Side &ours, const Side &peer, int repetitions,
                    double minTime);
// The same for several pairs run together, interleaved; a ratio line each, in order.
struct Pair {
    const char *what;
    Side ours, peer;
};
void RunFastestPairs(int argc, char **argv, const std::vector<Pair> &pairs, int repetitions, double minTime,
                     benchmark::TimeUnit unit = benchmark::kNanosecond);

} // namespace bench
