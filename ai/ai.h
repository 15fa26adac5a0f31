// What the application shell and the frame clock call in the script engine.
// The time pause is the script clock's (ai/AItime.h), the factory key map the
// factory data's (ai/AIfactory.h).
#pragma once

#include <cstdint>

#include "ai/AIfactory.h"
#include "ai/AItime.h"

struct OBJ_tdst_GameObject;

void AI_EvalFunc_WORObjectsDisable_C(int world, int mask);
void AI_EvalFunc_WORObjectsEnable_C(int world, int mask);

// Clears the interpreter's globals (ai/AIinterp.h).
void AI_ResetGlobals();
// Clears the stack counters and resets the world-level instance with force.
void AI_ReinitWorldInstance();
// Fills the ID-to-row lookup of the node-kind tables (ai/AItables.h).
void AI_InitNodeTables();
void AI_FreeLoadedFunctions();

// Name map: OBJ_MainActors = AI_gpst_MainActors, AI_MainActor1 = AI_gpst_MainActors[0].
// The two main actors (object reference codes 1 and 2); null while none is loaded.
extern OBJ_tdst_GameObject *AI_gpst_MainActors[2];
