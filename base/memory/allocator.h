// The numbered allocators and the front end the whole program allocates through.
//
// Every block comes from an allocator reached by number through one registry
// (0 pool, 1 packed, 2 hybrid = the default, 4 the C heap) and is given back
// through the allocator that owns its 4 KB page in the page manager's table.
// Blocks of allocator 4 are not in that table and go back through
// Mem_FreeSystem. Allocators return null when they cannot serve a request;
// only the front end (Allocator::Allocate, Allocator::Reallocate) turns null
// into zyl::MemoryException. The registry creates each allocator on first use
// under the singleton lock and destroys it at process exit, after which its
// number gives null.
#pragma once

#include "base/memory/arenasanitizer.h"

#include <cstddef>
#include <cstdint>

namespace zyl { class BlockStream; }

// Dump flags.
constexpr uint32_t MEM_DUMP_USAGE = 1;
constexpr uint32_t MEM_DUMP_ALLOCATIONS = 2;
constexpr uint32_t MEM_DUMP_TAGS = 4;
constexpr uint32_t MEM_DUMP_FREELISTS = 8;

class Allocator {
public:
    virtual ~Allocator() = default;

    virtual void *Malloc(uint32_t size) = 0;
    virtual void Free(void *block) = 0;
    virtual void FreeAll() = 0;
    virtual void *Realloc(void *block, uint32_t size) = 0;
    // Statistics and listings as text (MEM_DUMP_* flags); a null stream is the
    // debugger stream; first and last are read but filter nothing.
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
    // Moves a block of this allocator into target (min of its size and size
    // bytes copied); null, with the block untouched, when target has no memory.
    virtual void *MoveTo(Allocator *target, void *block, uint32_t size) = 0;
    virtual void *MoveTo(Allocator *target, void *block, uint32_t size, uint32_t tag, const char *file,
                         uint32_t line) = 0;
    virtual void ReservedB(uint32_t) {}
    virtual void ReservedC() {}
    // The world loader brackets its work on the allocating thread with these.
    virtual void BeginLoading() {}
    virtual void EndLoading() {}
    virtual void ReservedD(uint32_t, uint32_t) {}
#ifdef VANTOR_ARENA_POISONING
    // Bytes a block of this allocator spans, which the quarantine poisons.
    virtual uint32_t BlockCapacity(const void *) { return 0; }
    // Whether a block lies among this allocator's free memory: a second free.
    virtual bool HoldsFreeBlock(const void *) { return false; }
#endif

    // Front end: never null; throws zyl::MemoryException when the allocator fails.
    static void *Allocate(Allocator *allocator, uint32_t size);
    static void *Reallocate(Allocator *allocator, void *block, uint32_t size);

protected:
    // Makes sure the debugger stream and the "Memory" log channel exist.
    Allocator();
};

// An allocator that keeps no tags: each tagged call does the plain one.
class UntaggedAllocator : public Allocator {
public:
    using Allocator::Free;
    using Allocator::Malloc;
    using Allocator::MoveTo;
    using Allocator::Realloc;
    void *Malloc(uint32_t size, uint32_t, const char *, uint32_t) override { return Malloc(size); }
    void *Realloc(void *block, uint32_t size, uint32_t, const char *, uint32_t) override {
        return Realloc(block, size);
    }
    void Free(void *block, const char *, uint32_t) override { Free(block); }
    void *MoveTo(Allocator *target, void *block, uint32_t size, uint32_t, const char *, uint32_t) override {
        return MoveTo(target, block, size);
    }
};

Allocator *Mem_CreateAllocator(int number);
Allocator *Mem_GetAllocator(int number);
Allocator *Mem_GetDefaultAllocator();
Allocator *Mem_GetSystemAllocator();
// The allocator owning the block's page; fatal when no allocator owns it.
Allocator *Mem_GetOwnerAllocator(const void *block);
// Frees through the owner allocator; null does nothing, and so does any
// block once the page manager has been destroyed at exit.
void Mem_Free(void *block);
void Mem_FreeSystem(void *block);
// Destroys an allocator object of allocator 4's memory and frees it there.
void Mem_DeleteAllocator(Allocator *allocator);
// Malloc of newSize from target, copy, free from source; null, with the block
// untouched, when target has no memory.
void *Mem_MoveByCopy(Allocator *source, Allocator *target, void *block, uint32_t oldSize, uint32_t newSize);
// Malloc of newSize, copy, free; on failure null when growing, else block.
void *Mem_ReallocByCopy(Allocator *allocator, void *block, uint32_t oldSize, uint32_t newSize);
// The error-manager channel "Memory" (under "Base"), created on first use.
int Mem_GetLogChannel();
// size bytes from the default allocator through the front end.
void *Mem_Allocate(uint32_t size);
// count elements of size bytes from the default allocator through the front
// end; a total beyond 32 bits throws zyl::MemoryException.
void *Mem_AllocateArray(size_t count, size_t size);
// size bytes from the default allocator through the front end, zeroed.
void *Mem_AllocZeroed(uint32_t size);

// Adapter for the standard containers: allocates from the default allocator
// through the front end, frees through the owner.
template <class T> struct MemAllocator {
    using value_type = T;
    MemAllocator() = default;
    template <class U> MemAllocator(const MemAllocator<U> &) {}
    T *allocate(size_t count) { return static_cast<T *>(Mem_AllocateArray(count, sizeof(T))); }
    void deallocate(T *block, size_t) { Mem_Free(block); }
    template <class U> bool operator==(const MemAllocator<U> &) const { return true; }
};
