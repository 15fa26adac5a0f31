/*
 * Loads nothing: every key answers false; the other two calls do nothing.
 */
#include "ai/ai_world.h"

bool AI_LoadWorldInstance(uint32_t) { return false; }
void AI_FreeWorldInstance() {}
void AI_ResolveDynamicCalls() {}
