// Not built: attaching a script instance to an object entering a world. Nothing is attached, set up or prepared.
#include "ai/ai_objects.h"

void AI_DetachInstance(void *) {}
