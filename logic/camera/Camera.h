// The main camera (Camera, object 0xcc000403): its camera states, its zone
// slots and history, and the zone dispatcher. Track 0 runs the message
// track, track 2 one behaviour track at a time, track 3 short auxiliary
// functions.
//
// States: 0 no behaviour, 1 zone-driven following, 2 the state-2 track,
// 3 pad free mode, 4 the scripted-path camera; fn_UpdateCameraState applies
// RequestedCameraState when it differs from AppliedCameraState. The manager
// offers zones that hold the followed actor to eight zone slots; the
// dispatcher (track 2) makes one of them active by priority (or, while
// Reevaluate is set, the zone to return to), and by the relation between
// the old and the new zone starts the zone-transition track, a scripted
// path or the zone's follow track. ZoneHistory keeps the last ten active
// zones, oldest first.
//
// Every procedure takes the camera first and runs under its context;
// object words are reference codes, compared resolved.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t Camera_C_ObjectKey = 0xcc000403;
constexpr uint32_t Camera_C_InitKey = 0x3200043e;
constexpr uint32_t Camera_C_ZoneDispatcherKey = 0x08000010;
constexpr uint32_t Camera_C_StateTrackKey = 0x32000eb1;
constexpr uint32_t Camera_C_PadFreeModeTrackKey = 0x08002787;
constexpr uint32_t Camera_C_MessageTrackKey = 0xb60024e0;
constexpr uint32_t Camera_C_RailTrackKey = 0xb6002512;
constexpr uint32_t Camera_C_FollowTrackKey = 0x55000018;
constexpr uint32_t Camera_C_TargetTrackKey = 0x080009c9;
constexpr uint32_t Camera_C_ZoneTransitionTrackKey = 0xb60025bd;
constexpr uint32_t Camera_C_ScriptedPathTrackKey = 0x32000451;
constexpr uint32_t Camera_C_State2TrackKey = 0xb6002511;
constexpr uint32_t Camera_C_CombatTrackKey = 0x5500003e; // Camera_CombatTrack
constexpr uint32_t Camera_C_BehaviourModeTrackKey = 0x55000040;
constexpr uint32_t Camera_C_FramingTrackKey = 0x55000048;
constexpr uint32_t Camera_C_SpecialViewTrackKey = 0x9000114b; // Camera_SpecialViewTrack
constexpr uint32_t Camera_C_HoldTrackKey = 0x5500004e;        // Camera_HoldTrack: sets Reevaluate
constexpr uint32_t Camera_C_RecentreViewTrackKey = 0x5500002d;
constexpr uint32_t Camera_C_ShakeTrackKey = 0x5500001a;
constexpr int32_t Camera_C_ZoneSlots = 8;
constexpr int32_t Camera_C_ZoneHistory = 10;

// Tracks (each returns 1000).
int Camera_Init();
int Camera_ZoneDispatcher();

void fn_UpdateCameraState(OBJ_tdst_GameObject *camera, int32_t trackIndex);
void Camera_fn_SetRequestedState(OBJ_tdst_GameObject *camera, int32_t state);
void Camera_fn_SetFollowedActor(OBJ_tdst_GameObject *camera, uint32_t actor);
void Camera_fn_SetActiveZone(OBJ_tdst_GameObject *camera, uint32_t zone);
// Appends a zone that resolves; a full history drops its oldest entry.
void Camera_fn_PushZoneHistory(OBJ_tdst_GameObject *camera, uint32_t zone);
// Removes the zone's first history entry, the later ones moving down.
void Camera_fn_RemoveZoneFromHistory(OBJ_tdst_GameObject *camera, uint32_t zone);
// ActiveZone while camera state 1 is applied, else 0.
void Camera_fn_GetFollowZone(OBJ_tdst_GameObject *camera, uint32_t *out);
// Stores a zone that is neither active nor slotted in the first free slot.
void Camera_fn_AddZoneSlot(OBJ_tdst_GameObject *camera, int32_t *added, uint32_t zone);
void fni_HasActiveZone(OBJ_tdst_GameObject *camera, int32_t *out);
// Takes the zone out of the slots; with bForget also out of ActiveZone,
// PreviousZone and SwitchFromZone.
void Camera_fn_RemoveZone(OBJ_tdst_GameObject *camera, uint32_t zone, int32_t bForget);
// Cuts to newZone (relation 1 or forced) or hands the choice to the dispatcher.
void Camera_fn_RequestZoneSwitch(OBJ_tdst_GameObject *camera, uint32_t newZone, uint32_t fromZone, int32_t bForce);
void fn_ResetCameraModel(OBJ_tdst_GameObject *camera);
// The follow track of the active zone's type; null without a followed actor.
void Camera_fn_GetZoneTrack(OBJ_tdst_GameObject *camera, uint32_t *out);
void Camera_fn_IsActorInLedgeAction(OBJ_tdst_GameObject *camera, int32_t *out);

// Zone choice among the slots (shared with the combat camera track).
void Camera_fn_ChooseZone(OBJ_tdst_GameObject *camera, uint32_t *out);
void Camera_fn_FindReturnZone(OBJ_tdst_GameObject *camera, uint32_t *out);
void Camera_fn_FindHigherPriorityZone(OBJ_tdst_GameObject *camera, uint32_t *out, int32_t priority);
void Camera_fn_CountZoneSlots(OBJ_tdst_GameObject *camera, int32_t *count);
void Camera_fn_PruneZoneSlots(OBJ_tdst_GameObject *camera);

// Behaviour tracks (CameraFollow, CameraOrbit, CameraFreeMode,
// CameraCombatTrack, CameraModeTrack, CameraTargetRail, CameraFraming), the state track
// (CameraStateTrack) and the shake and look track beside them (CameraShake).
int Camera_StateTrack();
int Camera_ShakeTrack();
int Camera_FramingTrack();
int Camera_RailTrack();
int Camera_TargetTrack();
int Camera_FollowTrack();
int Camera_State2Track();
int Camera_RecentreViewTrack();
int Camera_PadFreeModeTrack();
int Camera_CombatTrack();
int Camera_BehaviourModeTrack();

// The message track and the small tracks (CameraMessages) and the
// special-view track (CameraSpecialViews).
int Camera_MessageTrack();
int Camera_ZoneTransitionTrack();
int Camera_ScriptedPathTrack();
int Camera_SpecialViewTrack();

// The camera's rows of the compiled-function table.
void Camera_RegisterTracks();
