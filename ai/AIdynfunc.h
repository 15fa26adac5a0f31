// Script-defined functions: the records the translation tables describe
// (AI_gpast_DynAIFunctionTT, AI_gi_DynAIFunctionCount, ai/AIinterp.h) and
// the binding of the nodes that define and call them. Start-of-body and call
// nodes are gathered while node lists are resolved; AI_ResolveDynamicCalls
// binds them once the loaded worlds are in place. Main thread.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

constexpr int32_t AI_C_MaxDynFunctions = 4096;
constexpr int32_t AI_C_DynNodeStackSize = 6000;

// [0] start-of-body nodes, [1] call nodes.
extern AI_tdst_Node *AI_gpst_DynAINodeStack[2][AI_C_DynNodeStackSize];
extern int32_t AI_gi_DynAINodeLevel[2];

// Gathers a node; false (logged) when the stack is full.
bool AI_PushDynNode(int stack, AI_tdst_Node *node);
// Parses a translation table into the records: null, or the error text.
const char *AI_LoadTranslationTable(const char *text, uint32_t length);
AI_tdst_DynAIFunction *AI_FindDynAIFunction(uint32_t id);
void AI_ClearDynNodeStacks();
void AI_ResolveDynamicCalls();
void AI_FreeLoadedFunctions();
