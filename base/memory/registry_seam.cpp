// Seam: until the page manager and the numbered allocators exist, every
// allocator number is served by the C heap and owns every block.
#include "base/memory/address32.h"
#include "base/memory/allocator.h"
#include "base/exceptions.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Passes allocation, resizing and freeing to the C heap, so a block may be freed or resized
// through any allocator number. The longer overloads drop their extra arguments and call the plain
// ones.
class HeapSeam final : public Allocator {
public:
    // A request for 0 bytes becomes 1, because malloc(0) may return null, which Allocate would
    // take for exhausted memory.
    void *Malloc(uint32_t size) override { return std::malloc(size ? size : 1); }
    void Free(void *block) override { std::free(block); }
    void FreeAll() override {}
    // Size 0 becomes 1 here too, since realloc with 0 may free the block and return null.
    void *Realloc(void *block, uint32_t size) override { return std::realloc(block, size ? size : 1); }
    void Dump(uint32_t, const uint32_t *, const uint32_t *, zyl::BlockStream *, const char *) override {}
    uint32_t GetMaxAllocSize() override { return 0xFFFFFFFFu; }
    int GetLogChannel() override { return -1; }
    void *Malloc(uint32_t size, uint32_t, const char *, uint32_t) override { return Malloc(size); }
    void *Realloc(void *block, uint32_t size, uint32_t, const char *, uint32_t) override { return Realloc(block, size); }
    void Free(void *block, const char *, uint32_t) override { Free(block); }
    void *MoveTo(Allocator *, void *, uint32_t) override { return nullptr; }
    void *MoveTo(Allocator *, void *, uint32_t, uint32_t, const char *, uint32_t) override { return nullptr; }
};

HeapSeam g_heap;

} // namespace

void *Allocator::Allocate(Allocator *allocator, uint32_t size) {
    void *p = allocator->Malloc(size);
    if (!p) throw zyl::MemoryException();
    return p;
}

// When the heap's realloc fails, the old block is untouched and still belongs to the caller, who
// must free it after catching the exception.
void *Allocator::Reallocate(Allocator *allocator, void *block, uint32_t size) {
    void *p = allocator->Realloc(block, size);
    if (!p) throw zyl::MemoryException();
    return p;
}

// Numbers 0, 1, 2 and 4 all give the one heap object; 3 and anything outside 0 to 4 give null.
Allocator *Mem_CreateAllocator(int number) { return (number >= 0 && number <= 4 && number != 3) ? &g_heap : nullptr; }
Allocator *Mem_GetAllocator(int number) { return Mem_CreateAllocator(number); }
Allocator *Mem_GetDefaultAllocator() { return &g_heap; }
Allocator *Mem_GetSystemAllocator() { return &g_heap; }
Allocator *Mem_GetOwnerAllocator(const void *) { return &g_heap; }
void Mem_Free(void *block) { if (block) g_heap.Free(block); }
void Mem_FreeSystem(void *block) { g_heap.Free(block); }
// The old size is not needed, because the heap's realloc carries the contents over itself.
void *Mem_ReallocByCopy(Allocator *allocator, void *block, uint32_t, uint32_t newSize) {
    return allocator->Realloc(block, newSize);
}

uint32_t Mem_PtrToWord(const void *address) {
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    // Stopping here keeps a cut address from being used: 0x100000010 would become 0x10 and later
    // turn back into a pointer to other memory.
    if (a > 0xFFFFFFFFu) {
        std::fprintf(stderr, "Address %p does not fit in a 32-bit word\n", address);
        std::abort();
    }
    return static_cast<uint32_t>(a);
}
