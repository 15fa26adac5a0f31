// Rope modifier built-ins the compiled models call.
#pragma once

struct OBJ_tdst_GameObject;

// The length of the object's rope modifier.
float AI_EvalFunc_MDFRopeLengthGet_C(OBJ_tdst_GameObject *object);
// The object the object's rope modifier gives for holding (0 when none).
OBJ_tdst_GameObject *AI_EvalFunc_MDFRopePointPivotGet_C(OBJ_tdst_GameObject *object);
