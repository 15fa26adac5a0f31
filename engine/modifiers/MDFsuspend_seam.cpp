/*
 * Suspending and resuming do nothing; callers get their object back untouched.
 */
#include "engine/modifiers/MDFsuspend.h"

void MDF_SuspendObjectModifiers(OBJ_tdst_GameObject *) {}
void MDF_ResumeObjectModifiers(OBJ_tdst_GameObject *) {}
