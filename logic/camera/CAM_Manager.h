// The camera manager (CAM_Manager, object 0xb60024ed): the level's camera
// zones, the selected zone, the actor the zones are tested against and the
// manager state that decides the camera's family of behaviour (0 idle,
// 1 zones, 2 and 3 camera-side states, 4 scripted path). It never moves the
// camera: it writes the camera's block, calls the camera's procedures and
// sends it message 114 (state) and 112 (zone switch).
//
// State requests come as message 114 from the manager itself, from the
// scripted-path procedures (State written directly) and from the idle track
// (a pending path). CAM_Manager_fn_ApplyState turns the requested State
// into the applied state and the track of the given index. Every procedure
// takes the manager first and runs under its context.
#pragma once

#include <cstdint>

#include "logic/objects/VCRManager.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t CAM_Manager_C_ObjectKey = 0xb60024ed;
constexpr uint32_t CAM_Manager_C_MessageTrackKey = 0xb60024f7;
constexpr uint32_t CAM_Manager_C_WatchTrackKey = 0xb60024f8;
constexpr uint32_t CAM_Manager_C_NormalTrackKey = 0xb6002509;
constexpr uint32_t CAM_Manager_C_IdleTrackKey = 0x08000398;
constexpr uint32_t CAM_Manager_C_PathTrackKey = 0x320002ed;
constexpr uint32_t CAM_Manager_C_InitKey = 0x32000454;
constexpr uint32_t CAM_Manager_C_StartKey = 0x32000455;
constexpr uint32_t CAM_Manager_C_StopKey = 0x32002f96;
constexpr uint32_t CAM_Manager_C_PathEndWaitTrackKey = 0x55000124;
constexpr int32_t CAM_Manager_C_MaxZones = 300;

// Tracks (each returns 1000).
int CAM_Manager_Init();
int CAM_Manager_Start();
int CAM_Manager_Stop();
int CAM_Manager_MessageTrack();
int CAM_Manager_WatchTrack();
int CAM_Manager_IdleTrack();
int CAM_Manager_NormalTrack();
int CAM_Manager_PathTrack();
int CAM_Manager_PathEndWaitTrack();

void CAM_Manager_fn_GetState(OBJ_tdst_GameObject *manager, int32_t *out);
// Selects a registered zone by reference; a null or unregistered zone only traces.
void CAM_Manager_fn_SetSelectedZone(OBJ_tdst_GameObject *manager, uint32_t zone);
// In state 1 only: selects the zone, follows its actor (or keeps the current
// one) and, unless bNoSwitch, forces it on the camera at once.
void CAM_Manager_fn_ActivateZone(OBJ_tdst_GameObject *manager, uint32_t zone, int32_t bNoSwitch);
// Returns to the return zone (when one is set) and restores the followed actor.
void CAM_Manager_fn_DeactivateZone(OBJ_tdst_GameObject *manager, int32_t bNoSwitch);
// The path plays from the idle track on (State 4); called by ScriptedPath_fn_Start
// and by the camera's dispatcher for a relation of type 2.
void CAM_Manager_fn_StartScriptedPath(OBJ_tdst_GameObject *manager, uint32_t path);
// The manager's side of a path's end or stop: back to state 1 (or the path's
// field of view kept), the camera handed back at once or after a cinematic
// trigger's end view, the hero's controls back, the camera off the path.
void CAM_Manager_fn_EndScriptedPath(OBJ_tdst_GameObject *manager);
// The running path's camera mode (its word 88), 0 without a path.
void CAM_Manager_fn_GetPathCameraMode(OBJ_tdst_GameObject *manager, int32_t *out);
// The first registered Freecam zone, else 0.
void CAM_Manager_fn_FindFreecamZone(OBJ_tdst_GameObject *manager, uint32_t *out);
// Offers every registered zone holding the followed actor to the camera.
void CAM_Manager_fn_ScanZones(OBJ_tdst_GameObject *manager);
// Applies State; changed = 1 when a state was applied (changed may be null).
void CAM_Manager_fn_ApplyState(OBJ_tdst_GameObject *manager, int32_t *changed, int32_t trackIndex);
// Appends a zone unless it is an alternative zone, listed already or the list is full.
void CAM_Manager_fn_RegisterZone(OBJ_tdst_GameObject *manager, uint32_t zone);
// Removes a listed zone (the last entry fills its place) and makes the camera bForget it.
void CAM_Manager_fn_UnregisterZone(OBJ_tdst_GameObject *manager, uint32_t zone);

// The manager's rows of the compiled-function table.
void CAM_Manager_RegisterTracks();
