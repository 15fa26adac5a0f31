// Level event 64000B25 (message 0x64000b25, deactivate 0x64000b26, activate
// 0x64000b27, default 0x64000b28, save 0x64008e89): a tutorial prompt. Its
// events play hero lines on their first set (event 1 only while GlobalState
// word 59 is 0); trigger 0 plays the narrator's line while global flag 9 is
// off and turns it on, trigger 1 a hero line chosen by word 59 (0 or 1).
// GlobalState word 58 := 6 at activation. No dispatch, no companion.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_64000B25_C_MessageKey = 0x64000b25;
constexpr uint32_t LevelEvent_64000B25_C_DeactivateKey = 0x64000b26;
constexpr uint32_t LevelEvent_64000B25_C_ActivateKey = 0x64000b27;
constexpr uint32_t LevelEvent_64000B25_C_DefaultKey = 0x64000b28;
constexpr uint32_t LevelEvent_64000B25_C_SaveKey = 0x64008e89;
constexpr int32_t LevelEvent_64000B25_C_NarratorFlag = 9;

extern const LevelEvent_tdst_Member LevelEvent_64000B25_Member;

void LevelEvent_64000B25_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_64000B25_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_64000B25_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_64000B25_fn_RestoreState(OBJ_tdst_GameObject *object);
