// Level event 8A0003F5 (message 0x8a0003f5, deactivate 0x8a0003f6, activate
// 0x8a0003f7, default 0x8a0003f8, save 0x64008e70): its one trigger plays
// the narrator's line 2 of bank 20101 while bit 4 of the Global model's
// global-state bits is clear, then sets it, so the line plays once per game.
// Listener only (no sector watcher); GlobalState word 58 := 2 at activation;
// the trigger word is saved.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A0003F5_C_MessageKey = 0x8a0003f5;
constexpr uint32_t LevelEvent_8A0003F5_C_DeactivateKey = 0x8a0003f6;
constexpr uint32_t LevelEvent_8A0003F5_C_ActivateKey = 0x8a0003f7;
constexpr uint32_t LevelEvent_8A0003F5_C_DefaultKey = 0x8a0003f8;
constexpr uint32_t LevelEvent_8A0003F5_C_SaveKey = 0x64008e70;
constexpr int32_t LevelEvent_8A0003F5_C_NarrationBit = 4;

extern const LevelEvent_tdst_Member LevelEvent_8A0003F5_Member;

void LevelEvent_8A0003F5_fn_DispatchTriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_8A0003F5_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_8A0003F5_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_8A0003F5_fn_LoadState(OBJ_tdst_GameObject *object);
