// What the address sanitizer knows of arena memory.
//
// The sanitizer sees only the C heap, so in sanitizer builds (VANTOR_SANITIZE)
// the allocators of the arena tell it which bytes are in use: a block is
// addressable up to the size asked for and poisoned beyond it, free elements,
// free extents and pages given back to the page manager are poisoned, except
// the 40 bytes of a free-extent node where the packed allocator keeps its
// links (free pool elements are poisoned whole: the page lifts it only while
// it reads or writes a run's words). Blocks freed through the owner lookup
// (Mem_Free, the hybrid allocator) wait poisoned in a quarantine before their
// allocator takes them back, so a late read or write of them is reported
// rather than landing in a newer block, and a second free of a block, while
// it waits or once its pool took it back, is reported at that free. The quarantine is emptied
// before statistics are read and before an allocator dies, so counters stay
// exact. At exit the registry's allocators report the blocks still live; with
// VANTOR_ARENA_SITES=1 in the environment each block handed out also keeps the
// caller's backtrace until it is freed, and the exit report prints the
// backtrace of every block still live.
//
// In every other build these calls are empty inline functions: same code,
// same addresses, same statistics.
#pragma once

#include <cstddef>
#include <cstdint>

// Clang before 16 does not define __SANITIZE_ADDRESS__ and says it through
// __has_feature instead.
#if defined(VANTOR_SANITIZE) && defined(__SANITIZE_ADDRESS__)
#define VANTOR_ARENA_ASAN 1
#elif defined(VANTOR_SANITIZE) && defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VANTOR_ARENA_ASAN 1
#endif
#endif
#ifdef VANTOR_ARENA_ASAN
#include <sanitizer/asan_interface.h>
#define VANTOR_ARENA_POISONING 1
#endif

class Allocator;

// Frees block through owner once it has waited in the quarantine; callers
// go through it only when kMemQuarantine is set.
void Mem_Quarantine(Allocator *owner, void *block);

#ifdef VANTOR_ARENA_POISONING

// Frees every block waiting in the quarantine.
void Mem_DrainQuarantine();
// At exit: the blocks still live in a registry allocator (allocations counted
// by its statistics), with its dump, on standard error; true when any is.
bool Mem_ReportLiveBlocks(Allocator *allocator, uint32_t liveBlocks, uint32_t liveBytes);

// The allocation-site record (VANTOR_ARENA_SITES): a block handed out, a
// block given back to its allocator.
void Mem_NoteSite(const void *block);
void Mem_ForgetSite(const void *block);

constexpr bool kMemQuarantine = true;
inline void Mem_Poison(const void *address, size_t bytes) { ASAN_POISON_MEMORY_REGION(address, bytes); }
inline void Mem_Unpoison(const void *address, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(address, bytes); }
// A block handed out with size usable bytes of capacity: the rest is slack.
inline void Mem_ShapeBlock(void *block, uint32_t size, uint32_t capacity) {
    Mem_Unpoison(block, size < capacity ? size : capacity);
    if (size < capacity) Mem_Poison(static_cast<uint8_t *>(block) + size, capacity - size);
    Mem_NoteSite(block);
}

#else

constexpr bool kMemQuarantine = false;
inline void Mem_DrainQuarantine() {}
inline void Mem_Poison(const void *, size_t) {}
inline void Mem_Unpoison(const void *, size_t) {}
inline void Mem_ShapeBlock(void *, uint32_t, uint32_t) {}
inline void Mem_ForgetSite(const void *) {}

#endif
