#include "ai/ai_objects.h"

void AI_DetachInstance(void *) {}
void AI_RemoveFromObjectList(OBJ_tdst_GameObject *) {}
void AI_ResetObjectGroups() {}
