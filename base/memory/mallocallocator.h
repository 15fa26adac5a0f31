// The malloc allocator (allocator 4, the system allocator): the C heap under a
// critical section. It holds the other allocator objects, the page manager's
// records and the metapage records. Its blocks are not in the page table and
// go back through Mem_FreeSystem, never through the owner lookup.
#pragma once

#include "base/criticalsection.h"
#include "base/memory/allocator.h"

class MallocAllocator : public UntaggedAllocator {
public:
    // The tagged forms stay visible beside the plain ones overridden here.
    using UntaggedAllocator::Free;
    using UntaggedAllocator::Malloc;
    using UntaggedAllocator::MoveTo;
    using UntaggedAllocator::Realloc;
    void *Malloc(uint32_t size) override;
    void Free(void *block) override;
    void FreeAll() override {}
    void *Realloc(void *block, uint32_t size) override;
    void Dump(uint32_t, const uint32_t *, const uint32_t *, zyl::BlockStream *, const char *) override {}
    bool Validate() override;
    bool ValidatePointer(void *) override { return Validate(); }
    uint32_t GetMaxAllocSize() override { return 0xFFFFFFFF; }
    int GetLogChannel() override { return Mem_GetLogChannel(); }
    void *MoveTo(Allocator *, void *, uint32_t) override { return nullptr; }

private:
    zyl::CriticalSection m_lock;
};
