#include "base/memory/arenasanitizer.h"

#include "base/memory/allocator.h"

#ifdef VANTOR_ARENA_POISONING

#include "base/blockstream.h"
#include "base/memory/pagemanager.h"
#include "platform/debug_output.h"

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <sanitizer/common_interface_defs.h>
#include <unistd.h>
#include <unordered_map>

namespace {

// Freed blocks wait here, oldest first, until the ring or its byte budget is
// full. The lock is a leaf: blocks leave the ring under it and are freed
// after it is released.
struct Waiting {
    Allocator *owner;
    void *block;
    uint32_t bytes;
};
constexpr uint32_t kRingSize = 4096;
constexpr uint64_t kByteBudget = 8u << 20;
constexpr uint32_t kEvictBatch = 32;

std::mutex g_lock;
Waiting g_ring[kRingSize];
uint32_t g_first = 0, g_count = 0;
uint64_t g_bytes = 0;

// Takes out up to kEvictBatch of the oldest blocks, all of them while room is
// needed for incoming more bytes (everything: until the ring is empty);
// returns how many. The caller holds the lock.
uint32_t TakeOldest(Waiting *out, uint64_t incoming, bool everything) {
    uint32_t n = 0;
    while (n < kEvictBatch && g_count &&
           (everything || g_count >= kRingSize || g_bytes + incoming > kByteBudget)) {
        out[n++] = g_ring[g_first];
        g_bytes -= g_ring[g_first].bytes;
        g_first = (g_first + 1) % kRingSize;
        --g_count;
    }
    return n;
}

void FreeTaken(const Waiting *taken, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i) taken[i].owner->Free(taken[i].block);
}

// Standard error as a block stream, for the exit report's dump.
class StderrProvider final : public zyl::BlockProvider {
public:
    StderrProvider() { m_bActive = true; }
    void GetBlock(uint32_t, void **handle, uint8_t **begin, uint8_t **end) override {
        *handle = m_block;
        *begin = m_block;
        *end = m_block + sizeof m_block;
    }
    void Flush(void *, uint8_t *endOfData) override { Write(endOfData - m_block); }
    void ReleaseBlock(void *) override { Write(sizeof m_block); }

private:
    void Write(size_t length) {
        if (length && ::write(STDERR_FILENO, m_block, length) < 0) return;
    }
    uint8_t m_block[1024];
};

// A block freed again, while it still waits or after its allocator took it
// back: only a poisoned block can be one, so the ring and the allocator are
// searched only then.
[[noreturn]] void ReportDoubleFree(void *block) {
    std::fprintf(stderr,
                 "=================================================================\n"
                 "ERROR: AddressSanitizer: attempting double-free on arena block 0x%08llX\n",
                 static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block)));
    __sanitizer_print_stack_trace();
    std::abort();
}

// The caller holds the lock.
bool IsWaiting(const void *block) {
    for (uint32_t i = 0; i < g_count; ++i)
        if (g_ring[(g_first + i) % kRingSize].block == block) return true;
    return false;
}

// Allocation sites: each live block's backtrace, kept only when
// VANTOR_ARENA_SITES is set (a backtrace per allocation is slow). The table
// lives on the C heap and is never freed, so the exit report can read it; its
// lock is a leaf.
constexpr int kSiteFrames = 16;
constexpr uint32_t kMaxSitesReported = 64;
struct Site {
    void *frames[kSiteFrames];
    int count;
};
std::mutex g_siteLock;
std::unordered_map<const void *, Site> *g_sites = nullptr;

bool SitesOn() {
    static const bool on = [] {
        const char *value = std::getenv("VANTOR_ARENA_SITES");
        return value && *value && *value != '0';
    }();
    return on;
}

void PrintSite(const void *block, const Site &site) {
    std::fprintf(stderr, "live arena block 0x%08llX handed out at:\n",
                 static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block)));
    // Frame 0 is Mem_NoteSite itself; return addresses point past their call.
    for (int i = 1; i < site.count; ++i) {
        char line[512];
        __sanitizer_symbolize_pc(static_cast<char *>(site.frames[i]) - 1, "%p in %f %L", line, sizeof line);
        std::fprintf(stderr, "    #%d %s\n", i - 1, line);
    }
}

// The backtraces of allocator's blocks still live, at most kMaxSitesReported.
void ReportSites(Allocator *allocator) {
    if (!SitesOn()) return;
    std::lock_guard<std::mutex> hold(g_siteLock);
    if (!g_sites) return;
    uint32_t printed = 0;
    for (const auto &[block, site] : *g_sites) {
        if (PageManager::GetInstance()->OwnerOf(block) != allocator) continue;
        if (printed++ == kMaxSitesReported) {
            std::fprintf(stderr, "... more live arena blocks\n");
            return;
        }
        PrintSite(block, site);
    }
}

} // namespace

void Mem_NoteSite(const void *block) {
    if (!SitesOn()) return;
    Site site;
    site.count = plat::CaptureCallStack(site.frames, kSiteFrames);
    std::lock_guard<std::mutex> hold(g_siteLock);
    if (!g_sites) g_sites = new std::unordered_map<const void *, Site>();
    (*g_sites)[block] = site;
}

void Mem_ForgetSite(const void *block) {
    if (!SitesOn()) return;
    std::lock_guard<std::mutex> hold(g_siteLock);
    if (g_sites) g_sites->erase(block);
}

// The ring never holds more than kRingSize blocks: room is made under the
// same lock as the block goes in.
void Mem_Quarantine(Allocator *owner, void *block) {
    uint32_t bytes = owner->BlockCapacity(block);
    bool poisoned = __asan_address_is_poisoned(block);
    if (poisoned && owner->HoldsFreeBlock(block)) ReportDoubleFree(block);
    Mem_Poison(block, bytes);
    Waiting taken[kEvictBatch];
    uint32_t n;
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (poisoned && IsWaiting(block)) ReportDoubleFree(block);
        n = TakeOldest(taken, bytes, false);
        g_ring[(g_first + g_count) % kRingSize] = {owner, block, bytes};
        ++g_count;
        g_bytes += bytes;
    }
    FreeTaken(taken, n);
}

void Mem_DrainQuarantine() {
    Waiting taken[kEvictBatch];
    for (;;) {
        uint32_t n;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            n = TakeOldest(taken, 0, true);
        }
        if (!n) return;
        FreeTaken(taken, n);
    }
}

bool Mem_ReportLiveBlocks(Allocator *allocator, uint32_t liveBlocks, uint32_t liveBytes) {
    if (!liveBlocks) return false;
    StderrProvider provider;
    zyl::BlockStream stream(&provider);
    zyl::Stream_Printf(&stream,
                       "=================================================================\n"
                       "ERROR: ArenaLeakSanitizer: %u live arena block(s), %u bytes, of allocator 0x%08llX at exit\n",
                       liveBlocks, liveBytes, static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(allocator)));
    allocator->Dump(MEM_DUMP_ALLOCATIONS, nullptr, nullptr, &stream, nullptr);
    stream.Flush();
    ReportSites(allocator);
    return true;
}

#else

void Mem_Quarantine(Allocator *owner, void *block) { owner->Free(block); }

#endif
