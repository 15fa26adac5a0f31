// An allocator that has nothing to give: every request answers null. Tests
// use it to stand for an allocator (an owner in the page table) or derive
// from it to watch one call.
#pragma once

#include "base/memory/allocator.h"

class NullAllocator : public UntaggedAllocator {
public:
    using UntaggedAllocator::Free;
    using UntaggedAllocator::Malloc;
    using UntaggedAllocator::MoveTo;
    using UntaggedAllocator::Realloc;
    void *Malloc(uint32_t) override { return nullptr; }
    void Free(void *) override {}
    void FreeAll() override {}
    void *Realloc(void *, uint32_t) override { return nullptr; }
    void Dump(uint32_t, const uint32_t *, const uint32_t *, zyl::BlockStream *, const char *) override {}
    uint32_t GetMaxAllocSize() override { return 0; }
    int GetLogChannel() override { return 0; }
    void *MoveTo(Allocator *, void *, uint32_t) override { return nullptr; }
};
