// Level event 8A000480 (message 0x8a000480, deactivate 0x8a000481, default
// 0x8a000482, activate 0x8a000483): seven events in integer arrays and the
// introduction counter (GlobalState word 59) that several models share. Its
// first event 0 counts the introduction: at -1 the speaker (the hero) says
// line 0 of bank 400101, at 0 line 6, then nothing; events 1-4 speak on
// their first set only while the counter is 0. Sector watcher only; no
// listener, no save.
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A000480_C_MessageKey = 0x8a000480;
constexpr uint32_t LevelEvent_8A000480_C_DeactivateKey = 0x8a000481;
constexpr uint32_t LevelEvent_8A000480_C_DefaultKey = 0x8a000482;
constexpr uint32_t LevelEvent_8A000480_C_ActivateKey = 0x8a000483;
constexpr int32_t LevelEvent_8A000480_C_Bank = 400101;

extern const LevelEvent_tdst_Member LevelEvent_8A000480_Member;

void LevelEvent_8A000480_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_8A000480_fn_OnSetEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_8A000480_fn_OnSetEvent01(OBJ_tdst_GameObject *object);
void LevelEvent_8A000480_fn_OnSetEvent02(OBJ_tdst_GameObject *object);
void LevelEvent_8A000480_fn_OnSetEvent03(OBJ_tdst_GameObject *object);
void LevelEvent_8A000480_fn_OnSetEvent04(OBJ_tdst_GameObject *object);
