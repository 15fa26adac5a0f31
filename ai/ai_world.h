// What the world code calls in the script engine for the world-level
// instance and the objects' callbacks. Loading the world-level instance and
// the compiled call table are seams (ai/ai_world_seam.cpp).
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

// Loads the world-level instance of the key through the instance loader; false when none was loaded.
bool AI_LoadWorldInstance(uint32_t key);
void AI_FreeWorldInstance();
// Runs the object's callbacks of the kind (0 to 8); 1 when they ran, 0 when nothing ran.
int AI_RunCallback(OBJ_tdst_GameObject *object, int kind);
// Re-patches the dynamic calls of compiled scripts and clears their call table.
void AI_ResolveDynamicCalls();
