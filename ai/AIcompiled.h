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
//
// Compiled models live under logic/ and LGC_RegisterCompiledModels
// (logic/logic.h) registers every model at start-up. The game reads its
// archive in the speed layout, where node lists are not kept: only functions
// with a compiled twin run there. mkdemo writes the game folder's archive in
// the speed layout; the demo's scripts (logic/demo/demo_scripts.h) run as node
// lists on the ordinary-layout archive tests make (mkdemo::DemoArchive) and as
// their twins in the game, and the demo script tests run both. Native
// functions re-resolve the references they keep when AI_ReferencesStale says
// so (once per change of ENG_gul_ReferenceGeneration: world resets, world-list
// loads, merges); native procedures enter their object's context with
// ContextScope.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

struct AI_tdst_CompiledRow {
    uint32_t ul_Key;
    AI_tdpfn_Native pfn_Native;
};

// Name map: AI_gast_CompiledFunctions = the registered AI_tdst_CompiledList chain.
// One compiled model's rows; lists are searched in registration order.
// ul_Words: the words of the variable block the rows read (their model's
// layout; 0 for rows that several models bind). A loaded function keeps its
// list's words, and binding leaves an object without an instance whose block
// is smaller than the largest of its model's functions (AI_BindInstance).
struct AI_tdst_CompiledList {
    const AI_tdst_CompiledRow *pst_Rows;
    int32_t i_Count;
    AI_tdst_CompiledList *pst_Next;
    uint32_t ul_Words = 0;
};

void AI_RegisterCompiledList(AI_tdst_CompiledList *list);
void AI_UnregisterCompiledList(AI_tdst_CompiledList *list);
// The native twin of the function file key, or null; words (when given)
// takes its list's ul_Words, 0 when the key has no row.
AI_tdpfn_Native AI_FindCompiledFunction(uint32_t key, uint32_t *words = nullptr);
// Rows of the table with its terminator.
int AI_GetCompiledFunctionCount();

// True once after each change of the reference generation: the function's
// stamp takes the new generation, and its kept references must be resolved
// again with AI_ResolveReference.
bool AI_ReferencesStale(AI_tdst_Function *function);
