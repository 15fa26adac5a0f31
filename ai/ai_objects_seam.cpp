// Not built: clearing a script instance's last field when its object leaves a world. Nothing is cleared.
#include "ai/ai_objects.h"

void AI_DetachInstance(void *) {}
