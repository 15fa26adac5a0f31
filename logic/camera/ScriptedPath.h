// The scripted path (model 0x3200026e): a placed object whose own event
// tracks play an in-engine cinematic. Started, it carries the main camera as
// its child (the camera manager in its path state), moves up to ten actors
// to their start points with borrowed actions, switches lights, sounds and
// objects; when its event tracks end or the player skips, it puts everything
// back, notifies its requester, watchers and listeners and saves its played
// word under its owner key. Tracks run on the path; every procedure takes
// the path first and runs under its context.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t ScriptedPath_C_ModelKey = 0x3200026e;
constexpr uint32_t ScriptedPath_C_ClearTrack2Key = 0x32000268;
constexpr uint32_t ScriptedPath_C_InitKey = 0x32000269;
constexpr uint32_t ScriptedPath_C_LoadKey = 0x3200026a;
constexpr uint32_t ScriptedPath_C_MessageTrackKey = 0x3200026b;
constexpr uint32_t ScriptedPath_C_PlayTrackKey = 0x32000274;
constexpr uint32_t ScriptedPath_C_StopKey = 0x03011bdb;
constexpr uint32_t ScriptedPath_C_SaveKey = 0x32043f13;
// Saved word: bits 0 and 1 a played path, bit 2 armed, bit 9 a path that did not end normally.
constexpr int32_t ScriptedPath_C_SavedPlayed = 0x2, ScriptedPath_C_SavedArmed = 0x4,
                  ScriptedPath_C_SavedInterrupted = 0x200;

// Tracks (each returns 1000).
int ScriptedPath_ClearTrack2();
int ScriptedPath_Init();
int ScriptedPath_Load();
int ScriptedPath_MessageTrack();
int ScriptedPath_PlayTrack();
int ScriptedPath_Stop();
int ScriptedPath_Save();

// Arms the path, names the requester (a reference; 0 keeps the one set),
// puts the camera manager in its path state and the play track on track 2;
// a disabled path ignores it.
void ScriptedPath_fn_Start(OBJ_tdst_GameObject *path, uint32_t requester);
void ScriptedPath_fn_Disable(OBJ_tdst_GameObject *path);
// Back to its start for another visit: not finished, not playing, armed,
// saved word 65, its event tracks from the start and its hierarchy's local
// matrix taken from its matrix.
void ScriptedPath_fn_Reset(OBJ_tdst_GameObject *path);
// Stores the watcher in the first empty of the two watcher words (a code
// that resolves to nothing counts as empty) and reports 1; 0 when both hold one.
void ScriptedPath_fn_AddWatcher(OBJ_tdst_GameObject *path, int32_t *out, uint32_t watcher);
// 1 while the path is armed, not disabled and not finished.
void ScriptedPath_fn_IsRunning(OBJ_tdst_GameObject *path, int32_t *out);
// Its play word (word 182), as the enemies read it.
void ScriptedPath_fn_IsPlaying(OBJ_tdst_GameObject *path, int32_t *out);
// The actor of the point (0..9) and its set mark; a point above 9 is traced.
void ScriptedPath_fn_SetPointActor(OBJ_tdst_GameObject *path, OBJ_tdst_GameObject *actor, int32_t point);
// The position of the point's object (the origin when none).
void ScriptedPath_fn_GetPointPos(OBJ_tdst_GameObject *path, MATH_tdst_Vector *out, int32_t point);
// The field of view of a placed view aimed at the path.
void ScriptedPath_fn_GetViewFov(OBJ_tdst_GameObject *path, float *out);
// Saves the played word under the owner key (asPlayed: an interrupted
// cinematic counts as played when the path says so).
void ScriptedPath_fn_SaveState(OBJ_tdst_GameObject *path, int32_t asPlayed);
// Restores the played word, the finished and skippable state by replay mode.
void ScriptedPath_fn_LoadState(OBJ_tdst_GameObject *path);
// A playing cinematic stopped from outside.
void ScriptedPath_fn_Stop(OBJ_tdst_GameObject *path);
// The actors to their start points with their borrowed actions (the start of a play).
void ScriptedPath_fn_SetupActors(OBJ_tdst_GameObject *path);
// The actors back with their own actions at their end points (the end of a play).
void ScriptedPath_fn_RestoreActors(OBJ_tdst_GameObject *path);
// The end placement of a path loaded as finished.
void ScriptedPath_fn_ApplyFinalPlacement(OBJ_tdst_GameObject *path);

// The model's rows of the compiled-function table.
void ScriptedPath_RegisterTracks();
