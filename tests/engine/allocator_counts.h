// Live blocks and bytes of the default allocator (its pool and packed
// members), to show that a sequence of operations gives back all it took.
#pragma once

#include <cstdint>

#include "base/memory/allocator.h"
#include "base/memory/packedallocator.h"
#include "base/memory/poolallocator.h"

struct AllocatorCounts {
    uint32_t allocs, requested;
    bool operator==(const AllocatorCounts &) const = default;
};

inline AllocatorCounts DefaultAllocatorCounts() {
    MemStats pool = static_cast<PoolAllocator *>(Mem_GetAllocator(0))->GetTotals();
    MemStats packed = static_cast<PackedAllocator *>(Mem_GetAllocator(1))->GetStatistics();
    return {pool.allocs + packed.allocs, pool.requested + packed.requested};
}
