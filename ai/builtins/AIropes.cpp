// Rope modifier built-ins; see AIropes.h.
#include "ai/builtins/AIropes.h"

#include "engine/OBJects/OBJaccess.h"
#include "engine/modifiers/MDFrope.h"
#include "engine/modifiers/MDFropebridge.h"

namespace {

// The quarter turn a new swing direction starts: its whole time and the time
// of its speeding up and of its slowing down.
constexpr float kTurnTime = 2.0f;
// Two ramps of 0.4 leave 1.2 of the 2.0 turn time for the part between them, so a change to either
// constant has to keep room for both ramps.
constexpr float kTurnRampTime = 0.4f;

// Looks the rope up afresh at each call and keeps nothing. The answer can be null, so every caller
// tests it before touching the rope; the bone itself is not tested here.
MDF_tdst_RopeData *RopeOf(OBJ_tdst_GameObject *bone) { return MDF_Rope_Find(OBJ_GetInitialFather(bone)); }

} // namespace

float AI_EvalFunc_MDFRopeLengthGet_C(OBJ_tdst_GameObject *object) {
    const MDF_tdst_RopeData *rope = RopeOf(object);
    // Lets a caller pass the rope's owner instead of a bone. The father is tried first, so an
    // object whose father has a rope gets that one even if it carries its own.
    if (!rope) rope = MDF_Rope_Find(object);
    // Multiplies by the points, not by the gaps between them: 10 points with a segment length of
    // 0.5 give 5.0.
    return rope ? rope->f_SegmentLength * float(rope->ul_NbPoints) : 0.0f;
}

OBJ_tdst_GameObject *AI_EvalFunc_MDFRopePointPivotGet_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    return rope ? MDF_Rope_GetPointPivot(rope, bone) : nullptr;
}

int32_t AI_EvalFunc_MDFRopeGripState_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    // The 0 stands apart from a rope's own answers, 1 and 3, and so reveals a missing rope. The
    // swing readers below can't, since their 0.0 may also be a real value.
    return rope ? MDF_Rope_TestFixedAfterObject(rope, bone) : 0;
}

float AI_EvalFunc_MDFRopeSwingSpeedGet_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    return rope ? MDF_Rope_GetSwingSpeed(rope) : 0.0f;
}

float AI_EvalFunc_MDFRopeSwingValueGet_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    return rope ? MDF_Rope_GetSwingValue(rope) : 0.0f;
}

float AI_EvalFunc_MDFRopeSwingRampGet_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    return rope ? MDF_Rope_GetSwingRamp(rope) : 0.0f;
}

float AI_EvalFunc_MDFRopeSwingAmplitudeGet_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    return rope ? MDF_Rope_GetSwingAmplitude(rope) : 0.0f;
}

void AI_EvalFunc_MDFRopeSetSwing_C(OBJ_tdst_GameObject *bone, int32_t direction, float accelerationTime, float ramp,
                                   float timeScale) {
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_SetSwing(rope, direction, accelerationTime, ramp, timeScale);
}

void AI_EvalFunc_MDFRopeSetDirection_C(OBJ_tdst_GameObject *bone, const MATH_tdst_Vector *direction, float totalTime,
                                       float rampTime) {
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_SetDirection(rope, direction, totalTime, rampTime);
}

int32_t AI_EvalFunc_MDFRopeIsTurning_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    // The masked bit is not reduced to 1, so a script has to test for non-zero instead of
    // comparing with 1.
    return rope ? int32_t(rope->ul_Flags & MDF_C_Rope_Turning) : 0;
}

float AI_EvalFunc_MDFRopeTurnSpeedGet_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    return rope ? MDF_Rope_GetTurnSpeed(rope) : 0.0f;
}

void AI_EvalFunc_MDFRopeTurnGainSet_C(OBJ_tdst_GameObject *bone, float gain) {
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_SetTurnGain(rope, gain);
}

void AI_EvalFunc_MDFRopeSwingPauseSet_C(OBJ_tdst_GameObject *bone, int32_t on) {
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_SetSwingPaused(rope, on);
}

void AI_EvalFunc_MDFRopeDrop_C(OBJ_tdst_GameObject *bone) {
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_Drop(rope);
}

void AI_EvalFunc_MDFRopeRelease_C(OBJ_tdst_GameObject *bone) {
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_Release(rope);
}

void AI_EvalFunc_MDFRopeGet_C(OBJ_tdst_GameObject *bone) {
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_SyncSwingFromPoints(rope);
}

void AI_EvalFunc_MDFRopeReset_C(OBJ_tdst_GameObject *bone) { AI_EvalFunc_MDFRopeDrop_C(bone); }

OBJ_tdst_GameObject *AI_EvalFunc_MDFRopeValueGet_C(OBJ_tdst_GameObject *bone) {
    return AI_EvalFunc_MDFRopePointPivotGet_C(bone);
}

void AI_EvalFunc_MDFRopeSwingDirSet_C(OBJ_tdst_GameObject *bone, const MATH_tdst_Vector *direction) {
    AI_EvalFunc_MDFRopeSetDirection_C(bone, direction, kTurnTime, kTurnRampTime);
}

int32_t AI_EvalFunc_MDFRopeHoldsObject_C(OBJ_tdst_GameObject *bone) { return AI_EvalFunc_MDFRopeGripState_C(bone); }

int32_t AI_EvalFunc_MDFRopeInMotion_C(OBJ_tdst_GameObject *bone, float tolerance) {
    MDF_tdst_RopeData *rope = RopeOf(bone);
    // Without a rope this answers 0, and so does GripWithin below. The two are opposites only
    // while a rope is found, so neither can be replaced by the negation of the other.
    return rope && !MDF_Rope_IsHeldPointSettled(rope, tolerance) ? 1 : 0;
}

void AI_EvalFunc_MDFRopeForceAdd_C(OBJ_tdst_GameObject *bone, const MATH_tdst_Vector *force) {
    // The bone is handed on beside the rope because the rope alone doesn't tell which of its
    // points takes the force.
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_AddForce(rope, bone, force);
}

void AI_EvalFunc_MDFRopeImpulse_C(OBJ_tdst_GameObject *bone, int32_t mode, float accelerationTime, float ramp,
                                  float timeScale) {
    // Compares with exact zero, so a tiny time scale still goes through. The filter sits here
    // alone: SetSwing_C hands on whatever time scale it is given.
    if (timeScale == 0.0f) return;
    AI_EvalFunc_MDFRopeSetSwing_C(bone, mode, accelerationTime, ramp, timeScale);
}

float AI_EvalFunc_MDFRopeAngleGet_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    // The sign is applied only on reading: with a sign of -1 a stored angle of 0.3 reads -0.3, and
    // the rope keeps 0.3.
    return rope ? float(MDF_Rope_Sign(rope)) * rope->st_Swing.m_fAngle : 0.0f;
}

void AI_EvalFunc_MDFRopeGrab_C(OBJ_tdst_GameObject *bone, const MATH_tdst_Vector *direction) {
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_Grab(rope, bone, direction);
}

void AI_EvalFunc_MDFRopeMove_C(OBJ_tdst_GameObject *bone, float amount) {
    if (MDF_tdst_RopeData *rope = RopeOf(bone)) MDF_Rope_StartSwing(rope, amount);
}

int32_t AI_EvalFunc_MDFRopeSwingTurnedGet_C(OBJ_tdst_GameObject *bone) {
    const MDF_tdst_RopeData *rope = RopeOf(bone);
    return rope ? MDF_Rope_HasSwingTurned(rope) : 0;
}

int32_t AI_EvalFunc_MDFRopeGripWithin_C(OBJ_tdst_GameObject *bone, float distance) {
    MDF_tdst_RopeData *rope = RopeOf(bone);
    return rope && MDF_Rope_IsHeldPointSettled(rope, distance) ? 1 : 0;
}

void AI_EvalFunc_MDFRopeBridgeStanderAdd_C(OBJ_tdst_GameObject *bridge, OBJ_tdst_GameObject *stander) {
    // Searches the given object itself, not its father as RopeOf does; when no bridge data is
    // found the stander is silently ignored.
    if (MDF_tdst_RopeBridgeData *data = MDF_RopeBridge_Find(bridge)) MDF_RopeBridge_AddStander(data, stander);
}
