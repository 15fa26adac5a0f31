// Not built: the instances modifier's time-recorder snapshots (the recorder looking for a type-31 modifier, snapshot 16), until deformers and object effects. The recorder finds none, so no instances state is recorded.
#include "engine/modifiers/MDFrecorder.h"

void *MDF_FindType31(OBJ_tdst_GameObject *) { return nullptr; }
