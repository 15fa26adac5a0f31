// Not built: modifier types 20, 29 and 31 as the time recorder looks for them. No object has one, so none is recorded.
#include "engine/modifiers/MDFrecorder.h"

void *MDF_FindType20(OBJ_tdst_GameObject *) { return nullptr; }
void *MDF_FindType29(OBJ_tdst_GameObject *) { return nullptr; }
void *MDF_FindType31(OBJ_tdst_GameObject *) { return nullptr; }
