#include "ai/ai_objects.h"

void AI_DetachInstance(void *) {}
