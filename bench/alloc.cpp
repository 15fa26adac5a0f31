// Allocation throughput of the default allocator (hybrid: pool up to 256
// bytes, packed above) beside glibc malloc and mimalloc, on the same
// workloads in one run:
//   small   one thread, random sizes 16-256 bytes, a live set of 10,000 blocks:
//           each operation frees a random live block and allocates a new one;
//   large   the same with 257 bytes to 64 KB and a live set of 1,000 blocks;
//   threads four threads doing "small" at once, each with its own live set.
// Every allocator sees the same precomputed random sequence. Throughput is
// operations (one free plus one allocation) per second; the closing "ratio"
// lines are ours over each peer's.
#include "base/memory/allocator.h"

#include "support/ratio.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <random>
#include <string>
#include <vector>

namespace {

using AllocFn = void *(*)(size_t);
using FreeFn = void (*)(void *);

struct Api {
    AllocFn allocate;
    FreeFn release;
};

Allocator *g_hybrid = nullptr;
void *OurMalloc(size_t size) { return g_hybrid->Malloc(static_cast<uint32_t>(size)); }
void OurFree(void *block) { Mem_Free(block); }

AllocFn g_miMalloc = nullptr;
FreeFn g_miFree = nullptr;
void *MiMalloc(size_t size) { return g_miMalloc(size); }
void MiFree(void *block) { g_miFree(block); }

const Api kApis[] = {{&OurMalloc, &OurFree}, {&std::malloc, &std::free}, {&MiMalloc, &MiFree}};
const char *const kApiNames[] = {"hybrid", "malloc", "mimalloc"};

struct Workload {
    uint32_t liveBlocks;
    uint32_t minSize, maxSize;
};
const Workload kSmall{10000, 16, 256};
const Workload kLarge{1000, 257, 65536};

// One random sequence per workload: slot to replace and size to allocate.
struct Sequence {
    static constexpr size_t kLength = 1 << 16;
    std::vector<uint32_t> slots, sizes;
    Sequence(const Workload &w, uint32_t seed) : slots(kLength), sizes(kLength) {
        std::mt19937 rng(seed);
        for (size_t i = 0; i < kLength; ++i) {
            slots[i] = rng() % w.liveBlocks;
            sizes[i] = w.minSize + rng() % (w.maxSize - w.minSize + 1);
        }
    }
};

void Churn(benchmark::State &state, const Api &api, const Workload &w) {
    Sequence seq(w, 77 + state.thread_index());
    std::vector<void *> live(w.liveBlocks);
    for (uint32_t i = 0; i < w.liveBlocks; ++i) live[i] = api.allocate(seq.sizes[i]);
    size_t step = 0;
    for (auto _ : state) {
        size_t i = step++ & (Sequence::kLength - 1);
        void *&slot = live[seq.slots[i]];
        api.release(slot);
        slot = api.allocate(seq.sizes[i]);
        static_cast<char *>(slot)[0] = 1;
        benchmark::DoNotOptimize(slot);
    }
    state.SetItemsProcessed(state.iterations());
    for (void *p : live) api.release(p);
}

} // namespace

int main(int argc, char **argv) {
    void *mimalloc = dlopen("libmimalloc.so.2", RTLD_NOW | RTLD_LOCAL);
    if (mimalloc) {
        g_miMalloc = reinterpret_cast<AllocFn>(dlsym(mimalloc, "mi_malloc"));
        g_miFree = reinterpret_cast<FreeFn>(dlsym(mimalloc, "mi_free"));
    }
    if (!g_miMalloc || !g_miFree) {
        std::fprintf(stderr, "libmimalloc.so.2 not found: install libmimalloc2.0\n");
        return 1;
    }
    g_hybrid = Mem_GetDefaultAllocator();

    for (int a = 0; a < 3; ++a) {
        const Api &api = kApis[a];
        std::string name = kApiNames[a];
        benchmark::RegisterBenchmark(("small/" + name).c_str(), [&api](benchmark::State &s) { Churn(s, api, kSmall); });
        benchmark::RegisterBenchmark(("large/" + name).c_str(), [&api](benchmark::State &s) { Churn(s, api, kLarge); });
        benchmark::RegisterBenchmark(("threads/" + name).c_str(), [&api](benchmark::State &s) { Churn(s, api, kSmall); })
            ->Threads(4)
            ->UseRealTime();
    }
    // Each benchmark runs five times, interleaved at random with the others,
    // so a busy moment of the machine does not land on one allocator only.
    bench::Initialize(argc, argv,
                      {"--benchmark_repetitions=5", "--benchmark_enable_random_interleaving=true",
                       "--benchmark_report_aggregates_only=true"});
    bench::RatioReporter reporter(bench::Keep::kMedian, bench::Clock::kReal);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    for (const char *peer : {"malloc", "mimalloc"}) {
        for (const char *work : {"small", "large", "threads"}) {
            std::string what = std::string(work) + " vs " + peer;
            reporter.PrintRatio(what.c_str(), std::string(work) + "/hybrid", std::string(work) + "/" + peer);
        }
    }
    return 0;
}
