// The scripted-path model's procedures other models call; the path model
// itself comes with the scripted paths.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t ScriptedPath_C_ModelKey = 0x3200026e;

void ScriptedPath_fn_Disable(OBJ_tdst_GameObject *path);
// Stores the watcher in the first empty of the two watcher words (a code
// that resolves to nothing counts as empty) and reports 1; 0 when both hold one.
void ScriptedPath_fn_AddWatcher(OBJ_tdst_GameObject *path, int32_t *out, uint32_t watcher);
// 1 while the path is armed, not disabled and not finished.
void ScriptedPath_fn_IsRunning(OBJ_tdst_GameObject *path, int32_t *out);
// Its play word (word 182), as the enemies read it.
void ScriptedPath_fn_IsPlaying(OBJ_tdst_GameObject *path, int32_t *out);
