// The scripted-path model's procedures the camera calls (not built yet: the
// stub table records the calls and answers "not running").
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t ScriptedPath_C_ModelKey = 0x3200026e;

// 1 while the path's cinematic runs.
void ScriptedPath_fn_IsRunning(OBJ_tdst_GameObject *path, int32_t *out);
