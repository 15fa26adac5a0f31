// Memory of the sound library: the engine's default allocator (allocator 2
// until a default is set), asked without the front end's exception, so a
// failure is the report of error 10 and a null answer.
#include "sound/library/SNDerror.h"
#include "sound/library/SNDplatform.h"

#include "base/memory/allocator.h"

#include <algorithm>
#include <cstring>

namespace {

// An aligned block: its size and the raw block, just before the caller's pointer.
struct AlignedHeader {
    uintptr_t ul_Size;
    void *p_Raw;
};

Allocator *SoundAllocator() {
    Allocator *allocator = Mem_GetDefaultAllocator();
    return allocator ? allocator : Mem_CreateAllocator(2);
}

AlignedHeader *HeaderOf(void *block) { return static_cast<AlignedHeader *>(block) - 1; }

} // namespace

void *SND_fn_pvMallocSnd_Real(uint32_t size, void *) {
    void *block = SoundAllocator()->Malloc(size);
    if (!block) SND_fn_vDisplayError(10, "SND_fn_pvMallocSnd: Alloc Failed");
    return block;
}

void *SND_fn_pvReAllocSnd(void *block, uint32_t size) {
    void *moved = SoundAllocator()->Realloc(block, size);
    if (!moved) SND_fn_vDisplayError(10, "SND_fn_pvReAllocSnd: ReAlloc Failed");
    return moved;
}

void SND_fn_vFreeSnd(void *block) { Mem_Free(block); }

void *SND_fn_pvMallocSndAligned(uint32_t size, uint32_t alignment) {
    if (size == 0) return nullptr;
    // Alignment 0 wraps to a huge step and fails, as the allocator cannot serve it.
    uint64_t a = (uint64_t(alignment - 1u) / 4 + 1) * 4;
    uint64_t total = uint64_t(size) + a + sizeof(AlignedHeader);
    void *raw = total > UINT32_MAX ? nullptr : SoundAllocator()->Malloc(uint32_t(total));
    if (!raw) {
        SND_fn_vDisplayError(10, "SND_fn_pvMallocSnd: Alloc Failed");
        return nullptr;
    }
    uintptr_t first = reinterpret_cast<uintptr_t>(raw) + sizeof(AlignedHeader);
    void *block = reinterpret_cast<void *>((first + a - 1) / a * a);
    *HeaderOf(block) = {size, raw};
    return block;
}

void *SND_fn_pvReAllocSndAligned(void *block, uint32_t size, uint32_t alignment) {
    if (size == 0) {
        if (block) SND_fn_vFreeSndAligned(block, alignment);
        return nullptr;
    }
    void *moved = SND_fn_pvMallocSndAligned(size, alignment);
    if (moved && block) {
        std::memcpy(moved, block, std::min<uintptr_t>(HeaderOf(block)->ul_Size, size));
        SND_fn_vFreeSndAligned(block, alignment);
    }
    return moved;
}

void SND_fn_vFreeSndAligned(void *block, uint32_t) {
    if (block) Mem_Free(HeaderOf(block)->p_Raw);
}

void SND_fn_vMemCopySnd(void *destination, const void *source, uint32_t count) { std::memcpy(destination, source, count); }
void SND_fn_vMemsetSnd(void *destination, int32_t value, uint32_t count) { std::memset(destination, value & 0xFF, count); }
void SND_fn_vMemMoveSnd(void *destination, const void *source, uint32_t count) { std::memmove(destination, source, count); }
int32_t SND_fn_bInitMallocSnd() { return 1; }
void SND_fn_vDesInitMallocSnd() {}
