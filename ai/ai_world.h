// What the world code calls in the script engine for the world-level
// instance and the objects' callbacks.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Loads the world-level instance of the key through the instance loader; false when none was loaded.
bool AI_LoadWorldInstance(uint32_t key);
void AI_FreeWorldInstance();
// The world reset's step: the stack counters cleared and only the
// world-level instance's variables flagged to reset with the world put back
// (AI_ReinitWorldInstance, ai/ai.h, puts back all of them).
void AI_ResetWorldInstance();
// Runs the object's callbacks of the kind (0 to 8); 1 when they ran, 0 when nothing ran.
int AI_RunCallback(OBJ_tdst_GameObject *object, int kind);
// Binds the gathered start-of-body and call nodes of script-defined functions (ai/AIdynfunc.h).
void AI_ResolveDynamicCalls();
