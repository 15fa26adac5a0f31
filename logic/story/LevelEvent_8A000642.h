// Level event 8A000642 (deactivate 0x8a000642, activate 0x8a000643, default
// 0x8a000644, message 0x8a000714, dispatch 0x8a000c39; no save track): the
// first set of its one event (code 1300) arms the hero's remark (line 0 of
// voice bank 130102); its own dispatch says it once the hero is free to talk
// while the event stays set, then disarms it. It watches sectors, listens to
// no registry and writes 5 into GlobalState word 58 when activated; its saved
// state is that of 8A0001AD (latch word and armed word).
#pragma once

#include <cstdint>

#include "logic/story/LevelEventModel.h"

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_8A000642_C_DeactivateKey = 0x8a000642;
constexpr uint32_t LevelEvent_8A000642_C_ActivateKey = 0x8a000643;
constexpr uint32_t LevelEvent_8A000642_C_DefaultKey = 0x8a000644;
constexpr uint32_t LevelEvent_8A000642_C_MessageKey = 0x8a000714;
constexpr uint32_t LevelEvent_8A000642_C_DispatchKey = 0x8a000c39;
constexpr int32_t LevelEvent_8A000642_C_Bank = 130102;

extern const LevelEvent_tdst_Member LevelEvent_8A000642_Member;

void LevelEvent_8A000642_fn_SetEvent(OBJ_tdst_GameObject *object, int32_t n, int32_t on);
void LevelEvent_8A000642_fn_OnSetEvent00(OBJ_tdst_GameObject *object);
void LevelEvent_8A000642_fn_DispatchEvents(OBJ_tdst_GameObject *object);
