// Level event 8A000256 (tracks 0x8a000256-0x8a00025a, save 0x64008e88), the
// complete member of the template: event 0 calls the companion to the hero,
// 1 does the same and the hero speaks, 2 sends the companion to the spot of
// slot 10 and starts the reminder (at most two lines, 30 s apart, until
// event 5 or bit 1 of slot 5 stops it), 3 and 4 comment on the hero's action,
// trigger 0 is a companion line. Lines are of voice bank 740101.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A000256_C_MessageKey = 0x8a000256;
constexpr uint32_t LevelEvent_8A000256_C_DispatchKey = 0x8a000257;
constexpr uint32_t LevelEvent_8A000256_C_DeactivateKey = 0x8a000258;
constexpr uint32_t LevelEvent_8A000256_C_DefaultKey = 0x8a000259;
constexpr uint32_t LevelEvent_8A000256_C_ActivateKey = 0x8a00025a;
constexpr uint32_t LevelEvent_8A000256_C_SaveKey = 0x64008e88;
constexpr int32_t LevelEvent_8A000256_C_Bank = 740101;

extern const LevelEvent_tdst_Member LevelEvent_8A000256_Member;

void LevelEvent_8A000256_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_8A000256_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_8A000256_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_8A000256_fn_RestoreState(OBJ_tdst_GameObject *object);
