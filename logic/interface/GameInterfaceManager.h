// The HUD manager (GameInterfaceManager, object 0x0e00027f). It draws
// through two effects it makes at its start: the HUD effect (type 24) whose
// 36 parts show the life gauge, the time gauge, the rewind segments and the
// Vell tanks, and the companion's gauge (type 23). Each frame it copies the
// hero's values, raises a HUD event when one grew, warns of low life, and
// computes one opacity from a fade-in, a hold and a fade-out. Menus, boxes,
// cinematic cameras and map changes hide it through a deactivation count.
// Procedures take the HUD object first (a missing HUD changes nothing) and
// run under its context; the init, main, opacity-only and resume tracks
// replace one another on track 2, the camera watcher runs on its own.
#pragma once

#include <cstdint>

#include "logic/shared/WellKnown.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t GameInterfaceManager_C_ObjectKey = AIModel_C_Key_Hud;
constexpr uint32_t GameInterfaceManager_C_InitTrackKey = 0x0e00024e;
constexpr uint32_t GameInterfaceManager_C_MainTrackKey = 0x0e00024f;
constexpr uint32_t GameInterfaceManager_C_CameraWatcherKey = 0x32001f60;
constexpr uint32_t GameInterfaceManager_C_OpacityTrackKey = 0x0b00431f;
constexpr uint32_t GameInterfaceManager_C_ResumeTrackKey = 0x0b01ff24;

// Releases one deactivation; the last one redraws the HUD half a second later.
void GameInterfaceManager_fn_Activate(OBJ_tdst_GameObject *hud);
// Adds one deactivation; the first hides the HUD.
void GameInterfaceManager_fn_Deactivate(OBJ_tdst_GameObject *hud);
// 1 when nothing deactivates the HUD and it is not waiting to redraw.
void GameInterfaceManager_fn_bIsActive(OBJ_tdst_GameObject *hud, int32_t *out);
// A step from from towards to of at most step: to itself when it lies
// within the step. Any object; a utility of every model.
void GameInterfaceManager_fn_Approach(OBJ_tdst_GameObject *object, float *out, float from, float to, float step);
// The HUD reaction to the event 0..8 (a sound, parts flashing).
void GameInterfaceManager_fn_PlayHUDEvent(OBJ_tdst_GameObject *hud, int32_t event);
// What the time gauge shows: 0 the rewind budget, 1 and 2 the slow motion, 3 a power's time.
void GameInterfaceManager_fn_SetGaugeMode(OBJ_tdst_GameObject *hud, int32_t mode);
// Starts a fade-in of that many seconds unless one runs.
void GameInterfaceManager_fn_FadeIn(OBJ_tdst_GameObject *hud, float duration);
// The interface timer the hero's health upgrade starts is the fade-in.
inline void GameInterfaceManager_fn_StartTimer(OBJ_tdst_GameObject *hud, float duration) {
    GameInterfaceManager_fn_FadeIn(hud, duration);
}
// Copies the main actor's values and redraws every part; instant 1 jumps to the targets.
void GameInterfaceManager_fn_RefreshHUD(OBJ_tdst_GameObject *hud, int32_t instant);
// Computes and applies the HUD's opacity.
void GameInterfaceManager_fn_UpdateHUDAlpha(OBJ_tdst_GameObject *hud);
// The refresh's parts.
void GameInterfaceManager_fn_UpdateLifeGauge(OBJ_tdst_GameObject *hud, int32_t instant);
void GameInterfaceManager_fn_UpdateGauge(OBJ_tdst_GameObject *hud);
void GameInterfaceManager_fn_LayoutSegments(OBJ_tdst_GameObject *hud);
void GameInterfaceManager_fn_UpdateSegmentFill(OBJ_tdst_GameObject *hud, int32_t instant);
void GameInterfaceManager_fn_UpdateSegmentMarker(OBJ_tdst_GameObject *hud);
void GameInterfaceManager_fn_UpdateTanks(OBJ_tdst_GameObject *hud, int32_t instant);
void GameInterfaceManager_fn_UpdateTankFrames(OBJ_tdst_GameObject *hud);
// Hides every part but the life gauge; restarts the gauge, segment and tank parts.
void GameInterfaceManager_fn_HideParts(OBJ_tdst_GameObject *hud);
void GameInterfaceManager_fn_RestartParts(OBJ_tdst_GameObject *hud);

int GameInterfaceManager_InitTrack();
int GameInterfaceManager_MainTrack();
int GameInterfaceManager_CameraWatcher();
int GameInterfaceManager_OpacityTrack();
int GameInterfaceManager_ResumeTrack();
void GameInterfaceManager_RegisterTracks();
