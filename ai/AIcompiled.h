// The compiled-function table: pairs the archive key of a script function
// file with its native twin, built from the same script. Compiled models add
// their rows as registration lists (the logic folders, logic/hero/,
// logic/camera/, ...); a function file whose key has no row runs its nodes.
// The function loader looks the key up once per loaded file, while the
// binding switch AI_gul_UseCompiledFunctions is on.
//
// Native track functions and native procedures keep their own copies of
// resolved references: AI_ReferencesStale tells a native function, once per
// change of the reference generation, that it must resolve them again.
// Main thread.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

struct AI_tdst_CompiledRow {
    uint32_t ul_Key;
    AI_tdpfn_Native pfn_Native;
};

// One compiled model's rows; lists are searched in registration order.
struct AI_tdst_CompiledList {
    const AI_tdst_CompiledRow *pst_Rows;
    int32_t i_Count;
    AI_tdst_CompiledList *pst_Next;
};

void AI_RegisterCompiledList(AI_tdst_CompiledList *list);
void AI_UnregisterCompiledList(AI_tdst_CompiledList *list);
// The native twin of the function file key, or null.
AI_tdpfn_Native AI_FindCompiledFunction(uint32_t key);
// Rows of the table with its terminator.
int AI_GetCompiledFunctionCount();

// True once after each change of the reference generation: the function's
// stamp takes the new generation, and its kept references must be resolved
// again with AI_ResolveReference.
bool AI_ReferencesStale(AI_tdst_Function *function);
