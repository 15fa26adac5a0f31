// The combat camera and the behaviour-mode transitions.
//
// Camera_CombatTrack (track 2 while the hero fights) circles the followed
// actor at 8.0 + DistanceShift, the shift kept in [CombatTrajMin,
// CombatTrajMax - 0.2]; the second stick zooms and orbits it, and without
// stick input the automatic framing turns it (OrbitStep, applied as a turn
// by -OrbitStep about the vertical) and zooms it so that the enemy targets
// stay on screen and walls out of the way. Certain hero moves cut to an
// insert shot, in slow motion when GlobalState forces it; its end and a
// view blocked for 0.75 s hand the camera to Camera_BehaviourModeTrack with
// Mode 6, which flies it back and returns to the combat track.
//
// Camera_BehaviourModeTrack blends position, sight and field of view from
// where the camera was toward the destination of the new behaviour (Mode),
// then does that mode's closing work and hands track 2 on.
//
// Every procedure takes the camera first and runs under its context.
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

// The followed actor's reference position plus the combat offset (CombatParams).
MATH_tdst_Vector CameraModel_CombatReference(OBJ_tdst_GameObject *camera);
// DistanceShift held in [CombatTrajMin, CombatTrajMax - 0.2]; a range under
// 0.2 takes CombatTrajMin as both bounds.
void CameraModel_ClampCombatShift(OBJ_tdst_GameObject *camera);
// The upper zoom bound, CombatTrajMax - 0.2 (CombatTrajMin when that is lower).
float CameraModel_CombatShiftTop(OBJ_tdst_GameObject *camera);
// The bearing of the point seen from ReferencePos: 0..2 pi counter-clockwise from +x.
float CameraModel_Bearing(OBJ_tdst_GameObject *camera, const MATH_tdst_Vector &point);

// The combat track and its zone and wall checks.
void Camera_fn_CheckZoneChange(OBJ_tdst_GameObject *camera);
// Wall flags from four rays of CombatTrajMin + 8.0 around ReferencePos + (0, 0, 2).
void Camera_fn_ProbeWalls(OBJ_tdst_GameObject *camera);

// Automatic framing.
void Camera_fn_AutoFrame(OBJ_tdst_GameObject *camera);
// WorkPos and TargetPos from DistanceShift and OrbitStep; a move into a wall
// (and, with check, into a walled sector) is undone.
void Camera_fn_ApplyOrbit(OBJ_tdst_GameObject *camera, int32_t check);
// 1 a report of mask 1024 with another object, 2 one of mask 128 without
// that, 4 mask 64, 8 mask 0x100000; summed.
void Camera_fn_GetContactFlags(OBJ_tdst_GameObject *camera, int32_t *flags);
// -1, 0 or +1: the turn away from the walls found around the actor.
void Camera_fn_GetWallTurn(OBJ_tdst_GameObject *camera, int32_t *turn);
// 0 when TargetPos lies on a walled side of ReferencePos.
void Camera_fn_IsSectorFree(OBJ_tdst_GameObject *camera, int32_t *out);
// 0 all targets in the left half of the screen, 1 all in the right half
// (or at x <= 0), -1 both halves or none.
void Camera_fn_GetTargetsSide(OBJ_tdst_GameObject *camera, int32_t *side);
// 1 when every target projects inside [0.1, 0.9] on both axes.
void Camera_fn_AreTargetsFramed(OBJ_tdst_GameObject *camera, int32_t *out);
// Marks targets off screen (1 left, 2 right, 3 above or below); 1 when none is.
void Camera_fn_MarkOffscreenTargets(OBJ_tdst_GameObject *camera, int32_t *allOnScreen);

// Combat inserts.
// ended = 1 only in the frame an insert ended (track 2 then switched).
void Camera_fn_UpdateInsert(OBJ_tdst_GameObject *camera, int32_t *ended);
void Camera_fn_ComputeInsertShot(OBJ_tdst_GameObject *camera, int32_t *ok, int32_t kind);
// ReturnPos and ReturnSight (and WorkPos, TargetPos); kind 0 searches from slot 0.
void Camera_fn_ComputeReturnPlacement(OBJ_tdst_GameObject *camera, int32_t kind);
// 1 when a target in actor state 16 stands within 3.0 of the hero.
void Camera_fn_IsSpecialTargetNear(OBJ_tdst_GameObject *camera, int32_t *out);

// Behaviour-mode transitions.
// With FovLimit at -1.0: the narrowest field of view (steps of 0.05) at which
// the point 1.85 above ReferencePos stays below the screen's top margin.
void Camera_fn_FindFovLimit(OBJ_tdst_GameObject *camera);
// The valid placement slot nearest the camera horizontally (ties low); none
// valid: slot 0, placed leniently.
void Camera_fn_ChooseBestSlot(OBJ_tdst_GameObject *camera, int32_t *slot, int32_t, int32_t);
