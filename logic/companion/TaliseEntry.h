// The guard at the entry of every companion procedure: objects that run
// without her hand over an empty entry 1 of the global object table (or its
// reference code 2), and her procedures then answer neutrally.
#pragma once

#include "ai/AIreference.h"

inline bool Talise_IsAbsent(OBJ_tdst_GameObject *companion) { return AI_ObjectFromReference(companion) == nullptr; }
