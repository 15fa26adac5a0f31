// Level event 8A000650 (default 0x8a000650, activate 0x8a000651, deactivate
// 0x8a000652, message 0x8a0018aa, save 0x64008e76): a member without set
// events whose trigger 0 calls the companion back to the hero (triggers 1-4
// only set their bits). It refreshes its companion slot on every message
// run, listens to the object registry but watches no sector, sets the
// Global flag bit and GlobalState word 58 to 7 when activated.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A000650_C_DefaultKey = 0x8a000650;
constexpr uint32_t LevelEvent_8A000650_C_ActivateKey = 0x8a000651;
constexpr uint32_t LevelEvent_8A000650_C_DeactivateKey = 0x8a000652;
constexpr uint32_t LevelEvent_8A000650_C_MessageKey = 0x8a0018aa;
constexpr uint32_t LevelEvent_8A000650_C_SaveKey = 0x64008e76;

extern const LevelEvent_tdst_Member LevelEvent_8A000650_Member;

void LevelEvent_8A000650_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_8A000650_fn_OnTriggerEvent00(OBJ_tdst_GameObject *object);
