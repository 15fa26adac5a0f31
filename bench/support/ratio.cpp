/*
 * Runs benchmark pairs and reduces each pair to one ratio, the peer's time over ours, so a value
 * above 1 means ours is faster. There are two ways to it. The first registers both sides with the
 * benchmark library, lets RatioReporter keep one time per name while the library reports, and
 * divides the times once all runs are over. The second leaves the library out and times
 * alternating rounds with the thread's CPU clock, taking the median of the ratios of the rounds.
 */
#include "support/ratio.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace bench {

void Initialize(int argc, char **argv, std::initializer_list<const char *> defaults) {
    // benchmark::Initialize keeps pointers into the arguments: they live for
    // the whole run.
    static std::vector<std::string> storage;
    static std::vector<char *> args;
    // The strings are all in place before their addresses are taken, as a growing vector could
    // move them. A second call rewrites this storage, so the pointers of the first call no longer
    // hold.
    storage.assign(defaults.begin(), defaults.end());
    args.clear();
    args.push_back(argv[0]);
    for (std::string &option : storage) args.push_back(option.data());
    for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
}

benchmark::internal::Benchmark *WithFastest(benchmark::internal::Benchmark *b) {
    // The name "min" has to match the one ReportRuns looks for, or the fastest time is never kept.
    return b->ComputeStatistics("min", [](const std::vector<double> &v) { return *std::min_element(v.begin(), v.end()); });
}

RatioReporter::RatioReporter(Keep keep, Clock clock, OutputOptions options)
    : ConsoleReporter(options), m_keep(keep), m_clock(clock) {}

void RatioReporter::ReportRuns(const std::vector<Run> &runs) {
    const char *statistic = m_keep == Keep::kMedian ? "median" : "min";
    for (const Run &run : runs) {
        // A single repetition has no aggregates: its one run is the time.
        bool kept = run.run_type == Run::RT_Aggregate ? run.aggregate_name == statistic : run.repetitions <= 1;
        if (!kept || run.error_occurred) continue;
        // Times are stored under the bare function name, so a later kept run of that name replaces
        // the earlier one. They are in the benchmark's own time unit, so both sides of a ratio
        // must use the same unit.
        m_times[run.run_name.function_name] =
            m_clock == Clock::kReal ? run.GetAdjustedRealTime() : run.GetAdjustedCPUTime();
    }
    ConsoleReporter::ReportRuns(runs);
}

void RatioReporter::PrintRatio(const char *what, const std::string &ours, const std::string &peer) const {
    auto o = m_times.find(ours), p = m_times.find(peer);
    // The test on our time also keeps the division below from dividing by zero. With 2 ns for ours
    // and 3 ns for the peer, the line reads 1.50.
    if (o == m_times.end() || p == m_times.end() || o->second <= 0) return;
    std::printf("ratio %s: %.2f\n", what, p->second / o->second);
}

void RunFastestPair(int argc, char **argv, const char *what, const Side &ours, const Side &peer, int repetitions,
                    double minTime) {
    RunFastestPairs(argc, argv, {{what, ours, peer}}, repetitions, minTime);
}

void RunFastestPairs(int argc, char **argv, const std::vector<Pair> &pairs, int repetitions, double minTime,
                     benchmark::TimeUnit unit) {
    for (const Pair &pair : pairs)
        for (const Side *side : {&pair.ours, &pair.peer})
            WithFastest(benchmark::RegisterBenchmark(side->name, side->run))->Unit(unit);
    const std::string repetitionsOption = "--benchmark_repetitions=" + std::to_string(repetitions);
    const std::string minTimeOption = "--benchmark_min_time=" + std::to_string(minTime);
    Initialize(argc, argv,
               {repetitionsOption.c_str(), "--benchmark_enable_random_interleaving=true",
                "--benchmark_report_aggregates_only=true", minTimeOption.c_str()});
    // Keep::kFastest relies on the "min" statistic that WithFastest added to each side above.
    RatioReporter reporter(Keep::kFastest, Clock::kCpu, benchmark::ConsoleReporter::OO_Tabular);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const Pair &pair : pairs) reporter.PrintRatio(pair.what, pair.ours.name, pair.peer.name);
}

namespace {

// CPU time of the calling thread alone: waiting is left out, and so is work that a side hands to
// other threads.
double ThreadSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

// Takes a copy because nth_element reorders it. The list must not be empty; an even count gives
// the upper of the two middle values, so 1, 2, 3, 4 gives 3.
double Median(std::vector<double> values) {
    std::nth_element(values.begin(), values.begin() + std::ptrdiff_t(values.size() / 2), values.end());
    return values[values.size() / 2];
}

} // namespace

double MeasurePairedRounds(const RoundSide &ours, const RoundSide &peer, int rounds, int frames) {
    auto round = [frames](const RoundSide &side) {
        if (side.enter) side.enter();
        const double start = ThreadSeconds();
        for (int f = 0; f < frames; ++f) side.frame();
        const double seconds = ThreadSeconds() - start;
        if (side.leave) side.leave();
        return seconds;
    };
    std::vector<double> oursTimes, peerTimes, ratios;
    for (int r = 0; r < rounds; ++r) {
        double o, p;
        // Odd rounds start with the peer, so neither side always gains or loses by going first.
        if (r & 1) {
            p = round(peer);
            o = round(ours);
        } else {
            o = round(ours);
            p = round(peer);
        }
        oursTimes.push_back(o);
        peerTimes.push_back(p);
        // A round too short for the clock to measure gives no ratio, though its times still count
        // in the medians.
        if (o > 0) ratios.push_back(p / o);
    }
    if (ratios.empty()) return 0.0;
    std::printf("%s: %.3f ms a frame; %s: %.3f ms a frame (medians of %d rounds of %d)\n", ours.name,
                Median(oursTimes) * 1e3 / frames, peer.name, Median(peerTimes) * 1e3 / frames, rounds, frames);
    std::fflush(stdout);
    // The median is taken over the ratios, not over the times: the two halves of a round ran next
    // to each other, so a slow spell covering both largely cancels out.
    return Median(ratios);
}

void RunPairedRounds(const char *what, const RoundSide &ours, const RoundSide &peer, int rounds, int frames) {
    // The measure answers 0 when no round gave a ratio, and the line then reads 0.00.
    std::printf("ratio %s: %.2f\n", what, MeasurePairedRounds(ours, peer, rounds, frames));
}

} // namespace bench
