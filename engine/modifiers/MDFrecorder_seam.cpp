// Not built: modifier type 31 as the time recorder looks for it (until the instances modifier). No object has one, so none is recorded.
#include "engine/modifiers/MDFrecorder.h"

void *MDF_FindType31(OBJ_tdst_GameObject *) { return nullptr; }
