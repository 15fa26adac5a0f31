// The two-state switch (LevelEvent_32005821: message 0x32005821, set-up
// 0x32005825, message-enable 0x32005824): selector A's message applies state
// A; a message of another id applies state B when it matches selector B.
#pragma once

#include <cstdint>

struct OBJ_tdst_GameObject;

constexpr uint32_t LevelEvent_32005821_C_MessageKey = 0x32005821;
constexpr uint32_t LevelEvent_32005821_C_SetUpKey = 0x32005825;

int LevelEvent_32005821_MessageTrack();
int LevelEvent_32005821_SetUpTrack();
// The state's modifier value on the modifiers of the type, its visibility,
// and (with an extended record) every collision instance flag on when visible.
void LevelEvent_32005821_fn_ApplyStateA(OBJ_tdst_GameObject *object);
void LevelEvent_32005821_fn_ApplyStateB(OBJ_tdst_GameObject *object);
