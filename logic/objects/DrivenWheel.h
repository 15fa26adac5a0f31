// The driven wheel (IO_DrivenWheel): an object that turns about the vertical
// axis by the drive messages (id 213) of a rotating lever. The angle is kept
// in radians between the backward and forward limits (0 = no limit); its
// flags tell whether it turns (0x01) or stands at the forward (0x02) or the
// backward (0x04) limit. Flags and angle are saved under the owner key.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t IO_DrivenWheel_C_InitKey = 0x330009f1;
constexpr uint32_t IO_DrivenWheel_C_MessageKey = 0x330009ec;
constexpr uint32_t IO_DrivenWheel_C_DeactivateKey = 0x330009f2;

constexpr int32_t IO_DrivenWheel_C_Turning = 0x01;
constexpr int32_t IO_DrivenWheel_C_AtForward = 0x02;
constexpr int32_t IO_DrivenWheel_C_AtBackward = 0x04;

int IO_DrivenWheel_InitTrack();
int IO_DrivenWheel_MessageTrack();
int IO_DrivenWheel_DeactivateTrack();
void DrivenWheel_fn_SaveState(OBJ_tdst_GameObject *wheel);
// A saved angle that is not finite, or flags outside the three bits, is
// refused with a logged line and the wheel keeps its initial state.
void DrivenWheel_fn_LoadState(OBJ_tdst_GameObject *wheel);
void IO_DrivenWheel_RegisterTracks();
