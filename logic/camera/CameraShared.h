// Procedures every camera behaviour track shares, on the camera object: the
// look-at point, the vertical shift (Z shift) over a zone's or the combat
// range, the reference position of the followed actor, the blend values,
// the smoothing transition toward TargetPos, the time scale freed of slow
// motion, the field of view and the collision ray tests with their cache.
//
// Ray cache: entries 0..19 each keep their last result, the hit's two flag
// words, the time of their last test and the calls skipped since; a call
// tests again only once its interval has passed and its skipped count
// exceeds its threshold (both data of the camera's block). Any other index
// tests at every call. Camera_fn_ResetRayCache makes every entry test at
// its next call.
//
// Guards the range formulas need: a zero range or a zero time factor gives
// the bottom value (or 0) with a trace, never a division by zero.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;
struct AI_tdst_Function;

constexpr uint32_t Camera_C_HeroModelKey = 0xcc000230;
constexpr uint32_t Camera_C_CombatManagerKey = 0x08002717;
constexpr int32_t Camera_C_RayCacheEntries = 20;

// Ray test flags.
constexpr int32_t Camera_C_RayIgnoreFlag2Cobs = 0x01;
constexpr int32_t Camera_C_RayIgnoreActor = 0x02;
constexpr int32_t Camera_C_RayRefuseSecond0x20 = 0x04;
constexpr int32_t Camera_C_RayIgnoreTargets = 0x08;
constexpr int32_t Camera_C_RaySkipFirstPass = 0x10;
constexpr int32_t Camera_C_RayRefuse0x0e = 0x20;
constexpr int32_t Camera_C_RayClearZoneFlag = 0x40;

// Sets a track of the called instance to the function, or clears it when
// the function is null (its key names nothing loaded).
void CameraModel_SetTrack(int32_t track, AI_tdst_Function *function);
// The function a track of the object's instance runs, or null.
AI_tdst_Function *CameraModel_Track(OBJ_tdst_GameObject *object, int32_t track);
// The running track's node slot back to -1 (its native position): the track starts afresh next frame.
void CameraModel_RestartTrack();

// The Global model's pad sticks (negated pad values) of the player's entry:
// stick 0 the first (movement) stick, 1 the second (camera) stick.
MATH_tdst_Vector CameraModel_Stick(int32_t stick, int32_t player);
// A stick axis counts from 0.3; its rate is sign(v) x (|v| - 0.3) / 0.7.
bool CameraModel_Deflected(float v);
float CameraModel_Response(float v);
// v turned about the world vertical by the angle (radians).
MATH_tdst_Vector CameraModel_TurnZ(const MATH_tdst_Vector &v, float angle);
// The signed angle from a to b about the world vertical.
float CameraModel_AngleZ(const MATH_tdst_Vector &a, const MATH_tdst_Vector &b);
MATH_tdst_Vector CameraModel_Position(OBJ_tdst_GameObject *object);
// v made unit; a zero vector stays zero (the camera's points may coincide).
MATH_tdst_Vector CameraModel_Unit(const MATH_tdst_Vector &v);
// The zone's first axis turned about the vertical by its DirectionAngle
// (degrees), at length |8 + h|: the camera direction a zone gives.
MATH_tdst_Vector CameraModel_ZoneDirection(OBJ_tdst_GameObject *zone, float h);
// Level event 234 with value 1 to the hero (AI global value 0): the recentre view ended.
void CameraModel_SendRecentreEnded();

// 1 when the zone holds the actor: by the zone's word 7, 0 the objects'
// collision test, 1 the detection-zone test (zone sets 2 and 2), any other
// value never.
int32_t Camera_ZoneHoldsActor(uint32_t zone, uint32_t actor);

void fnv_GetLookAtPoint(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out, const MATH_tdst_Vector *defaultPoint);
// source 0: the active zone's range; 1: the combat range.
void fnf_ComputeZShift(OBJ_tdst_GameObject *camera, float *out, float ignored, int32_t source);
void fnv_GetReferencePosition(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out, uint32_t object);
void Camera_fn_GetActorReference(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out);
// point (0, 0, 0): measured to the camera.
void Camera_fn_GetCombatBlend(OBJ_tdst_GameObject *camera, float *out, const MATH_tdst_Vector *point);
void Camera_fn_ClampDistanceShift(OBJ_tdst_GameObject *camera, int32_t *out, float minimum, float maximum);
void Camera_fn_GetZoneVector(OBJ_tdst_GameObject *camera, MATH_tdst_Vector *out);
void Camera_fn_IsTarget(OBJ_tdst_GameObject *camera, int32_t *out, uint32_t object);
void fn_StoreInitialPosition(OBJ_tdst_GameObject *camera, float startProgress);
// done = 1 when the camera stands on TargetPos.
void Camera_fn_StepTransition(OBJ_tdst_GameObject *camera, int32_t *done);
// As Camera_fn_StepTransition, the glide swung round pivot when one is given:
// bearing and horizontal distance from the pivot blend rather than the
// position, so a camera circling an actor never cuts in toward him.
void CameraModel_StepTransitionAbout(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector *pivot, int32_t *done);
void fn_SetPositionAndUpdate(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector *position);
void fn_SetCameraTimeScale(OBJ_tdst_GameObject *camera, float factor, int32_t keepBlend);
void fnf_GetTimeScale(OBJ_tdst_GameObject *camera, float *out);
void Camera_fn_UpdateFov(OBJ_tdst_GameObject *camera);
void Camera_fn_ZonesShareSettings(OBJ_tdst_GameObject *camera, int32_t *out);

void Camera_fn_RayTest(OBJ_tdst_GameObject *camera, uint32_t *hit, const MATH_tdst_Vector *origin,
                       const MATH_tdst_Vector *vector, int32_t a, int32_t b, int32_t c, int32_t flags);
void Camera_fn_RayTestCached(OBJ_tdst_GameObject *camera, int32_t *hit, int32_t index, const MATH_tdst_Vector *origin,
                             const MATH_tdst_Vector *vector, int32_t a, int32_t b, int32_t c, int32_t flags);
void Camera_fn_ResetRayCache(OBJ_tdst_GameObject *camera);
