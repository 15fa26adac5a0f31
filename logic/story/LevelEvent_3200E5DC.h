// The wake gate (LevelEvent_3200E5DC: message 0x3200e5dc, message-enable
// 0x3200e5df, start 0x3200e5e0, save 0x3200e5e1, run 0x3200e5e5). Its wake
// message (a selector: low 16 bits the id, from 0x10000 the high half the
// first integer required) puts the run on track 2: the first wake runs the
// gate from 0 to 2, the second from 2 to 4, later ones change nothing. A
// save writes a moving state as the state it runs to, so the gate comes
// back where it was going; the start restores it.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_3200E5DC_C_MessageKey = 0x3200e5dc;
constexpr uint32_t LevelEvent_3200E5DC_C_EnableKey = 0x3200e5df;
constexpr uint32_t LevelEvent_3200E5DC_C_StartKey = 0x3200e5e0;
constexpr uint32_t LevelEvent_3200E5DC_C_SaveKey = 0x3200e5e1;
constexpr uint32_t LevelEvent_3200E5DC_C_RunKey = 0x3200e5e5;

int LevelEvent_3200E5DC_StartTrack();
int LevelEvent_3200E5DC_MessageTrack();
int LevelEvent_3200E5DC_RunTrack();
int LevelEvent_3200E5DC_SaveTrack();
void LevelEvent_3200E5DC_fn_SaveState(OBJ_tdst_GameObject *object);
