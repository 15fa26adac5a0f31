// Not built: modifier type 31 (the instances modifier) as the time recorder looks for it, until deformers and object effects. No object has one, so none is recorded.
#include "engine/modifiers/MDFrecorder.h"

void *MDF_FindType31(OBJ_tdst_GameObject *) { return nullptr; }
