// Running scripts: a node list, one function on a track position, the five
// tracks of an instance. Every entry point that nests saves and restores the
// context globals it changes. Main thread only.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

// Runs a node list to its end in the current context (event tracks that call scripts).
void AI_RunNodes(AI_tdst_Node *first);
// Runs a node list for the event player inside a nested context: the value
// stack counters are raised around it so the caller's values stay, and the
// first word of the value the list left at the nested base is returned
// (0 when it left none; with left, whether it left a value).
uint32_t AI_RunNodesNested(AI_tdst_Node *first, bool *left = nullptr);
// Runs one function from the node at *position (natively when bound):
// the last handler's result, a track code or the end node.
AI_tdst_Node *AI_RunFunction(AI_tdst_Function *function, AI_tdst_Node **position, uint32_t localFrame,
                             uint32_t stackOffset);
// The five tracks once; 0 when a track destroyed the object.
int AI_RunInstance(AI_tdst_Instance *instance);
// Where a track (re)starts the function: its first node, the native mark,
// or null when it has neither.
AI_tdst_Node *AI_StartNode(const AI_tdst_Function *function);
