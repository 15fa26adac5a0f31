// Not built: modifier types 29 and 31 as the time recorder looks for them (until the rope bridge and instances modifiers). No object has one, so none is recorded.
#include "engine/modifiers/MDFrecorder.h"

void *MDF_FindType29(OBJ_tdst_GameObject *) { return nullptr; }
void *MDF_FindType31(OBJ_tdst_GameObject *) { return nullptr; }
