// The two-message gate (LevelEvent_3200E601: message 0x3200e601,
// message-enable 0x3200e604, start 0x3200e605, save 0x3200e606): its close
// selector closes it unless it is closed or closing, its open selector opens
// it unless it is open or opening; a message with the close selector's id is
// never tested against the open one. A save writes opening as open and
// closing as closed, back into the state too; the start restores it.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_3200E601_C_MessageKey = 0x3200e601;
constexpr uint32_t LevelEvent_3200E601_C_EnableKey = 0x3200e604;
constexpr uint32_t LevelEvent_3200E601_C_StartKey = 0x3200e605;
constexpr uint32_t LevelEvent_3200E601_C_SaveKey = 0x3200e606;

int LevelEvent_3200E601_StartTrack();
int LevelEvent_3200E601_MessageTrack();
int LevelEvent_3200E601_SaveTrack();
void LevelEvent_3200E601_fn_SaveState(OBJ_tdst_GameObject *object);
