// Level event 6400097F (message 0x6400097f, deactivate 0x64000981, activate
// 0x64000982, default 0x64000983, save 0x64008e84): a companion scene that
// walks the companion between two spots or back to the hero by where the
// hero is heading, teleports her to a third spot and has her say two lines
// of bank 720101. Its events and triggers are dropped while bit 18 of the
// actor manager's flag word is clear; its trigger 3 (code 7203), while its
// trigger bit is clear, sets bit 18, clears bit 25 and is handled at once.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_6400097F_C_MessageKey = 0x6400097f;
constexpr uint32_t LevelEvent_6400097F_C_DeactivateKey = 0x64000981;
constexpr uint32_t LevelEvent_6400097F_C_ActivateKey = 0x64000982;
constexpr uint32_t LevelEvent_6400097F_C_DefaultKey = 0x64000983;
constexpr uint32_t LevelEvent_6400097F_C_SaveKey = 0x64008e84;
constexpr int32_t LevelEvent_6400097F_C_GateBit = 18, LevelEvent_6400097F_C_GateClearBit = 25;

extern const LevelEvent_tdst_Member LevelEvent_6400097F_Member;

void LevelEvent_6400097F_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_6400097F_fn_TriggerEvent(OBJ_tdst_GameObject *object, int32_t n);
void LevelEvent_6400097F_fn_SaveState(OBJ_tdst_GameObject *object);
void LevelEvent_6400097F_fn_RestoreState(OBJ_tdst_GameObject *object);
