// The scripted-path model's procedures other models call; the path model
// itself comes with the scripted paths.
// Not built: the scripted-path model's tracks (ScriptedPath_ClearTrack2,
// _Init, _Load, _MessageTrack, _PlayTrack, _Stop, _Save), its procedures
// ScriptedPath_fn_Start, _GetViewFov, _SaveState, _LoadState, _Stop,
// _SetupActors, _RestoreActors, _ApplyFinalPlacement, the sound stream
// built-ins AI_EvalFunc_SNDStreamPosGet_C, _SNDStreamPosStore_C and
// _SNDStreamPosClear_C, until camera cinematics and the remaining camera tracks. A path plays only
// its data's own scripts; the camera reads the words below.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;
struct MATH_tdst_Vector;

constexpr uint32_t ScriptedPath_C_ModelKey = 0x3200026e;

void ScriptedPath_fn_Disable(OBJ_tdst_GameObject *path);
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
