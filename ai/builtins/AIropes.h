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
// The rope's turning bit as it lies in its flags: 16 while a quarter turn runs, else 0.
int32_t AI_EvalFunc_MDFRopeIsTurning_C(OBJ_tdst_GameObject *bone);
float AI_EvalFunc_MDFRopeTurnSpeedGet_C(OBJ_tdst_GameObject *bone);
void AI_EvalFunc_MDFRopeTurnGainSet_C(OBJ_tdst_GameObject *bone, float gain);
void AI_EvalFunc_MDFRopeSwingPauseSet_C(OBJ_tdst_GameObject *bone, int32_t on);
// The rope lets go: its swing stops, it is marked released (it falls back to
// hanging) and its drop sound plays on the rope's owner, the handle kept.
void AI_EvalFunc_MDFRopeDrop_C(OBJ_tdst_GameObject *bone);
void AI_EvalFunc_MDFRopeRelease_C(OBJ_tdst_GameObject *bone);
// The rope operations the hero's line hold calls on the rope of the bone it
// rides. Refresh: the swing measured afresh from the points (a dropped rope
// swings again). Reset: the drop above, under the name scripts call it by.
void AI_EvalFunc_MDFRopeGet_C(OBJ_tdst_GameObject *bone);
void AI_EvalFunc_MDFRopeReset_C(OBJ_tdst_GameObject *bone);
// The pivot of the bone's point, the rope's value for the bone (0 when none).
OBJ_tdst_GameObject *AI_EvalFunc_MDFRopeValueGet_C(OBJ_tdst_GameObject *bone);
// Chooses the swing plane from the direction, or turns the rope a quarter
// turn about its pivot's vertical when the direction crosses the plane.
void AI_EvalFunc_MDFRopeSwingDirSet_C(OBJ_tdst_GameObject *bone, const MATH_tdst_Vector *direction);
// Non-zero whenever the bone hangs on a rope (3 with a fixed point at or after the bone's).
int32_t AI_EvalFunc_MDFRopeHoldsObject_C(OBJ_tdst_GameObject *bone);
// 1 unless the rope is dropped and its held point moved less than the tolerance in the last step.
int32_t AI_EvalFunc_MDFRopeInMotion_C(OBJ_tdst_GameObject *bone, float tolerance);
// Adds the force at the bone's own point.
void AI_EvalFunc_MDFRopeForceAdd_C(OBJ_tdst_GameObject *bone, const MATH_tdst_Vector *force);
// Sets the swing afresh: the mode is its direction, then acceleration time,
// ramp and time scale. A time scale of 0 would stop the phase's clock, so
// such an impulse changes nothing.
void AI_EvalFunc_MDFRopeImpulse_C(OBJ_tdst_GameObject *bone, int32_t mode, float accelerationTime, float ramp,
                                  float timeScale);
// The swing angle in radians, signed as the swing's direction.
float AI_EvalFunc_MDFRopeAngleGet_C(OBJ_tdst_GameObject *bone);
// The bone takes hold of its rope: the swing plane chosen from the direction,
// the bone's point becomes the held one and the points above it follow.
void AI_EvalFunc_MDFRopeGrab_C(OBJ_tdst_GameObject *bone, const MATH_tdst_Vector *direction);
// Starts the swing toward the amount's sign (a dropped rope is measured afresh first).
void AI_EvalFunc_MDFRopeMove_C(OBJ_tdst_GameObject *bone, float amount);
// 1 when the swing's last step reversed its motion.
int32_t AI_EvalFunc_MDFRopeSwingTurnedGet_C(OBJ_tdst_GameObject *bone);
// 1 when the rope is dropped and its held point moved less than the distance in the last step.
int32_t AI_EvalFunc_MDFRopeGripWithin_C(OBJ_tdst_GameObject *bone, float distance);
// Lists the stander on the bridge object's rope bridge for this step (not
// through a bone); the evaluator's row names it MDFType29ObjectAdd.
void AI_EvalFunc_MDFRopeBridgeStanderAdd_C(OBJ_tdst_GameObject *bridge, OBJ_tdst_GameObject *stander);
