// The scripted path's helpers its tracks and its actor procedures share.
#pragma once

#include <cstdint>

#include "ai/AIstruct.h"

constexpr int32_t ScriptedPath_C_Actors = 10;

// The four switched objects hidden or shown by the path's init table
// (atInit) or its after-the-cinematic table; a shown one with a collision
// map gets its collision-instance flags set, a hidden one cleared.
void ScriptedPath_ShowSwitched(AI_tdst_Instance *path, bool atInit);
