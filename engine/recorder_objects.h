// The objects the time-rewind recorder follows. The recorder is not built
// yet: a seam that registers nothing.
#pragma once

struct OBJ_tdst_GameObject;

void REC_RegisterObject(OBJ_tdst_GameObject *object);
void REC_UnregisterObject(OBJ_tdst_GameObject *object);
