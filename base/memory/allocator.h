// The numbered allocators and the front end the whole program allocates through.
//
// Every block comes from an allocator reached by number through one registry
// (0 pool, 1 packed, 2 hybrid = the default, 4 the C heap) and is given back
// through the allocator that owns its 4 KB page. Allocators return null when
// they cannot serve a request; only the front end (Allocator::Allocate,
// Allocator::Reallocate) turns null into zyl::MemoryException.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zyl { class BlockStream; }

class Allocator {
public:
    virtual ~Allocator() = default;

    virtual void *Malloc(uint32_t size) = 0;
    virtual void Free(void *block) = 0;
    virtual void FreeAll() = 0;
    virtual void *Realloc(void *block, uint32_t size) = 0;
    virtual void Dump(uint32_t flags, const uint32_t *first, const uint32_t *last, zyl::BlockStream *stream,
                      const char *title) = 0;
    virtual void ReservedA(uint32_t) {}
    virtual bool Validate() { return true; }
    virtual bool ValidatePointer(void *) { return true; }
    virtual uint32_t GetMaxAllocSize() = 0;
    virtual int GetLogChannel() = 0;
    virtual void *Malloc(uint32_t size, uint32_t tag, const char *file, uint32_t line) = 0;
    virtual void *Realloc(void *block, uint32_t size, uint32_t tag, const char *file, uint32_t line) = 0;
    virtual void Free(void *block, const char *file, uint32_t line) = 0;
    virtual void *MoveTo(Allocator *target, void *block, uint32_t size) = 0;
    virtual void *MoveTo(Allocator *target, void *block, uint32_t size, uint32_t tag, const char *file,
                         uint32_t line) = 0;
    virtual void ReservedB(uint32_t) {}
    virtual void ReservedC() {}
    virtual void BeginLoading() {}
    virtual void EndLoading() {}
    virtual void ReservedD(uint32_t, uint32_t) {}

    // Front end: never null; throws zyl::MemoryException when the allocator fails.
    static void *Allocate(Allocator *allocator, uint32_t size);
    static void *Reallocate(Allocator *allocator, void *block, uint32_t size);
};

Allocator *Mem_CreateAllocator(int number);
Allocator *Mem_GetAllocator(int number);
Allocator *Mem_GetDefaultAllocator();
Allocator *Mem_GetSystemAllocator();
// The allocator owning the block's page; fatal when no allocator owns it.
Allocator *Mem_GetOwnerAllocator(const void *block);
// Frees through the owner allocator; null does nothing.
void Mem_Free(void *block);
void Mem_FreeSystem(void *block);
void *Mem_ReallocByCopy(Allocator *allocator, void *block, uint32_t oldSize, uint32_t newSize);
