// The rope modifier's reset and refresh twins (the type-20 modifier on the
// object's father), which the hero's placement calls on the rope he holds.
#pragma once

#include "ai/builtins/AIseamcalls.h"

struct OBJ_tdst_GameObject;

// The rope back to its rest shape.
void AI_EvalFunc_MDFRopeReset_C(OBJ_tdst_GameObject *object);
// The rope's points refreshed from its modifier.
void AI_EvalFunc_MDFRopeGet_C(OBJ_tdst_GameObject *object);
// The twins' calls while they are seams: last int 0 a reset, 1 a refresh.
extern AI_tdst_SeamCalls AI_gst_RopeTwinCalls;
