// The 32-bit words scripts see for addresses: objects, functions, models,
// loaded files and strings in value cells, variable blocks and node
// constants. Ref32 wraps the checked conversions of base/memory/address32.h,
// so an address that does not fit (the C heap, a stack) ends the program with
// their message instead of being truncated.
#pragma once

#include <cstdint>

#include "base/memory/address32.h"

struct OBJ_tdst_GameObject;

struct Ref32 {
    uint32_t ul_Word = 0;

    static Ref32 Of(const void *address) { return Ref32{Mem_PtrToWord(address)}; }
    template <typename T> T *As() const { return Mem_WordTo<T>(ul_Word); }
    bool IsNull() const { return ul_Word == 0; }
    friend bool operator==(Ref32 a, Ref32 b) { return a.ul_Word == b.ul_Word; }
};
static_assert(sizeof(Ref32) == 4);

// Object reference codes: 0 none, 1 and 2 the main actors.
constexpr uint32_t AI_C_Ref_MainActor0 = 1;
constexpr uint32_t AI_C_Ref_MainActor1 = 2;

// The object an object word names: codes 1 and 2 give the main actors. Debug
// and sanitizer builds check that the object is alive; a dead one is a
// script error and gives null.
OBJ_tdst_GameObject *AI_ObjectFromWord(uint32_t word);
// The word after the object copy: codes 1 and 2 replaced by the main actors' words.
uint32_t AI_ResolveObjectWord(uint32_t word);
