// What the world code calls in the script engine for the world-level
// instance and the objects' callbacks.
#pragma once

#include <cstdint>

struct AI_tdst_Instance;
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
// Keyed entries (AI_EvalFunc_AIKeyedEntryAdd_C): the instance's array of
// entries is listed once it has one, and freed and unlisted here; the
// removal of an object frees every listed entry that runs on it.
void AI_HoldKeyedEntries(AI_tdst_Instance *instance);
void AI_FreeKeyedEntries(AI_tdst_Instance *instance);
void AI_ForgetKeyedEntriesOn(const OBJ_tdst_GameObject *object);
// Binds the gathered start-of-body and call nodes of script-defined functions (ai/AIdynfunc.h).
void AI_ResolveDynamicCalls();
