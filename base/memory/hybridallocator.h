// The hybrid allocator (allocator 2, the program's default): owns no memory
// and routes each request by size, rounded up to 16, to the first member
// whose largest request covers it (the pool up to 256 bytes, then the packed
// allocator). Blocks are freed and resized through the owner of their page,
// moving between members when a new size belongs to another. It has no lock:
// each member and owner locks itself.
#pragma once

#include "base/memory/allocator.h"

class HybridAllocator : public Allocator {
public:
    HybridAllocator(Allocator *first, bool ownsFirst, Allocator *second, bool ownsSecond);
    ~HybridAllocator() override;

    void *Malloc(uint32_t size) override;
    void Free(void *block) override;
    void FreeAll() override;
    void *Realloc(void *block, uint32_t size) override;
    // Nothing with flag 0x20 or 0x40; otherwise each member's dump.
    void Dump(uint32_t flags, const uint32_t *first, const uint32_t *last, zyl::BlockStream *stream,
              const char *title) override;
    bool Validate() override;
    bool ValidatePointer(void *block) override;
    uint32_t GetMaxAllocSize() override;
    int GetLogChannel() override { return Mem_GetLogChannel(); }
    void *Malloc(uint32_t size, uint32_t tag, const char *file, uint32_t line) override;
    void *Realloc(void *block, uint32_t size, uint32_t tag, const char *file, uint32_t line) override;
    void Free(void *block, const char *file, uint32_t line) override;
    void *MoveTo(Allocator *, void *, uint32_t) override { return nullptr; }
    void *MoveTo(Allocator *, void *, uint32_t, uint32_t, const char *, uint32_t) override { return nullptr; }
    void ReservedB(uint32_t value) override;
    void ReservedC() override;
    void BeginLoading() override;
    void EndLoading() override;

    // Index of the member serving size; -1 when none does.
    int Choose(uint32_t size) const;

private:
    struct Member {
        Allocator *allocator;
        uint32_t maxSize;
        bool owned;
    };
    static constexpr int kMembers = 2;
    Member m_aMembers[kMembers];
};
