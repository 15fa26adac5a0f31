// Camera zones (model CamZone, 0xb60024e9): placed objects that carry the
// camera settings of one region of a level. A zone registers with the camera
// manager (CAM_Manager.h), which tests the followed actor against it and
// offers it to the camera's zone slots; the camera reads its settings
// through the getters below. The zone's own tracks set up its box, handle
// its messages (110 register, 111 unregister, 7 scene notices, 2 level
// events 206 and 207) and register and unregister it.
//
// Every procedure takes the zone first and runs under the zone's context;
// results go through the out pointers. Getters read the zone's block as it
// stands: callers pass camera zones only (except CamZone_fn_GetVolumeKind,
// which reads word 7 of any model's block).
#pragma once

#include <cstdint>

#include "sdk/MATHs/MATHvector.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t CamZone_C_ModelKey = 0xb60024e9;
constexpr uint32_t CamZone_C_InitKey = 0xb60024e6;
constexpr uint32_t CamZone_C_MessageTrackKey = 0xb60024e7;
constexpr uint32_t CamZone_C_SetupBoxKey = 0x3200000f;
constexpr uint32_t CamZone_C_RegisterKey = 0x32000010;
constexpr uint32_t CamZone_C_StopKey = 0x32000f3f;
constexpr uint32_t CamZone_C_UnregisterKey = 0x32001f8a;

// Zone types (slot 109) and uses (slot 41).
constexpr int32_t CamZone_C_TypeReference = 2;
constexpr int32_t CamZone_C_TypeTarget = 3;
constexpr int32_t CamZone_C_TypeFreecam = 4;
constexpr int32_t CamZone_C_UsedAsAlternative = 2;
// Relation types between zones.
constexpr int32_t CamZone_C_RelationCut = 1;
constexpr int32_t CamZone_C_RelationScriptedPath = 2;
constexpr int32_t CamZone_C_RelationNormal = 3;
constexpr int32_t CamZone_C_Neighbours = 8;
constexpr int32_t CamZone_C_LinkedZones = 5;

// Tracks (each returns 1000).
int CamZone_Init();
int CamZone_MessageTrack();
int CamZone_SetupBox();
int CamZone_Register();
int CamZone_Stop();
int CamZone_Unregister();

// Getters: one word or vector of the zone's block.
void fnf_GetCameraParamA(OBJ_tdst_GameObject *zone, float *out);  // field of view (111)
void fni_GetCameraParamB(OBJ_tdst_GameObject *zone, int32_t *out); // zone type (109)
void CamZone_fn_GetCombatFov(OBJ_tdst_GameObject *zone, float *out);
void CamZone_fn_GetActor(OBJ_tdst_GameObject *zone, uint32_t *out);
// Word 7 of any model's block (0 when the object has no block that long).
void CamZone_fn_GetVolumeKind(OBJ_tdst_GameObject *object, int32_t *out);
void CamZone_fn_GetBlendTime(OBJ_tdst_GameObject *zone, float *out);
void CamZone_fn_GetLookAtOffset(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out);
void CamZone_fn_GetPriority(OBJ_tdst_GameObject *zone, int32_t *out);
void CamZone_fn_GetMinStayTime(OBJ_tdst_GameObject *zone, float *out);
void CamZone_fn_GetFovSpeed(OBJ_tdst_GameObject *zone, float *out);
void CamZone_fn_GetAcceleration(OBJ_tdst_GameObject *zone, float *out);
void CamZone_fn_GetZShiftLinear(OBJ_tdst_GameObject *zone, float *out);
void CamZone_fn_GetZShiftExponent(OBJ_tdst_GameObject *zone, float *out);
void CamZone_fn_GetVector0(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out);
void CamZone_fn_GetZoneUsedAs(OBJ_tdst_GameObject *zone, int32_t *out);
// The rail and target tracks' parameters.
void CamZone_fn_GetSpeed(OBJ_tdst_GameObject *zone, float *out);                      // 15
void CamZone_fn_GetEntryMaxSpeeds(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out);  // 9..11
// 125..127, or slot 15 on every axis when all three are 0.
void CamZone_fn_GetMaxSpeeds(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out);
void CamZone_fn_GetSightSlerpRate(OBJ_tdst_GameObject *zone, float *out);             // 36
void CamZone_fn_GetFollowSpeeds(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out);    // 38..40
void CamZone_fn_GetTurnRate(OBJ_tdst_GameObject *zone, float *out);                   // 47
void CamZone_fn_GetAccel(OBJ_tdst_GameObject *zone, float *out);                      // 77
void CamZone_fn_GetEntryAccel(OBJ_tdst_GameObject *zone, float *out);                 // 88
void CamZone_fn_GetLookAtBlendTime(OBJ_tdst_GameObject *zone, float *out);            // 115
void CamZone_fn_GetTarget(OBJ_tdst_GameObject *zone, uint32_t *out);                  // 99
void CamZone_fn_bLookAtActor(OBJ_tdst_GameObject *zone, int32_t *out);                // 64
// Name map: Camera_fn_GetSlot203 = ScriptedPath_fn_GetFinished.
// Word 203 (finished) of a scripted path's block.
void ScriptedPath_fn_GetFinished(OBJ_tdst_GameObject *path, int32_t *out);

// 1 when other (codes 1 and 2 resolved) is one of the five linked zones.
void CamZone_fn_IsLinkedZone(OBJ_tdst_GameObject *zone, int32_t *out, uint32_t other);
// The relation towards other: its neighbour's relation, else the default
// relation; a stored relation of 4 or more is traced and still given.
void CamZone_fn_GetRelationType(OBJ_tdst_GameObject *zone, int32_t *out, uint32_t other);
// Types 2 and 4: the target's position plus the look-at offset, else the
// reference's position; type 3: the target's position; (1, 1, 1) otherwise.
void CamZone_fn_GetTargetPosition(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out);
// Types 2 to 4 with clamping on: the point clamped into the box and its margin.
void CamZone_fn_ClampToZone(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out, const MATH_tdst_Vector *point);
// Point and origin in the reference's axes; the kind picks which axes come
// from origin (0 xyz, 1 yz, 2 xz, 3 xy, 4 z, 5 x, 6 y); the result in world
// axes. origin is overwritten with its local form.
void CamZone_fn_ProjectOnAxes(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out, uint32_t reference,
                              const MATH_tdst_Vector *point, MATH_tdst_Vector *origin, int32_t kind);
// Types 2 to 4: the point locked to the reference's axes by the zone's axis
// lock kind; (0, 0, 0) for other types.
void CamZone_fn_ConstrainPoint(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out, const MATH_tdst_Vector *point);
// For types 2 to 4 the reference object's position, else (0, 0, 0).
void CamZone_fn_GetReferencePosition(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out);
// The camera offset at the camera's distance shift, between the bottom and
// top offsets of the zone's range.
void fnv_GetCameraOffset(OBJ_tdst_GameObject *zone, MATH_tdst_Vector *out);
// Freecam zones: the blend value at the distance (-1.0: measured from the
// camera's reference position to the camera, or to its target position).
void fnf_GetCameraBlend(OBJ_tdst_GameObject *zone, float *out, float distance, int32_t bFromCamera);
// Debug display only: a colour per relation type, and the display itself
// (no visible effect).
void CamZone_fn_GetRelationColour(OBJ_tdst_GameObject *zone, uint32_t *out, int32_t relation);
void CamZone_fn_DebugDisplay(OBJ_tdst_GameObject *zone);

// Forces the zone on the camera for a requester (a cinematic trigger), and releases it.
void CamZone_fn_Activate(OBJ_tdst_GameObject *zone, uint32_t requester, int32_t bNoSwitch);
void CamZone_fn_Deactivate(OBJ_tdst_GameObject *zone, uint32_t requester, int32_t keepFlag, int32_t bNoSwitch);

// The zone model's rows of the compiled-function table.
void CamZone_RegisterTracks();
