// Event lines: segments stored with a cob that mark an edge, beam, pole or
// place to act. Movable lines keep the geometry they were read with, to be
// placed again from it when their owner is turned over, and restored.
#pragma once

#include "engine/collision/COLstruct.h"

// Movable lines take their saved ends and up back; nothing for a null list.
void COL_EventLinesRestore(COL_tdst_EventLineList *lines);
