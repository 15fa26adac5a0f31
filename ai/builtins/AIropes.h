// Rope modifier built-ins: each reaches the rope that a rope bone belongs to
// (the bone's initial father, then that object's first rope modifier) and
// does nothing, or answers 0, when a link is missing.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// The segment length times the point count; the object's own rope when its father has none.
float AI_EvalFunc_MDFRopeLengthGet_C(OBJ_tdst_GameObject *object);
// The pivot of the bone's point: the object to hold (0 when none).
OBJ_tdst_GameObject *AI_EvalFunc_MDFRopePointPivotGet_C(OBJ_tdst_GameObject *bone);
// 0 without a rope; 3 when the bone's point or a later one is fixed; else 1.
int32_t AI_EvalFunc_MDFRopeGripState_C(OBJ_tdst_GameObject *bone);
float AI_EvalFunc_MDFRopeSwingSpeedGet_C(OBJ_tdst_GameObject *bone);
float AI_EvalFunc_MDFRopeSwingValueGet_C(OBJ_tdst_GameObject *bone);
float AI_EvalFunc_MDFRopeSwingRampGet_C(OBJ_tdst_GameObject *bone);
float AI_EvalFunc_MDFRopeSwingAmplitudeGet_C(OBJ_tdst_GameObject *bone);
void AI_EvalFunc_MDFRopeSetSwing_C(OBJ_tdst_GameObject *bone, int32_t direction, float accelerationTime, float ramp,
                                   float timeScale);
void AI_EvalFunc_MDFRopeSetDirection_C(OBJ_tdst_GameObject *bone, const MATH_tdst_Vector *direction, float totalTime,
                                       float rampTime);
int32_t AI_EvalFunc_MDFRopeIsTurning_C(OBJ_tdst_GameObject *bone);
float AI_EvalFunc_MDFRopeTurnSpeedGet_C(OBJ_tdst_GameObject *bone);
void AI_EvalFunc_MDFRopeTurnGainSet_C(OBJ_tdst_GameObject *bone, float gain);
void AI_EvalFunc_MDFRopeSwingPauseSet_C(OBJ_tdst_GameObject *bone, int32_t on);
void AI_EvalFunc_MDFRopeDrop_C(OBJ_tdst_GameObject *bone);
void AI_EvalFunc_MDFRopeRelease_C(OBJ_tdst_GameObject *bone);
// Lists the stander on the bridge object's rope bridge for this step (not
// through a bone); the evaluator's row names it MDFType29ObjectAdd.
void AI_EvalFunc_MDFRopeBridgeStanderAdd_C(OBJ_tdst_GameObject *bridge, OBJ_tdst_GameObject *stander);
