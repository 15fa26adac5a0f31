// The collision side of an object's re-initialisation.
#pragma once

struct OBJ_tdst_GameObject;

// Out of the current world's broad phase, overlap list emptied, zones and collision objects reset.
void COL_ObjectReinit(OBJ_tdst_GameObject *object);
