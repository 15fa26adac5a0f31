/*
 * Both calls ignore their argument and keep no pointer to it.
 */
#include "engine/recorder_objects.h"

void REC_RegisterObject(OBJ_tdst_GameObject *) {}
void REC_UnregisterObject(OBJ_tdst_GameObject *) {}
