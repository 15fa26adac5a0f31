#include "ai/ai_world.h"

bool AI_LoadWorldInstance(uint32_t) { return false; }
void AI_FreeWorldInstance() {}
int AI_RunCallback(OBJ_tdst_GameObject *, int) { return 0; }
void AI_ResolveDynamicCalls() {}
