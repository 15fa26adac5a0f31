// Level event 6400092E (message 0x6400092e, deactivate 0x6400092f, activate
// 0x64000930, default 0x64000931, dispatch 0x8a000c37, save 0x64008e6e): a
// combat tutorial point. Event 0 arms the hero's line of bank 120101, said
// once he can be hit while the event stays set; event 1 arms the narrator's
// lines of bank 120102 8.5 s later. Trigger 0 plays a narrator line while
// global flag 6 is off (once per game), trigger 1 sets GlobalState word 35.
// GlobalState word 58 := 4 at every activation.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_6400092E_C_MessageKey = 0x6400092e;
constexpr uint32_t LevelEvent_6400092E_C_DeactivateKey = 0x6400092f;
constexpr uint32_t LevelEvent_6400092E_C_ActivateKey = 0x64000930;
constexpr uint32_t LevelEvent_6400092E_C_DefaultKey = 0x64000931;
constexpr uint32_t LevelEvent_6400092E_C_DispatchKey = 0x8a000c37;
constexpr uint32_t LevelEvent_6400092E_C_SaveKey = 0x64008e6e;
// The hero's behaviour state at which the narrator adds his first line.
constexpr int32_t LevelEvent_6400092E_C_HeroState = 1700;

extern const LevelEvent_tdst_Member LevelEvent_6400092E_Member;

void LevelEvent_6400092E_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_6400092E_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_6400092E_fn_UpdateEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_6400092E_fn_UpdateEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_6400092E_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_6400092E_fn_RestoreState(OBJ_tdst_GameObject *object);
