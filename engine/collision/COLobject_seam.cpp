#include "engine/collision/COLobject.h"

void COL_EventLinesReorient(OBJ_tdst_GameObject *) {}
