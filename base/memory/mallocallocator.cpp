/*
 * Passes requests to the C heap while holding one critical section, so a block from Malloc or
 * Realloc must come back through Free or Realloc here.
 */
#include "base/memory/mallocallocator.h"

#include <cstdlib>

void *MallocAllocator::Malloc(uint32_t size) {
    zyl::CriticalSectionLock hold(m_lock);
    return std::malloc(size);
}

void MallocAllocator::Free(void *block) {
    zyl::CriticalSectionLock hold(m_lock);
    std::free(block);
}

void *MallocAllocator::Realloc(void *block, uint32_t size) {
    zyl::CriticalSectionLock hold(m_lock);
    return std::realloc(block, size);
}

bool MallocAllocator::Validate() {
    zyl::CriticalSectionLock hold(m_lock);
    return true;
}
