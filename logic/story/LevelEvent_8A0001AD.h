// Level event 8A0001AD (message 0x8a0001ad, deactivate 0x8a0001ae, default
// 0x8a0001af, activate 0x8a0001b0, dispatch 0x8a000c35, save 0x64008e6f):
// five events numbered from 0 (base 0). Events 0-2 play a narration line of
// the camera object once per game (GlobalState flag bits 0-2, shared by
// every object of the model and kept across levels); event 3 arms a fourth
// line (bit 3) that its own dispatch plays once the hero is free to talk
// while event 3 stays set; the reset of event 4 tells the hint manager
// whether the hero was moving forwards along y (its word 124). GlobalState
// word 58 := 1 at activation.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A0001AD_C_MessageKey = 0x8a0001ad;
constexpr uint32_t LevelEvent_8A0001AD_C_DeactivateKey = 0x8a0001ae;
constexpr uint32_t LevelEvent_8A0001AD_C_DefaultKey = 0x8a0001af;
constexpr uint32_t LevelEvent_8A0001AD_C_ActivateKey = 0x8a0001b0;
constexpr uint32_t LevelEvent_8A0001AD_C_DispatchKey = 0x8a000c35;
constexpr uint32_t LevelEvent_8A0001AD_C_SaveKey = 0x64008e6f;

extern const LevelEvent_tdst_Member LevelEvent_8A0001AD_Member;

void LevelEvent_8A0001AD_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_8A0001AD_fn_OnSetEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_8A0001AD_fn_OnSetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_8A0001AD_fn_OnSetEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_8A0001AD_fn_OnSetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_8A0001AD_fn_OnResetEvent04(OBJ_tdst_GameObject *object);
void LevelEvent_8A0001AD_fn_DispatchEvents(OBJ_tdst_GameObject *object);
