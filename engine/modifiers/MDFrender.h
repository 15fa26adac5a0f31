// What the display list and the world render call in the modifiers: the
// display modifiers of an object around its draw, and the modifier passes of
// a view. Main thread.
#pragma once

#include <cstdint>

#include "engine/modifiers/MDFstruct.h"

// True when the object's chain holds a modifier with the flag.
bool MDF_ChainHasFlag(const OBJ_tdst_GameObject *object, uint32_t flag);
// Before a view's objects (its view test prepared for the current display's
// camera): the portal culling, then the shadows, the ripple textures and the
// water surfaces prepare their frame.
void MDF_PrepareViewFrame(WOR_tdst_World *world);
