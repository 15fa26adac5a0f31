// Engine records keep addresses in 32-bit words. Engine memory (the low arena
// of allocators 0, 1 and 2), the executable's code and its statics all lie
// below 4 GB; these helpers are the only way an address becomes such a word
// and back. Mem_PtrToWord accepts null, arena addresses and addresses inside
// the executable image; any other address (the C heap, a stack, a shared
// library) ends the program with a clear message, even when it would happen
// to fit in 32 bits.
#pragma once

#include <cstdint>

// The arena's bounds, set by the page manager's native layer when it reserves
// the arena; empty before that.
extern uintptr_t g_uiMemArenaLow;
extern uintptr_t g_uiMemArenaSize;

uint32_t Mem_PtrToWordChecked(const void *address);

inline uint32_t Mem_PtrToWord(const void *address) {
    uintptr_t a = reinterpret_cast<uintptr_t>(address);
    if (a - g_uiMemArenaLow < g_uiMemArenaSize) return static_cast<uint32_t>(a);
    return Mem_PtrToWordChecked(address);
}

// True when Mem_PtrToWord accepts the address.
bool Mem_FitsWord(const void *address);

inline void *Mem_WordToPtr(uint32_t word) { return reinterpret_cast<void *>(static_cast<uintptr_t>(word)); }

template <typename T> inline T *Mem_WordTo(uint32_t word) { return static_cast<T *>(Mem_WordToPtr(word)); }

// The one strong type for such a word where scripts see it (objects, functions,
// models, loaded files and strings in value cells, variable blocks, node
// constants and messages): it wraps the checked conversions, so an address that
// does not fit ends the program with their message instead of being truncated.
struct Ref32 {
    uint32_t ul_Word = 0;

    static Ref32 Of(const void *address) { return Ref32{Mem_PtrToWord(address)}; }
    template <typename T> T *As() const { return Mem_WordTo<T>(ul_Word); }
    bool IsNull() const { return ul_Word == 0; }
    friend bool operator==(Ref32 a, Ref32 b) { return a.ul_Word == b.ul_Word; }
};
static_assert(sizeof(Ref32) == 4);
