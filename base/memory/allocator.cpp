/*
 * Keeps the numbered allocators in a table of singleton slots and routes allocations and frees
 * through them. A lookup reads the slot first and falls back to creation through the maker with
 * the same index. Allocators 0, 1 and 2 are built in memory taken from allocator 4, which itself
 * sits in static storage, so creating one of them brings up allocator 4 first. Allocation goes by
 * number, whereas Mem_Free finds the allocator from the block's address.
 */
#include "base/memory/allocator.h"

#include "base/debuggerstream.h"
#include "base/errormanager.h"
#include "base/exceptions.h"
#include "base/memory/hybridallocator.h"
#include "base/memory/mallocallocator.h"
#include "base/memory/packedallocator.h"
#include "base/memory/pagemanager.h"
#include "base/memory/poolallocator.h"
#include "base/singleton.h"

#include <initializer_list>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr int kSlots = 5;
zyl::SingletonSlot g_slots[kSlots];
// -1 means the channel has not been created yet.
std::atomic<int> g_memoryChannel{-1};
// Static storage lets allocator 4 be built before any allocator exists to supply memory for it.
alignas(MallocAllocator) unsigned char g_systemStorage[sizeof(MallocAllocator)];

// Builds T from allocator 4's memory; nothing is left behind when T throws.
template <class T, class... Args> Allocator *NewFromSystem(Args... args) {
    // Allocate throws rather than return null, so the placement new below always gets real memory.
    void *record = Allocator::Allocate(Mem_GetSystemAllocator(), sizeof(T));
    try {
        return new (record) T(args...);
    } catch (...) {
        Mem_FreeSystem(record);
        throw;
    }
}

void *MakePool() { return NewFromSystem<PoolAllocator>(); }
void *MakePacked() { return NewFromSystem<PackedAllocator>("BigAlloc", 256u); }
void *MakeHybrid() {
    // Fetching 0 and 1 creates them if needed, so the hybrid never exists without both parts. If
    // either is null, no hybrid is built.
    Allocator *pool = Mem_GetAllocator(0);
    Allocator *packed = Mem_GetAllocator(1);
    return pool && packed ? NewFromSystem<HybridAllocator>(pool, false, packed, false) : nullptr;
}
void *MakeSystem() { return new (g_systemStorage) MallocAllocator(); }

void DestroyOnHeap(void *allocator) { Mem_DeleteAllocator(static_cast<Allocator *>(allocator)); }
void DestroyInPlace(void *allocator) { static_cast<Allocator *>(allocator)->~Allocator(); }

// Sanitizer builds report the blocks the pool and packed allocators still
// hold when they die at exit.
void ReportLiveBlocks(int number) {
#ifdef VANTOR_ARENA_POISONING
    // Reads the slot directly, because Mem_GetAllocator would try to create an allocator that was
    // never used.
    auto *allocator = static_cast<Allocator *>(g_slots[number].instance.load(std::memory_order_acquire));
    if (!allocator) return;
    // Blocks still waiting in the quarantine have not reached their owner's Free and would be
    // counted as live.
    Mem_DrainQuarantine();
    MemStats live = number == 0 ? static_cast<PoolAllocator *>(allocator)->GetTotals()
                                : static_cast<PackedAllocator *>(allocator)->GetStatistics();
    Mem_ReportLiveBlocks(allocator, live.allocs, live.requested);
#else
    (void)number;
#endif
}

template <int N> void DestroySlot() {
    // ReportLiveBlocks casts every number other than 0 to the packed allocator, so only 0 and 1
    // may reach it.
    if constexpr (N < 2) ReportLiveBlocks(N);
    zyl::Singleton_Destroy(g_slots[N], N == 4 ? &DestroyInPlace : &DestroyOnHeap, N != 4);
}

struct Maker {
    void *(*make)();
    void (*atExit)();
};
// A block whose page has no owner: the owner lookup's fatal report, unless
// the page manager is already gone at exit.
[[gnu::noinline]] void FreeWithoutOwner(void *block) {
    // Called only for its fatal report; the returned owner is dropped.
    if (!PageManager::IsDestroyed()) Mem_GetOwnerAllocator(block);
}

// Indexed by allocator number, so the order of entries matters. The null entry makes a request for
// number 3 return null.
const Maker kMakers[kSlots] = {
    {&MakePool, &DestroySlot<0>}, {&MakePacked, &DestroySlot<1>}, {&MakeHybrid, &DestroySlot<2>},
    {nullptr, nullptr},           {&MakeSystem, &DestroySlot<4>},
};


} // namespace

Allocator::Allocator() {
    zyl::DebuggerStream::GetInstance();
    Mem_GetLogChannel();
}

void *Allocator::Allocate(Allocator *allocator, uint32_t size) {
    void *p = allocator->Malloc(size);
    if (!p) throw zyl::MemoryException();
    return p;
}

void *Allocator::Reallocate(Allocator *allocator, void *block, uint32_t size) {
    void *p = allocator->Realloc(block, size);
    if (!p) throw zyl::MemoryException();
    return p;
}

int Mem_GetLogChannel() {
    int channel = g_memoryChannel.load(std::memory_order_acquire);
    if (channel != -1) return channel;
    zyl::CriticalSectionLock hold(*zyl::InstanceManager::GetInstance());
    // Another thread may have created the channel while this one waited for the lock; without this
    // second read it would be created twice.
    channel = g_memoryChannel.load(std::memory_order_acquire);
    if (channel != -1) return channel;
    ErrorManager *errors = ErrorManager::GetInstance();
    channel = errors->CreateChannel(ErrorManager::kBaseChannel, "Memory");
    for (const char *option : {"Validate FreeList", "Auto-Validate Allocator", "Real-Time Logging"})
        errors->AddChannelOption(channel, option);
    // Stored only after the options are added, so a thread taking the unlocked path above never
    // sees a channel that lacks them.
    g_memoryChannel.store(channel, std::memory_order_release);
    return channel;
}

Allocator *Mem_CreateAllocator(int number) {
    if (number < 0 || number >= kSlots || !kMakers[number].make) return nullptr;
    return static_cast<Allocator *>(
        zyl::Singleton_Create(g_slots[number], kMakers[number].make, kMakers[number].atExit, nullptr));
}

Allocator *Mem_GetAllocator(int number) {
    // Numbers out of range skip the slot read and get null from Mem_CreateAllocator.
    if (number >= 0 && number < kSlots)
        if (void *p = g_slots[number].instance.load(std::memory_order_acquire)) return static_cast<Allocator *>(p);
    return Mem_CreateAllocator(number);
}

Allocator *Mem_GetDefaultAllocator() { return Mem_GetAllocator(2); }

Allocator *Mem_GetSystemAllocator() { return Mem_GetAllocator(4); }

Allocator *Mem_GetOwnerAllocator(const void *block) {
    PageManager *pages = PageManager::Peek();
    Allocator *owner = pages ? pages->OwnerOf(block) : nullptr;
    if (!owner)
        ErrorManager::GetInstance()->Fatal(Mem_GetLogChannel(), __FILE__, __LINE__,
                                           "Unable to find an allocator owner for allocation at address: 0x%08llX",
                                           static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(block)));
    return owner;
}

// Engine memory went back to the system with the page manager at exit; a
// static object destroyed later may still free its blocks, which is harmless.
void Mem_Free(void *block) {
    // Blocks of allocator 4 must not come here: their pages are not in the table, so the lookup
    // would find no owner.
    if (!block) return;
    PageManager *pages = PageManager::Peek();
    if (Allocator *owner = pages ? pages->OwnerOf(block) : nullptr) [[likely]] {
        if constexpr (kMemQuarantine) return Mem_Quarantine(owner, block);
        return owner->Free(block);
    }
    FreeWithoutOwner(block);
}

void Mem_FreeSystem(void *block) {
    // After allocator 4 is gone at exit its blocks still belong to the C heap.
    if (Allocator *system = static_cast<Allocator *>(g_slots[4].instance.load(std::memory_order_acquire)))
        system->Free(block);
    else
        std::free(block);
}

// The pointer is also the address handed back to allocator 4, so the Allocator base must lie at
// the very start of the object.
void Mem_DeleteAllocator(Allocator *allocator) {
    allocator->~Allocator();
    Mem_FreeSystem(allocator);
}

void *Mem_MoveByCopy(Allocator *source, Allocator *target, void *block, uint32_t oldSize, uint32_t newSize) {
    void *moved = target->Malloc(newSize);
    if (!moved) return nullptr;
    // Copies the smaller size: going from 100 to 40 bytes copies 40, going from 40 to 100 also
    // copies 40 and leaves the rest of the new block unset.
    uint32_t copied = oldSize < newSize ? oldSize : newSize;
    // The old block's slack is copied too: it is about to be freed.
    Mem_Unpoison(block, copied);
    std::memcpy(moved, block, copied);
    source->Free(block);
    return moved;
}

void *Mem_ReallocByCopy(Allocator *allocator, void *block, uint32_t oldSize, uint32_t newSize) {
    void *moved = Mem_MoveByCopy(allocator, allocator, block, oldSize, newSize);
    if (moved) return moved;
    // When shrinking from 100 to 40 bytes fails, the old block is still large enough and is
    // returned. When growing from 40 to 100 fails, the result is null and the caller still owns
    // the old block.
    return newSize > oldSize ? nullptr : block;
}

void *Mem_Allocate(uint32_t size) { return Allocator::Allocate(Mem_GetDefaultAllocator(), size); }

void *Mem_AllocateArray(size_t count, size_t size) {
    // Dividing avoids overflow in the product, and testing size first avoids division by zero.
    // With size 16 the limit is 268435455 elements (4294967280 bytes); one more would make 2^32
    // and throws.
    if (size && count > 0xFFFFFFFFu / size) throw zyl::MemoryException();
    return Mem_Allocate(static_cast<uint32_t>(count * size));
}

void *Mem_AllocZeroed(uint32_t size) {
    void *block = Mem_Allocate(size);
    // Needs no null check, since Mem_Allocate throws on failure.
    std::memset(block, 0, size);
    return block;
}
