// Suspending the modifiers of an object while scripts keep it out of the
// world lists: the object's own modifiers and those of its skeleton's bones.
// The modifiers are not built yet: seams whose bodies do nothing.
#pragma once

struct OBJ_tdst_GameObject;

void MDF_SuspendObjectModifiers(OBJ_tdst_GameObject *object);
void MDF_ResumeObjectModifiers(OBJ_tdst_GameObject *object);
