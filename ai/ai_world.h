// What the world code calls in the script engine for the world-level
// instance and the objects' world-change callbacks. Not built yet: a seam with
// no world-level instance, no callback and no compiled call table.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Loads the world-level instance of the key through the instance loader; false when none was loaded.
bool AI_LoadWorldInstance(uint32_t key);
void AI_FreeWorldInstance();
// Runs the object's script callback of the kind; its result.
int AI_RunCallback(OBJ_tdst_GameObject *object, int kind);
// Re-patches the dynamic calls of compiled scripts and clears their call table.
void AI_ResolveDynamicCalls();
