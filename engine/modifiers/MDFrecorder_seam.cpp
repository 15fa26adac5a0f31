// Modifier types 20, 29 and 31 are not built yet: no object has one.
#include "engine/modifiers/MDFrecorder.h"

void *MDF_FindType20(OBJ_tdst_GameObject *) { return nullptr; }
void *MDF_FindType29(OBJ_tdst_GameObject *) { return nullptr; }
void *MDF_FindType31(OBJ_tdst_GameObject *) { return nullptr; }
